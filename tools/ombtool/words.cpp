// ombtool words: how a creature says a word it knows weakly or fairly, and
// how learning and hearing move one vocabulary entry.
//   words babytalk WORD...      one line per WORD: its baby talk
//   words mispronounce WORD...  one line per WORD: its mispronunciation
//   words learn [--perfect] [--default TEXT] STAGE WORD [HEARD...]
//       learns WORD at life stage STAGE, then hears each HEARD; after each
//       step prints WORD<TAB>SPOKEN<TAB>STRENGTH (two decimals).
#include <charconv>
#include <cstdio>

#include "creature/LearntWord.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

static int RunWords(const std::vector<std::string>& args);
static const Subcommand kWords{
    "words", "words babytalk WORD... | mispronounce WORD... | learn [--perfect] [--default TEXT] STAGE WORD [HEARD...]",
    RunWords};
static SubcommandRegistrar wordsCommand(kWords);

static void PrintEntry(const LearntWord& entry) {
    std::printf("%s\t%s\t%.2f\n", entry.word.c_str(), entry.spoken.c_str(), static_cast<double>(entry.strength));
}

static bool ParseInteger(const std::string& text, int& value) {
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

static int Learn(const std::vector<std::string>& args) {
    bool perfect = false;
    LearntWord entry;
    size_t next = 1;
    for (; next < args.size() && args[next].rfind("--", 0) == 0; ++next) {
        if (args[next] == "--perfect") {
            perfect = true;
        } else if (args[next] == "--default" && next + 1 < args.size()) {
            entry.SetDefault(args[++next]);
        } else {
            return UsageError(kWords);
        }
    }
    int stage = 0;
    if (args.size() < next + 2 || !ParseInteger(args[next], stage))
        return UsageError(kWords);
    entry.Learn(args[next + 1], stage, perfect);
    PrintEntry(entry);
    for (size_t i = next + 2; i < args.size(); ++i) {
        entry.Reinforce(args[i]);
        PrintEntry(entry);
    }
    return kOk;
}

static int RunWords(const std::vector<std::string>& args) {
    if (args.empty())
        return UsageError(kWords);
    const std::string& form = args[0];
    if (form == "learn")
        return Learn(args);
    if (form != "babytalk" && form != "mispronounce")
        return UsageError(kWords);
    for (size_t i = 1; i < args.size(); ++i) {
        LearntWord entry;
        entry.word = args[i];
        if (form == "babytalk")
            entry.BabyTalk();
        else
            entry.Mispronounce();
        std::printf("%s\n", entry.spoken.c_str());
    }
    return kOk;
}

}  // namespace ombtool
