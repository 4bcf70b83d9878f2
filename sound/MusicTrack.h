#pragma once
// Stand-in: lacks the track itself (its layers, its declarations and
// definitions, beginning, updating and fading); it is only the scope a
// track's statements run in, and has no layers to find yet.
#include <string_view>

#include "sound/MusicScope.h"

class MusicTrack : public MusicScope {
public:
    // The first layer of this track named name, ignoring case; null when none.
    MusicScope* FindLayer(std::string_view name) const;
};
