// A hearer finds another creature by its name through one list of names
// shared by every hearer, kept up with the world: each look-up gives what
// reading every creature's name at that moment gives (the first creature of
// the world's list, other than the hearer, whose known name or its spoken
// form is the phrase; an unknown name or the default name is nobody's),
// however names are given, taught, practised and forgotten, and creatures
// born and killed in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CreatureBodyTestSupport.h"
#include "creature/LinguisticFaculty.h"
#include "support/LivingCreatures.h"

namespace {

using namespace creature_body_test;
using NameListWords = LinguisticFaculty;

class NamesOfOthers : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        living_creatures::PrepareFolders(temp.Path());
        creature_body_files::WalkingGenome().WriteTo(Folder(GENETICS_DIR) / "walker.gen");
    }

    AgentHandle Born() {
        AgentHandle made = living_creatures::MakeBornCreature("walker");
        EXPECT_TRUE(made.IsCreature());
        return made;
    }
    static NameListWords& WordsOf(const AgentHandle& creature) { return *NameListWords::Of(creature); }
    static void Teach(const AgentHandle& creature, const std::string& name) {
        ASSERT_TRUE(WordsOf(creature).HandleLearningCommand("learn personal 0 " + name + " "));
    }

    // Every name and spoken form in the world, and a few that are nobody's.
    static std::vector<std::string> Phrases() {
        std::vector<std::string> phrases = {"nobody", "", theCatalogue().Get(NameListWords::kPersonalsTag, 0)};
        AgentManager& agents = theAgentManager();
        for (unsigned i = 0; i < agents.GetCreatureCount(); ++i)
            if (const NameListWords* words = NameListWords::Of(agents.GetCreatureByIndex(i)))
                for (const std::string& form :
                     {words->GetWord(NameListWords::kPersonal, 0), words->GetSpokenWord(NameListWords::kPersonal, 0)})
                    phrases.push_back(form);
        return phrases;
    }

    // The position of the first other creature with the phrase as a known
    // name, read from every creature now; -1 for none.
    static int Expected(const AgentHandle& hearer, const std::string& phrase) {
        const std::string unnamed = theCatalogue().Get(NameListWords::kPersonalsTag, 0);
        AgentManager& agents = theAgentManager();
        for (unsigned i = 0; i < agents.GetCreatureCount(); ++i) {
            AgentHandle other = agents.GetCreatureByIndex(i);
            const NameListWords* words = NameListWords::Of(other);
            if (other == hearer || !words || !words->IsWordKnown(NameListWords::kPersonal, 0))
                continue;
            const std::string word = words->GetWord(NameListWords::kPersonal, 0);
            const std::string spoken = words->GetSpokenWord(NameListWords::kPersonal, 0);
            if (word != unnamed && !phrase.empty() && (word == phrase || spoken == phrase))
                return static_cast<int>(i);
        }
        return -1;
    }

    // Every creature looks up every phrase; what differs from the reading.
    // A phrase among the hearer's own words is not a look-up of others.
    static std::vector<std::string> Differences() {
        std::vector<std::string> differences;
        AgentManager& agents = theAgentManager();
        const std::vector<std::string> phrases = Phrases();
        for (unsigned h = 0; h < agents.GetCreatureCount(); ++h) {
            AgentHandle hearer = agents.GetCreatureByIndex(h);
            const NameListWords* words = NameListWords::Of(hearer);
            if (!words)
                continue;
            for (const std::string& phrase : phrases) {
                bool spoken = false;
                int category = -1, index = -1;
                const bool found = words->LookUpWord(phrase, spoken, category, index);
                if (found && category != NameListWords::kOtherCreature)
                    continue;
                const int expected = Expected(hearer, phrase);
                if ((found ? index : -1) != expected)
                    differences.push_back("hearer " + std::to_string(h) + " \"" + phrase + "\": found " +
                                          std::to_string(found ? index : -1) + ", not " + std::to_string(expected));
            }
        }
        return differences;
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string joined;
        for (const std::string& line : lines)
            joined += line + "\n";
        return joined;
    }
};

TEST_F(NamesOfOthers, EveryLookUpFindsWhatReadingEveryNameFinds) {
    std::vector<AgentHandle> crowd;
    for (int i = 0; i < 5; ++i)
        crowd.push_back(Born());
    const auto check = [&](const char* step) {
        const std::vector<std::string> differences = Differences();
        EXPECT_TRUE(differences.empty()) << step << ":\n" << Joined(differences);
    };
    check("no names known");

    WordsOf(crowd[1]).SetWord(NameListWords::kPersonal, 0, "bob", true);
    check("one named perfectly");
    bool spoken = false;
    int category = -1, index = -1;
    ASSERT_TRUE(WordsOf(crowd[0]).LookUpWord("bob", spoken, category, index));
    EXPECT_EQ(category, NameListWords::kOtherCreature);
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(WordsOf(crowd[1]).LookUpWord("bob", spoken, category, index));
    EXPECT_EQ(category, NameListWords::kPersonal) << "its own name";

    WordsOf(crowd[3]).SetWord(NameListWords::kPersonal, 0, "bob", true);
    WordsOf(crowd[1]).ResetWordStrength(NameListWords::kPersonal, 0);
    check("two of one name, the first forgotten");
    ASSERT_TRUE(WordsOf(crowd[0]).LookUpWord("bob", spoken, category, index));
    EXPECT_EQ(index, 3);
    WordsOf(crowd[1]).SetWord(NameListWords::kPersonal, 0, "bob", true);

    // Taught by learning commands: weakened, replaced by baby talk, then
    // practised into a mispronunciation and the word itself.
    for (int lesson = 0; lesson < 9; ++lesson) {
        Teach(crowd[2], "rosie");
        check(("lesson " + std::to_string(lesson)).c_str());
    }
    EXPECT_EQ(WordsOf(crowd[2]).GetWord(NameListWords::kPersonal, 0), "rosie");

    WordsOf(crowd[3]).ResetWordStrength(NameListWords::kPersonal, 0);
    check("a name forgotten");
    WordsOf(crowd[4]).SetWord(NameListWords::kPersonal, 0, theCatalogue().Get(NameListWords::kPersonalsTag, 0), true);
    check("the default name");
    WordsOf(crowd[0]).LearnAllVocabulary();
    check("every word learnt");

    theAgentManager().KillAgent(crowd[1]);
    check("a named creature killed: the others move up the list");
    AgentHandle late = Born();
    WordsOf(late).SetWord(NameListWords::kPersonal, 0, "bob", true);
    check("one born and named");
    // Killed past the manager, it stays on the world's list, nameless.
    late.GetAgent().Kill();
    check("a named creature killed in place");
}

}  // namespace
