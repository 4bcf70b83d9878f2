// A creature hearing the user: Hear of a 40-word sentence from the pointer
// with 5 phrases the creature knows, by a creature with a full vocabulary.
// Target: under 100 us per sentence, and no allocation per candidate phrase.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "agents/AgentManager.h"
#include "agents/PointerAgent.h"
#include "bench/AgentWorld.h"
#include "common/Catalogue.h"
#include "creature/LinguisticFaculty.h"
#include "tests/support/CompoundSprites.h"
#include "bench/LeaveWorld.h"

namespace {

using bench_support::Allocations;

constexpr int kSentenceWords = 40;
constexpr int kCategories = 40;

// One tag of numbered words: "stem0", "stem1", ...
std::string NumberedTag(const char* tag, const char* stem, int count) {
    std::string text = std::string("TAG \"") + tag + "\"\n";
    for (int i = 0; i < count; ++i)
        text += "\"" + std::string(stem) + std::to_string(i) + "\"\n";
    return text;
}

void PrepareWorld() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    bench_support::PrepareAgentWorld("words", compound_sprites::WriteAll);
    std::istringstream texts(
        "TAG \"Pointer Information\"\n\"2 1 1\"\n\"5 2\"\n\"Cursor\"\n" + NumberedTag("Default Speak", "babble", 28) +
        NumberedTag("Creature Actions", "act", 14) + NumberedTag("Agent Categories", "thing", kCategories) +
        NumberedTag("Creature Drives", "need", 20) + NumberedTag("Learnt Specials", "special", 12) +
        NumberedTag("Learnt Qualifiers", "degree", 5) + NumberedTag("Learnt Personals", "nameless", 1) +
        NumberedTag("Learnt Nice Drives", "fine", 20) + "TAG \"Good Action Script\"\n\"1\"\n" +
        "TAG \"Bad Action Script\"\n\"13\"\n");
    theCatalogue().ReadStream(texts, "words.catalogue");
    if (!thePointer().IsValid())
        thePointer() = theAgentManager().CreatePointer();
}

// 35 words the creature does not know around five it does: a two-word
// noun, a verb, a drive, another noun and a degree word.
std::string Sentence() {
    const char* known[] = {"red ball", "act3", "need7", "thing12", "special10"};
    std::string text;
    int next = 0;
    for (int i = 0; i < kSentenceWords - 1; ++i) {
        if (i % 8 == 3 && next < 5) {
            text += std::string(known[next++]) + " ";
            if (next == 1)
                ++i;  // the phrase is two words
        } else {
            text += "blather" + std::to_string(i) + " ";
        }
    }
    return text + "end";
}

void BM_HearPointerSentence(benchmark::State& state) {
    PrepareWorld();
    LinguisticFaculty faculty;
    faculty.SetCreature(AgentHandle());
    faculty.LearnAllVocabulary();
    faculty.SetWord(LinguisticFaculty::kNoun, 3, "red ball", true);
    faculty.SetWord(LinguisticFaculty::kPersonal, 0, "pip", true);
    const std::string sentence = Sentence();
    AgentHandle pointer = thePointer();
    const long long before = Allocations();
    for (auto _ : state)
        faculty.Hear(pointer, sentence, -1, -1);
    state.counters["allocs_per_sentence"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_HearPointerSentence)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench_support::RunBenchmarksAndLeaveWorld(argc, argv); }
