#pragma once
// The music clock advances by one application tick's length while the music
// plays.
inline constexpr float kMusicTickSeconds = 0.05f;
