#pragma once
// Catalogue text of voices made by the tests: a voice tag of 65 texts (its
// mask tag's name, then each syllable's sound name and delay) and a mask
// tag of 81 hexadecimal words (first, middle and last letter masks).
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

struct VoiceSpec {
    std::string name;
    std::string maskTag;
    std::array<std::string, 32> sounds;  // syllable s sounds "sNN" unless set
    std::array<int, 32> delays;          // 2 + s unless set
    std::array<std::uint32_t, 81> masks{};

    explicit VoiceSpec(std::string voiceName, std::string masks_ = "")
        : name(std::move(voiceName)), maskTag(masks_.empty() ? name + " masks" : std::move(masks_)) {
        for (int s = 0; s < 32; ++s) {
            char text[8];
            std::snprintf(text, sizeof text, "s%02d", s);
            sounds[s] = text;
            delays[s] = 2 + s;
        }
    }
};

inline std::string VoiceCatalogueText(const VoiceSpec& voice) {
    std::string text = "TAG \"" + voice.name + "\"\n\"" + voice.maskTag + "\"\n";
    for (int s = 0; s < 32; ++s)
        text += "\"" + voice.sounds[s] + "\"\n\"" + std::to_string(voice.delays[s]) + "\"\n";
    text += "\nTAG \"" + voice.maskTag + "\"\n";
    for (std::uint32_t mask : voice.masks) {
        char word[16];
        std::snprintf(word, sizeof word, "%x", mask);
        text += "\"" + std::string(word) + "\"\n";
    }
    return text + "\n";
}
