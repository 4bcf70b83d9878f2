#pragma once
// Standard MIDI files made by the tests: one track of one note.
#include <cstdint>
#include <string>

namespace midi_writer {

inline void PutBe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A format-0 file at 96 ticks a quarter note (120 beats a minute): the
// program, then the note held for ticks, then the end of the track.
inline std::string OneNote(int program = 0, int note = 60, int velocity = 100, int ticks = 96) {
    std::string events;
    events += std::string("\x00\xC0", 2) + static_cast<char>(program);
    events += std::string("\x00\x90", 2) + static_cast<char>(note) + static_cast<char>(velocity);
    // The delta time as a variable-length quantity of two bytes.
    events += static_cast<char>(0x80 | (ticks >> 7));
    events += static_cast<char>(ticks & 0x7F);
    events += std::string("\x80", 1) + static_cast<char>(note) + std::string("\x00", 1);
    events += std::string("\x00\xFF\x2F\x00", 4);
    std::string file = "MThd";
    PutBe(file, 6, 4);
    PutBe(file, 0, 2);  // format 0
    PutBe(file, 1, 2);  // one track
    PutBe(file, 96, 2);
    file += "MTrk";
    PutBe(file, static_cast<std::uint32_t>(events.size()), 4);
    return file + events;
}

}  // namespace midi_writer
