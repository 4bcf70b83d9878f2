/*
 * Starts, stops and sets the level of MIDI music through a synthesizer it owns. The synthesizer
 * may be null: stopping and volume changes then do nothing, and no file starts.
 */
#include "sound/MidiModule.h"

#include <cmath>

#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "platform/MidiSynth.h"

namespace {

// Volume 0 gives gain 1, and -2000 gives 10^-1 = 0.1.
constexpr double kHundredthsOfDecibelPerDecade = 2000.0;

}  // namespace

MidiModule::MidiModule(std::unique_ptr<MidiSynth> synth) : m_synth(std::move(synth)) { SetVolume(0); }

MidiModule::~MidiModule() {
    if (m_synth)
        m_synth->Stop();
}

bool MidiModule::PlayMidiFile(const std::string& name) {
    if (name.empty() || m_muted)
        return false;
    if (name == m_currentFile)
        return false;
    const std::string path = FilePath(name + ".mid", SOUNDS_DIR, false).GetFullPath();
    // Checked before the synthesizer, so a missing file is reported even when nothing could play
    // it.
    if (!FileExists(path)) {
        ErrorMessageHandler::Show("sound_error", soundErrorMidiFileMissing, "MidiModule::PlayMidiFile", path);
        return false;
    }
    if (!m_synth || !m_synth->IsAvailable())
        return false;
    if (!m_synth->Play(path))
        return false;
    // Recorded only after a successful start, so a new file that failed can be asked for again.
    m_currentFile = name;
    return true;
}

void MidiModule::Stop() {
    if (m_synth)
        m_synth->Stop();
}

void MidiModule::SetVolume(int volume) {
    if (m_synth)
        m_synth->SetGain(static_cast<float>(std::pow(10.0, volume / kHundredthsOfDecibelPerDecade)));
}
