#pragma once
// Plays one standard MIDI file at a time, looping, through a General MIDI
// synthesizer: the music of the game when MIDI music is chosen, and what the
// MIDI script command plays. A file is named without its ".mid" extension
// and lies in the application's Sounds directory.
#include <memory>
#include <string>

class MidiSynth;

class MidiModule {
public:
    explicit MidiModule(std::unique_ptr<MidiSynth> synth);
    ~MidiModule();
    MidiModule(const MidiModule&) = delete;
    MidiModule& operator=(const MidiModule&) = delete;

    // False for an empty name, while muted, for the file already started
    // (which goes on), for a missing file (shown as ("sound_error", 0) with
    // its path) and for one the synthesizer cannot read (what played has
    // stopped).
    bool PlayMidiFile(const std::string& name);
    // Silences the player; the file stays the current one, so asking for it
    // again does not restart it.
    void Stop();
    // Hundredths of a decibel: a gain of 10^(volume / 2000).
    void SetVolume(int volume);
    // While muted no new file starts; what plays goes on.
    void SetMuted(bool muted) { m_muted = muted; }

    const std::string& GetCurrentFile() const { return m_currentFile; }
    bool IsMuted() const { return m_muted; }

private:
    std::unique_ptr<MidiSynth> m_synth;
    std::string m_currentFile;
    bool m_muted = false;
};
