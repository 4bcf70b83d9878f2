/*
 * Picks a soundfont and makes the synthesizer that plays with it. Make passes the path from
 * FindSoundfont to MakeFluidMidiSynth; an empty path or an unavailable synthesizer ends in the
 * silent null one, so Make's callers never get a null pointer.
 */
#include "platform/MidiSynth.h"

#include <cstdlib>
#include <filesystem>

#include "platform/FluidMidiSynth.h"

namespace {

constexpr const char* kSoundfontVariable = "OMB_SOUNDFONT";
constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";
constexpr const char* kFallbackSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class NullMidiSynth : public MidiSynth {
public:
    bool IsAvailable() const override { return false; }
    bool Play(const std::string&) override { return false; }
    void Stop() override {}
    void SetGain(float) override {}
};

bool IsFile(const std::string& path) {
    // With an error_code the check answers false on a file system error instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string MidiSynth::FindSoundfont() {
    // A variable that names no file gives an empty result without trying the defaults; one set to
    // nothing counts as unset.
    if (const char* chosen = std::getenv(kSoundfontVariable); chosen != nullptr && *chosen != '\0')
        return IsFile(chosen) ? chosen : "";
    for (const char* path : {kDefaultSoundfont, kFallbackSoundfont})
        if (IsFile(path))
            return path;
    return "";
}

std::unique_ptr<MidiSynth> MidiSynth::Make(AudioMixer& mixer) {
    const std::string soundfont = FindSoundfont();
    if (soundfont.empty())
        return MakeNull();
    std::unique_ptr<MidiSynth> synth = MakeFluidMidiSynth(mixer, soundfont);
    if (!synth || !synth->IsAvailable())
        return MakeNull();
    return synth;
}

std::unique_ptr<MidiSynth> MidiSynth::MakeNull() { return std::make_unique<NullMidiSynth>(); }
