#pragma once
// A General MIDI synthesizer that plays one standard MIDI file at a time,
// looping, into our mixer as a stream at the mixer's rate. The null
// synthesizer stands in where none is available (no library, no soundfont)
// and plays nothing.
#include <memory>
#include <string>

class AudioMixer;

class MidiSynth {
public:
    virtual ~MidiSynth() = default;

    // The synthesizer was made and its soundfont loaded.
    virtual bool IsAvailable() const = 0;
    // Stops what plays and starts the file, looping; false when it is not a
    // standard MIDI file (what played is stopped all the same).
    virtual bool Play(const std::string& path) = 0;
    // Silences the synthesizer at once.
    virtual void Stop() = 0;
    // The factor the synthesizer's output is multiplied by.
    virtual void SetGain(float gain) = 0;

    // The soundfont to load: OMB_SOUNDFONT when set, else the system's
    // default General MIDI soundfont, else "TimGM6mb.sf2" beside it; empty
    // when none of them exists.
    static std::string FindSoundfont();
    // The synthesizer rendering into mixer, or the null one.
    static std::unique_ptr<MidiSynth> Make(AudioMixer& mixer);
    static std::unique_ptr<MidiSynth> MakeNull();
};
