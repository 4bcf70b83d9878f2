#pragma once
// Reads one input as a sound through the sound manager: as a ".wav" file of
// the Sounds directory and as a music file whose first waves are played,
// then mixes what started. Answers the text of the last dialog shown ("" when
// none), beginning with its title. Shared by the fuzz target and the test that reads its kept inputs.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "fuzz/FuzzWorkFolder.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/SoundLib.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"

namespace wave_fuzz {

inline std::string& LastMessage() {
    static std::string message;
    return message;
}

inline const std::string& WorkFolder() {
    static const fuzz_support::TemporaryFolder folder("omb_wave_fuzz");
    return folder.path;
}

inline void PrepareEnvironment() {
    if (!theCatalogue().TagPresent("sound_error") || !theCatalogue().TagPresent("file_error")) {
        std::ostringstream texts;
        for (const char* tag : {"sound_error", "file_error"}) {
            texts << "TAG \"" << tag << "\"\n";
            for (int i = 0; i < 12; ++i)
                texts << "\"" << tag << " " << i << " %s %s\"\n";
        }
        std::istringstream stream(texts.str());
        theCatalogue().Clear();
        theCatalogue().ReadStream(stream, "wave-fuzz.catalogue");
    }
    theFlightRecorder().SetCategories(0);
    theErrorMessageHandler().SetDialog([](const std::string& title, const std::string& text) {
        LastMessage() = title + ": " + text;
        return static_cast<int>(ErrorMessageHandler::Continue);
    });
    theDirectoryTable().SetDirectory(SOUNDS_DIR, WorkFolder() + "/");
}

inline std::string ReadInput(const std::uint8_t* data, std::size_t size) {
    PrepareEnvironment();
    LastMessage().clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(WorkFolder() + "/fuzz.wav", std::ios::binary | std::ios::trunc) << bytes;
    std::ofstream(WorkFolder() + "/fuzz.mng", std::ios::binary | std::ios::trunc) << bytes;
    OfflineAudioOutput output;
    SoundManager manager(output);
    manager.SetMaxCacheSize(2048);
    manager.SetMNGFile("fuzz.mng");
    manager.PlaySoundEffect(SoundTokenFromName("fuzz"), 0, 0, 0);
    int channel = -1;
    for (std::uint32_t wave = 0; wave < 3; ++wave)
        manager.PlayControlledSound(SoundLib::kFirstMusicWave + wave, channel, -100, 300, wave == 1);
    output.Render(600);
    manager.Update();
    output.Render(600);
    return LastMessage();
}

}  // namespace wave_fuzz
