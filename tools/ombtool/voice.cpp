// ombtool voice [--catalogue DIR] VOICE TEXT
// Loads the catalogue voice VOICE and walks TEXT as an agent speaking it
// does: one line "SOUND DELAY" per sounding syllable, SOUND the syllable's
// sound name and DELAY its ticks from the start of the sentence.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "agents/Voice.h"
#include "common/BasicException.h"
#include "common/Catalogue.h"
#include "tools/ombtool/DemoData.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

static int RunVoice(const std::vector<std::string>& args);
static const Subcommand kVoice{"voice", "voice [--catalogue DIR] VOICE TEXT", RunVoice};
static SubcommandRegistrar voiceCommand(kVoice);

namespace {
// The sound name of a token: its bytes, lowest first, up to a zero byte.
std::string SoundName(int token) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((static_cast<std::uint32_t>(token) >> (8 * i)) & 0xFF);
        if (c == '\0')
            break;
        name += c;
    }
    return name;
}
}  // namespace

static int RunVoice(const std::vector<std::string>& args) {
    std::size_t i = 0;
    std::string catalogueDirectory;
    if (args.size() >= 2 && args[0] == "--catalogue") {
        catalogueDirectory = args[1];
        i = 2;
    }
    if (args.size() - i != 2)
        return UsageError(kVoice);
    const std::string& voiceName = args[i];
    const std::string& text = args[i + 1];
    Voice voice;
    try {
        Catalogue& catalogue = theCatalogue();
        catalogue.Clear();
        catalogue.ReadDirectory(catalogueDirectory.empty() ? DemoCatalogueDirectory() : catalogueDirectory, "en");
        if (!voice.LoadVoice(voiceName)) {
            std::fprintf(stderr, "error: the catalogue has no voice \"%s\" with its masks\n", voiceName.c_str());
            return kReportedError;
        }
    } catch (const BasicException& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return kReportedError;
    }
    if (!voice.BeginSentence(text))
        return kOk;
    int sound = 0, delay = 0;
    while (voice.GetNextSyllable(sound, delay))
        std::printf("%s %d\n", SoundName(sound).c_str(), delay);
    return kOk;
}

}  // namespace ombtool
