// A creature's vocabulary, speech queue, sentences and what it makes of
// what it hears, with the demo game's words. The creature around the faculty
// is the test's own: it answers life state, drives, chemicals, decision,
// attention and opinions as set, and records stimuli, brain inputs and
// broadcasts.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "agents/EventScriptNumbers.h"
#include "agents/PointerTestSupport.h"
#include "agents/Voice.h"
#include "fuzz/LinguisticArchiveFuzzHarness.h"
#include "support/ArchiveBytes.h"
#include "support/KeptFuzzInputs.h"
#include "common/Catalogue.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/LinguisticFaculty.h"
#include "creature/TestWords.h"
#include "creature/SensoryFaculty.h"
#include "creature/brain/ActionScriptMappings.h"

namespace {

using Category = LinguisticFaculty::WordCategory;
constexpr Category kVerb = LinguisticFaculty::kVerb, kNoun = LinguisticFaculty::kNoun,
                   kDrive = LinguisticFaculty::kDrive, kSpecial = LinguisticFaculty::kSpecial,
                   kQualifier = LinguisticFaculty::kQualifier, kPersonal = LinguisticFaculty::kPersonal,
                   kNiceDrive = LinguisticFaculty::kNiceDrive;

// Returns a string of its own, so the text stays usable after a test clears the catalogue.
std::string CatalogueText(const char* tag, int index) { return theCatalogue().Get(tag, index); }

// Updates the faculty until something is said (broadcast or not), at most
// `limit` times; answers the update count and the text.
struct Said {
    // Stays 0, with an empty text, when the limit passes in silence. A test that expects a count
    // then fails instead of taking the limit for an answer.
    int updates = 0;
    std::string text;
};

// The fixture works on global state, namely the catalogue, the action script mappings and the
// random seed, so SetUp puts these back before a test body runs. The words member is the faculty
// most tests use. Tests that need a second vocabulary, or an untouched one, make their own
// TestWords and must call SetCreature on it themselves to get its default words.
class Words : public pointer_test::PointerWorld {
protected:
    void SetUp() override {
        // Tests add tags of their own, or take the catalogue away.
        theCatalogue().Clear();
        // The catalogue must be filled before the SetCreature call below, which takes the default
        // words from it and throws Catalogue::Err when their tag is absent.
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
        LoadActionScriptMappings();
        PointerWorld::SetUp();
        // Seeded after the base SetUp and before SetCreature, so that draws made while the world
        // is built do not shift the ones the faculty makes.
        theRandomSeed() = 12345;
        // An empty handle: these tests need no creature agent, because the faculty gets its
        // answers from the fields of TestWords.
        words.SetCreature(AgentHandle());
    }
    // The text of the next utterance, and how many updates it took.
    Said NextUtterance(TestWords& faculty, int limit = 40) {
        // An utterance counts as said when the queue is shorter after Update than before it. The
        // queue is copied first because the text is gone from it afterwards, and its front is the
        // one said. This relies on Update adding no speech of its own. The count includes the
        // update that speaks, so a countdown of 4 gives 5.
        for (int n = 1; n <= limit; ++n) {
            const std::vector<std::string> before = faculty.GetWaitingSpeech();
            faculty.Update();
            if (faculty.GetWaitingSpeech().size() < before.size())
                return {n, before.front()};
        }
        return {};
    }
    int PointerCategory() const { return SensoryFaculty::GetCategoryOfClassifier(pointer->classifier); }
    // Answers the newest waiting utterance, or an empty string if there is none. A full queue
    // refuses new speech, so after four unsaid sentences this would still show the fourth and not
    // the one just attempted.
    std::string Waiting(TestWords& faculty) {
        const auto speech = faculty.GetWaitingSpeech();
        return speech.empty() ? std::string() : speech.back();
    }

    TestWords words;
};

TEST_F(Words, DefaultsComeFromTheGenusTagByCategoryAndVariant) {
    TestWords brask;
    // The genus has to be set before SetCreature, since it decides which default tag is read.
    brask.genus = 3;
    brask.SetCreature(AgentHandle());
    const char* tag = "Default Brask Speak";
    // Tells which of four alternatives a default word came from, or -1 for none. The tag holds one
    // string for each of the seven categories, four times over, so category 0 may take string 0,
    // 7, 14 or 21. Equal strings answer with the lowest alternative.
    auto variantOf = [&](int category, int index) {
        for (int r = 0; r < 4; ++r)
            if (brask.GetWord(category, index) == CatalogueText(tag, category + 7 * r))
                return r;
        return -1;
    };
    for (int i = 0; i < LinguisticFaculty::kVerbCount; ++i) {
        EXPECT_NE(variantOf(kVerb, i), -1) << i;
        // A default word is said as it is written, yet has strength 0: the creature can utter it
        // without having learnt it.
        EXPECT_EQ(brask.GetSpokenWord(kVerb, i), brask.GetWord(kVerb, i));
        EXPECT_EQ(brask.GetWordStrength(kVerb, i), 0.0f);
    }
    EXPECT_NE(variantOf(kPersonal, 0), -1);
    EXPECT_EQ(brask.GetEntryCount(kNoun), SensoryFaculty::GetCategoryCount());
    EXPECT_EQ(brask.GetEntryCount(kNiceDrive), 20);
}

TEST_F(Words, ADefaultTagWithTooFewStringsFailsAsTheCatalogueDoes) {
    std::istringstream shortTag("TAG \"Default Yorr Speak\"\n\"a\"\n\"b\"\n");
    // The demo's Yorr tag already exists: a genus with a missing tag instead.
    TestWords unknown;
    unknown.genus = 4;
    EXPECT_NO_THROW(unknown.SetCreature(AgentHandle()));
    // Genus 4 loaded without trouble from the demo catalogue. With the two-string tag alone in its
    // place the same object fails, which also shows that SetCreature reads the catalogue anew when
    // it is called again.
    theCatalogue().Clear();
    theCatalogue().ReadStream(shortTag, "short");
    EXPECT_THROW(unknown.SetCreature(AgentHandle()), Catalogue::Err);
    TestWords plain;
    EXPECT_THROW(plain.SetCreature(AgentHandle()), Catalogue::Err);  // no "Default Speak" at all
    // The catalogue is global and outlives this test, so it is not left with the short tag.
    theCatalogue().Clear();
    theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
}

TEST_F(Words, LearningAllVocabularyKeepsAKnownName) {
    words.SetWord(kPersonal, 0, "Pip", false);  // stage 1: known weakly
    // The name was set beforehand, so it is passed over and keeps its 0.17, while the other words
    // checked here are replaced by the catalogue's. Setting the name afterwards would not show
    // this.
    words.LearnAllVocabulary();
    EXPECT_EQ(words.GetWord(kVerb, 3), CatalogueText("Creature Actions", 3));
    EXPECT_EQ(words.GetSpokenWord(kDrive, 5), CatalogueText("Creature Drives", 5));
    EXPECT_EQ(words.GetWordStrength(kNiceDrive, 19), 1.0f);
    EXPECT_EQ(words.GetWord(kNoun, 7), SensoryFaculty::GetCategoryName(7));
    // The noun entry for the hand's own category holds the hand's name, unlike the ordinary nouns,
    // which take their category names.
    const int hand = PointerCategory();
    EXPECT_EQ(words.GetWord(kNoun, hand), pointer->GetHandName());
    EXPECT_EQ(words.GetWord(kPersonal, 0), "pip");
    EXPECT_EQ(words.GetWordStrength(kPersonal, 0), 0.17f);

    // Without a given name the entry gets the catalogue's stand-by name at full strength. Later
    // tests rely on that name not counting as a real one.
    TestWords unnamed;
    unnamed.SetCreature(AgentHandle());
    unnamed.LearnAllVocabulary();
    EXPECT_EQ(unnamed.GetWord(kPersonal, 0), CatalogueText("Learnt Personals", 0));
    EXPECT_EQ(unnamed.GetWordStrength(kPersonal, 0), 1.0f);
}

TEST_F(Words, AccessorsOutsideTheArraysAnswerNothing) {
    // The pairs sit just outside the bounds: categories run from 0 to 6, verbs from 0 to 13, and
    // there is a single personal entry. Setting and resetting are tried first, so that a write
    // past an array would have its chance to do harm before the reads.
    for (const auto& [category, index] : {std::pair{-1, 0}, {7, 0}, {kVerb, 14}, {kPersonal, 1}, {kNoun, -1}}) {
        words.SetWord(category, index, "x", true);
        words.ResetWordStrength(category, index);
        EXPECT_EQ(words.GetWord(category, index), "");
        EXPECT_EQ(words.GetSpokenWord(category, index), "");
        EXPECT_EQ(words.GetWordStrength(category, index), 0.0f);
        EXPECT_FALSE(words.IsWordKnown(category, index));
    }
}

TEST_F(Words, AtMostFourUtterancesWaitAndEachWaitsItsCountdownAtTheFront) {
    // The fifth text is the one dropped; those already waiting are not pushed out to make room for
    // it.
    for (const char* text : {"one", "two", "three", "four", "five"})
        words.QueueSpeech(text, false, 0, -1, -1);
    EXPECT_EQ(words.GetWaitingSpeech(), (std::vector<std::string>{"one", "two", "three", "four"}));

    TestWords timed;
    timed.SetCreature(AgentHandle());
    timed.QueueSpeech("first", true, 4, -1, -1);
    // The second countdown starts once the first utterance has gone. If both ran together,
    // "second" would follow after 5 more updates, but it takes its full 9 and one more to speak.
    timed.QueueSpeech("second", true, 9, -1, -1);
    const Said first = NextUtterance(timed);
    EXPECT_EQ(first.updates, 5);
    EXPECT_EQ(first.text, "first");
    const Said second = NextUtterance(timed);
    EXPECT_EQ(second.updates, 10);
    EXPECT_EQ(second.text, "second");
    EXPECT_EQ(timed.broadcast, (std::vector<std::string>{"first", "second"}));
}

// The waiting utterances keep their order as the oldest are said and new
// ones take their places.
TEST_F(Words, SayingMakesRoomForNewUtterancesInOrder) {
    TestWords faculty;
    faculty.SetCreature(AgentHandle());
    const std::string longer = "a sentence longer than any short string";
    for (const char* text : {"one", "two", "three", "four"})
        faculty.QueueSpeech(text, true, 0, -1, -1);
    EXPECT_EQ(NextUtterance(faculty).text, "one");
    EXPECT_EQ(NextUtterance(faculty).text, "two");
    // Two of the four places are free by now, so the long text and "six" get in and "seven" is
    // refused. The long text also has to survive being moved along as the entries before it are
    // said.
    for (const std::string& text : {longer, std::string("six"), std::string("seven")})
        faculty.QueueSpeech(text, true, 0, -1, -1);
    EXPECT_EQ(faculty.GetWaitingSpeech(), (std::vector<std::string>{"three", "four", longer, "six"}));
    std::string said;
    for (int i = 0; i < 4; ++i)
        said += NextUtterance(faculty).text + "|";
    EXPECT_EQ(said, "three|four|" + longer + "|six|");
    EXPECT_EQ(faculty.broadcast, (std::vector<std::string>{"one", "two", "three", "four", longer, "six"}));
    EXPECT_TRUE(faculty.GetWaitingSpeech().empty());
}

TEST_F(Words, OnlyAnAwakeCreatureOrAZombieSpeaks) {
    const struct {
        int state;
        bool speaks;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}, {5, false}};
    for (const auto& c : cases) {
        TestWords faculty;
        faculty.SetCreature(AgentHandle());
        faculty.lifeState = c.state;
        // With a countdown of 2 the third update is the one that speaks, which is why the loop
        // below runs three times. A creature that may not speak keeps both its utterance and its
        // countdown: the count stands still at 2 and does not run out in silence. After speaking,
        // an empty queue shows -1.
        faculty.QueueSpeech("hello", false, 2, -1, -1);
        for (int i = 0; i < 3; ++i)
            faculty.Update();
        EXPECT_EQ(faculty.GetWaitingSpeech().empty(), c.speaks) << c.state;
        EXPECT_EQ(faculty.GetSpeechCountdown(), c.speaks ? -1 : 2) << c.state;
    }
}

TEST_F(Words, SayingQueuesTheSpeechBubbleScriptEvenWhenDumb) {
    // The script copies its first parameter into ov98 of the agent it runs on. The faculty has no
    // creature agent here, and the pointer's variable is where the text turns up.
    Install(0, 0, 0, eventMakeSpeechBubble, "sets ov98 _p1_");
    world->GetGameVariable("engine_dumb_rudedevav").SetInteger(1);
    // A shorter sentence after a longer one: the queue reuses the entry of
    // the call that has run, and its text must not keep the longer tail.
    for (const char* text : {"a sentence longer than any short string", "red ball"}) {
        words.SayOutLoud(text);
        // SayOutLoud merely queues the script. It runs in this update, so the variable must not be
        // read earlier.
        theAgentManager().UpdateAllAgents();
        EXPECT_EQ(pointer->objectVariables[98].GetString(), text);
    }
}

// ---------------------------------------------------------------------------
// Composition.

TEST_F(Words, TheDegreeWordGrowsWithTheIntensity) {
    words.LearnAllVocabulary();
    // 0.19 and 0.2 lie on either side of the lowest limit. The words carry their own trailing
    // blank, so the result can be put straight before another word, and the empty answer leaves no
    // double blank.
    const struct {
        float intensity;
        std::string word;
    } cases[] = {{0.0f, ""}, {0.19f, ""}, {0.2f, "bit "}, {0.5f, "some "}, {0.8f, "very "}, {1.0f, "hugely "}};
    for (const auto& c : cases)
        EXPECT_EQ(words.ChooseQualifier(c.intensity), c.word) << c.intensity;
}

TEST_F(Words, NeedsAreSaidByDriveChemicalOrNiceDrive) {
    words.LearnAllVocabulary();
    const std::string name = words.GetSpokenWord(kPersonal, 0);
    const std::string special4 = words.GetSpokenWord(kSpecial, 4);
    // Every drive below 0.25: the name and special 4, no degree.
    words.ExpressNeed(-1, 4);
    EXPECT_EQ(Waiting(words), name + " " + special4);
    // Chemical 85 at 0.6: special 11 with qualifier 1, whatever the drives.
    words.chemicals[85] = 0.6f;
    // Set high on purpose: the chemical has to win over a drive of 0.9. Once the chemical is back
    // at 0, the same drive decides the sentence.
    words.drives[2] = 0.9f;
    words.ExpressNeed(-1, 4);
    EXPECT_EQ(Waiting(words),
              name + " " + words.GetSpokenWord(kQualifier, 1) + " " + words.GetSpokenWord(kSpecial, 11));
    words.chemicals[85] = 0.0f;
    // The strongest drive, with its degree.
    words.ExpressNeed(-1, 4);
    // By the scale used in the opinion test, a drive of 0.9 has the intensity (0.9 - 0.25) x 4/3,
    // about 0.87, which falls to the same qualifier as 0.8 does below.
    EXPECT_EQ(Waiting(words), name + " " + words.GetSpokenWord(kQualifier, 3) + " " + words.GetSpokenWord(kDrive, 2));
    // A given drive below 0.25: its nice-drive word, (0.25 - 0.05) x 4 = 0.8 -> qualifier 3.
    words.drives[3] = 0.05f;
    // A second faculty, whose drive 3 alone is set. The name taken from the first still fits,
    // because both are unnamed and learnt the same catalogue name.
    TestWords other;
    other.SetCreature(AgentHandle());
    other.LearnAllVocabulary();
    other.drives[3] = 0.05f;
    other.ExpressNeed(3, 4);
    EXPECT_EQ(Waiting(other),
              name + " " + other.GetSpokenWord(kQualifier, 3) + " " + other.GetSpokenWord(kNiceDrive, 3));
}

TEST_F(Words, SayingItsGivenNameIsPractice) {
    words.LearnAllVocabulary();
    words.ExpressNeed(-1, 4);
    EXPECT_EQ(words.GetWordStrength(kPersonal, 0), 1.0f);
    TestWords named;
    named.SetCreature(AgentHandle());
    // The stage must be set before the word, since it decides how well the word is learnt. At
    // stage 2 the entry starts at 0.66 with "ph" turned into "f".
    named.lifeStage = 2;
    named.SetWord(kPersonal, 0, "Phoebe", false);
    EXPECT_EQ(named.GetSpokenWord(kPersonal, 0), "foebe");
    EXPECT_EQ(named.GetWordStrength(kPersonal, 0), 0.66f);
    named.ExpressNeed(-1, 4);
    EXPECT_EQ(named.GetWordStrength(kPersonal, 0), 0.8f);
    // Saying the name adds 0.14, and 0.66 + 0.14 = 0.8 reaches the exact threshold. The queued
    // sentence already has the corrected "phoebe", so the practice comes before the name is put
    // into the text. A find from the end limited to position 0 is a test for the start of the
    // string.
    EXPECT_EQ(named.GetWaitingSpeech().front().rfind("phoebe ", 0), 0u);
}

TEST_F(Words, TheLocalisedWordOrderOrdersTheSentence) {
    // The two tags are paired by position: "pvn" goes with "vnp", and "pqd" with "x". A pattern in
    // neither list, such as "poc", comes back unchanged.
    std::istringstream syntax("TAG \"Base Syntax\"\n\"pvn\"\n\"pqd\"\nTAG \"Localised Syntax\"\n\"vnp\"\n\"x\"\n");
    theCatalogue().ReadStream(syntax, "syntax");
    EXPECT_EQ(words.ToLocalisedSyntax("pvn"), "vnp");
    EXPECT_EQ(words.ToBaseSyntax("vnp"), "pvn");
    EXPECT_EQ(words.ToLocalisedSyntax("poc"), "poc");
    words.LearnAllVocabulary();
    words.decision = 4;  // an action on IT
    words.attention = 7;
    // The name may be left out of the sentence, so both forms are accepted on each of the six
    // rounds. When it is there, the localised order puts it last.
    for (int i = 0; i < 6; ++i) {
        words.DescribeAction(0);
        const std::string said = words.GetWaitingSpeech().back();
        const std::string start = words.GetSpokenWord(kVerb, 4) + " " + words.GetSpokenWord(kNoun, 7);
        EXPECT_TRUE(said == start || said == start + " " + words.GetSpokenWord(kPersonal, 0)) << said;
        // Takes the utterance out again. Without this the queue would be full after four rounds,
        // and back() would go on showing an old sentence.
        words.Update();
    }
    // A pattern that gives no word says nothing at all.
    TestWords silent;
    silent.SetCreature(AgentHandle());
    silent.ExpressNeed(-1, 4);
    EXPECT_TRUE(silent.GetWaitingSpeech().empty());
}

TEST_F(Words, OpinionsFollowTheFriendOrFoeStatesAndTheGenusRule) {
    words.LearnAllVocabulary();
    const std::string name = words.GetSpokenWord(kPersonal, 0);
    const std::string hand = words.GetSpokenWord(kNoun, PointerCategory());
    // The first number decides between liking and disliking and how strongly; both numbers have to
    // carry some weight, as the last row and the end of this test show. An empty expectation means
    // that nothing is queued.
    const struct {
        float like, second;
        int genus;
        std::string said;
    } cases[] = {
        {0.5f, 0.5f, 1, "like"},      {0.9f, 0.5f, 1, "adore"},
        {0.9f, 0.5f, 2, ""},  // a genus-2 creature likes only its own kind
        {-0.5f, -0.5f, 1, "dislike"}, {-0.9f, -0.5f, 1, "loathe"},
        {0.05f, 0.5f, 1, ""},
    };
    for (const auto& c : cases) {
        TestWords faculty;
        faculty.SetCreature(AgentHandle());
        faculty.LearnAllVocabulary();
        // Changed after the words were learnt, so the rows differ in the rule for opinions and not
        // in their vocabulary.
        faculty.genus = c.genus;
        faculty.opinions[pointer] = {c.like, c.second};
        faculty.ExpressOpinion(pointerHandle, 4);
        EXPECT_EQ(Waiting(faculty), c.said.empty() ? "" : name + " " + c.said + " " + hand) << c.like;
    }
    // Of rudedevav, genus 2 likes only its own genus, and never strongly.
    const AgentHandle quib = agent_test::Register(new agent_test::TestCreature(Classifier(4, 1, 1, 0)));
    const AgentHandle wulmoth = agent_test::Register(new agent_test::TestCreature(Classifier(4, 2, 1, 0)));
    // The same opinion, 0.9 and 0.5, is used in all three rows. Genus 2 stays silent about genus 1
    // and says "like" of its own genus, where genus 1 says "adore".
    const struct {
        int genus;
        AgentHandle about;
        std::string said;
    } kin[] = {{2, quib, ""}, {2, wulmoth, "like"}, {1, wulmoth, "adore"}};
    for (const auto& c : kin) {
        TestWords faculty;
        faculty.SetCreature(AgentHandle());
        faculty.LearnAllVocabulary();
        faculty.genus = c.genus;
        faculty.opinions[c.about.GetAgentPointer()] = {0.9f, 0.5f};
        faculty.ExpressOpinion(c.about, 4);
        AgentHandle about = c.about;
        const std::string noun =
            faculty.GetSpokenWord(kNoun, SensoryFaculty::GetCategoryOfClassifier(about.GetAgent().classifier));
        // A creature's category may have no noun. The blank then has to go with it, or the
        // expected sentence would end in one.
        const std::string expected = name + " " + c.said + (noun.empty() ? "" : " " + noun);
        EXPECT_EQ(Waiting(faculty), c.said.empty() ? "" : expected)
            << c.genus << " of genus " << about.GetAgent().classifier.Genus();
    }
    // A liking without conviction speaks of drive 10 or 12 instead.
    words.opinions[pointer] = {0.5f, 0.05f};
    // The second number of the opinion is too small here, so the stronger of the two drives is
    // spoken of. The scale stretches 0.25 to 1 over 0 to 1: 0.6 gives 0.35 x 4/3, about 0.47.
    words.drives[12] = 0.6f;
    words.ExpressOpinion(pointerHandle, 4);
    EXPECT_EQ(Waiting(words),
              name + " " + words.ChooseQualifier((0.6f - 0.25f) * 1.3333334f) + words.GetSpokenWord(kDrive, 12));
}

// ---------------------------------------------------------------------------
// Parsing and learning commands.

struct Parsed {
    bool recognised;
    std::string pattern;
    std::vector<int> slots;
};

// Runs one sentence through ParseSentence and gathers its three results. The blank added at the
// end closes the last word, as the learning commands below also do by hand. Verb and noun are the
// entries the speaker had in mind, with -1 for none; they matter when the speaker is a creature
// that can teach.
Parsed Parse(LinguisticFaculty& faculty, AgentHandle speaker, const std::string& text, int verb = -1, int noun = -1) {
    Parsed parsed;
    // All eight are copied out below, so ParseSentence is relied on to set every slot, including
    // those for which the sentence has no word; these hold -1.
    int slots[8];
    parsed.recognised = faculty.ParseSentence(speaker, text + " ", parsed.pattern, slots, verb, noun);
    parsed.slots.assign(slots, slots + 8);
    return parsed;
}

TEST_F(Words, SentencesBecomePatternsOfKnownWords) {
    words.LearnAllVocabulary();
    // Set after LearnAllVocabulary, which would otherwise put the category name back. The two-word
    // noun checks that a phrase is matched as a whole.
    words.SetWord(kNoun, 3, "red ball", true);
    const std::string verb2 = words.GetWord(kVerb, 2), noun7 = words.GetWord(kNoun, 7);
    const std::string drive4 = words.GetWord(kDrive, 4), nice6 = words.GetWord(kNiceDrive, 6);
    const std::string strong = words.GetWord(kSpecial, 10), look = words.GetWord(kSpecial, 2);
    AgentHandle nobody;
    // Slot 0 takes the verb, 1 the noun, 2 the drive and 3 the special word. A second noun changes
    // neither the slot nor the pattern: with noun 7 before "red ball" the slot stays 7. Unknown
    // words are skipped. The "look" word gives no letter, and fills slot 3 for the pointer but not
    // for a nameless speaker.
    const struct {
        std::string text;
        AgentHandle speaker;
        std::string pattern;
        std::vector<std::pair<int, int>> slots;  // slot, value
    } cases[] = {
        {"red ball", nobody, "n", {{1, 3}}},
        {"the red ball please", nobody, "n", {{1, 3}}},
        {noun7 + " red ball", nobody, "n", {{1, 7}}},
        {drive4 + " " + nice6, nobody, "d", {{2, 4}, {6, 4}}},
        {strong + " " + verb2 + " " + noun7, nobody, "2vn", {{0, 2}, {1, 7}, {3, 10}}},
        {"xx" + verb2, nobody, "v", {{0, 2}}},  // the tail of an unknown word
        {look + "ing " + noun7, pointerHandle, "n", {{1, 7}, {3, 2}}},
        {look + "ing " + noun7, nobody, "n", {{1, 7}, {3, -1}}},
        {"zzz qqq", nobody, "", {}},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(words, c.speaker, c.text);
        EXPECT_EQ(parsed.pattern, c.pattern) << c.text;
        EXPECT_EQ(parsed.recognised, !c.pattern.empty()) << c.text;
        for (const auto& [slot, value] : c.slots)
            EXPECT_EQ(parsed.slots[slot], value) << c.text << " slot " << slot;
    }
}

struct Found {
    bool known = false;
    int category = -1, index = -1;
    bool spoken = false;
    bool operator==(const Found&) const = default;
};

// Category and index start at -1, so a phrase that is not found can be compared with a fresh
// Found. The spoken flag tells that the phrase matched the way this creature says the word, as
// opposed to the word behind it.
Found LookUp(const LinguisticFaculty& faculty, const std::string& phrase) {
    Found found;
    found.known = faculty.LookUpWord(phrase, found.spoken, found.category, found.index);
    return found;
}

// Creatures that know the same words hear through one table: what one of
// them learns must never reach the others, before or after it is learnt.
TEST_F(Words, CreaturesThatKnowTheSameWordsHearAlikeYetLearnAlone) {
    TestWords other, third;
    other.SetCreature(AgentHandle());
    third.SetCreature(AgentHandle());
    for (TestWords* faculty : {&words, &other, &third})
        faculty->LearnAllVocabulary();
    const std::string noun3 = words.GetWord(kNoun, 3), verb2 = words.GetWord(kVerb, 2);
    for (TestWords* faculty : {&words, &other, &third}) {
        EXPECT_EQ(LookUp(*faculty, noun3), (Found{true, kNoun, 3, true}));
        EXPECT_FALSE(LookUp(*faculty, "red ball").known);
    }
    // Replaces the entry in one faculty after all three have looked words up, when a shared table
    // would already be in use. The old noun has to vanish here and stay known to the others.
    words.SetWord(kNoun, 3, "red ball", true);
    EXPECT_EQ(LookUp(words, "red ball"), (Found{true, kNoun, 3, true}));
    EXPECT_FALSE(LookUp(words, noun3).known);
    for (TestWords* faculty : {&other, &third}) {
        EXPECT_FALSE(LookUp(*faculty, "red ball").known);
        EXPECT_EQ(LookUp(*faculty, noun3), (Found{true, kNoun, 3, true}));
    }
    // A word known less well says itself otherwise: the spoken form is
    // recognised as spoken, the word as heard, in that creature only.
    other.lifeStage = 1;
    other.SetWord(kVerb, 2, "berry", false);  // baby talk "bebe"
    EXPECT_EQ(LookUp(other, "bebe"), (Found{true, kVerb, 2, true}));
    EXPECT_EQ(LookUp(other, "berry"), (Found{true, kVerb, 2, false}));
    EXPECT_EQ(LookUp(third, verb2), (Found{true, kVerb, 2, true}));
    EXPECT_FALSE(LookUp(third, "bebe").known);
    // Learning the same word makes the third hear as the first does.
    third.SetWord(kNoun, 3, "red ball", true);
    EXPECT_EQ(LookUp(third, "red ball"), LookUp(words, "red ball"));
    EXPECT_EQ(LookUp(third, noun3), LookUp(words, noun3));
}

// The first entry in the order of the categories names a phrase: a name
// equal to a word of an earlier category is that word, one equal to a
// satisfied drive is the name.
TEST_F(Words, ANameGivesWayToEarlierCategoriesOnly) {
    words.LearnAllVocabulary();
    const std::string verb2 = words.GetWord(kVerb, 2), nice6 = words.GetWord(kNiceDrive, 6);
    // The last row sets the catalogue's stand-by name at full strength, and it is still not
    // recognised: the text decides whether the creature counts as named, not the strength.
    const struct {
        std::string name;
        Found found;
    } cases[] = {
        {verb2, {true, kVerb, 2, true}},
        {nice6, {true, kPersonal, 0, true}},
        {"quentin", {true, kPersonal, 0, true}},
        {CatalogueText("Learnt Personals", 0), {false, -1, -1, false}},  // unnamed
    };
    for (const auto& c : cases) {
        words.SetWord(kPersonal, 0, c.name, true);
        const Found found = LookUp(words, c.name);
        EXPECT_EQ(found.known, c.found.known) << c.name;
        if (c.found.known)
            EXPECT_EQ(found, c.found) << c.name;
    }
    // The loop ended with the stand-by name, so nothing stands in front of the nice-drive word any
    // more and it is found under its own category again.
    EXPECT_EQ(LookUp(words, nice6), (Found{true, kNiceDrive, 6, true}));
}

TEST_F(Words, OnlyTheCorrectFormOfAWordStrengthensIt) {
    words.lifeStage = 1;
    words.SetWord(kNoun, 7, "berry", false);  // baby talk "bebe", 0.17
    // "bebe" is recognised, but it is the creature's own wrong form, so hearing it teaches
    // nothing. "berry" afterwards adds 0.14: 0.17 becomes 0.31.
    Parse(words, AgentHandle(), "bebe");
    EXPECT_EQ(words.GetWordStrength(kNoun, 7), 0.17f);
    const Parsed both = Parse(words, AgentHandle(), "berry");
    EXPECT_EQ(both.pattern, "n");
    EXPECT_EQ(words.GetWordStrength(kNoun, 7), 0.31f);
    // Two nouns: one letter, both strengthened.
    words.SetWord(kNoun, 8, "mould", false);
    const Parsed two = Parse(words, AgentHandle(), "berry mould");
    EXPECT_EQ(two.pattern, "n");
    EXPECT_EQ(two.slots[1], 7);
    EXPECT_NEAR(words.GetWordStrength(kNoun, 8), 0.31f, 1e-6f);
}

TEST_F(Words, LearningCommandsSetOneEntryAndAnswerWithIt) {
    words.LearnAllVocabulary();
    // One row for each way to fail: an unknown category, an index that is no number, one far
    // outside, one just past verb 13, a missing word, a number too large for an integer, a
    // negative one and an unknown opening word. A refused command must also queue no answer, as
    // the check after the loop shows.
    const struct {
        std::string text;
        bool command;
    } cases[] = {
        {"learn colour 2 push", false}, {"learn verb two push", false},
        {"learn verb 99 push", false},  {"learn verb 14 push", false},
        {"learn verb 2", false},        {"learn verb 99999999999999999999999999 push", false},
        {"learn verb -1 push", false},  {"teach verb 2 push", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words.HandleLearningCommand(c.text + " "), c.command) << c.text;
    EXPECT_TRUE(words.GetWaitingSpeech().empty());

    // "perfect" gives full strength at once, and the two blanks inside the phrase become one.
    EXPECT_TRUE(words.HandleLearningCommand("perfect noun 3 red  ball "));
    EXPECT_EQ(words.GetWord(kNoun, 3), "red ball");
    EXPECT_EQ(words.GetWordStrength(kNoun, 3), 1.0f);
    EXPECT_EQ(NextUtterance(words).updates, 2);  // countdown 1

    words.SetWord(kVerb, 2, "push", false);  // stage 1: 0.17
    // On an entry that is already learnt, "learn" acts like hearing the word. The same word adds
    // 0.14, 0.17 to 0.31; a different one takes off 0.1, 0.31 to 0.21, and "push" stays because
    // the strength has not reached 0.
    EXPECT_TRUE(words.HandleLearningCommand("learn verb 2 push "));
    EXPECT_EQ(words.GetWordStrength(kVerb, 2), 0.31f);
    EXPECT_TRUE(words.HandleLearningCommand("learn verb 2 pull "));
    EXPECT_NEAR(words.GetWordStrength(kVerb, 2), 0.21f, 1e-6f);
    EXPECT_EQ(words.GetWord(kVerb, 2), "push");
}

TEST_F(Words, ACreatureSpeakerTeachesWhatItMeantWhenItKnowsItBetter) {
    words.LearnAllVocabulary();
    AgentHandle teacher = agent_test::Register(new agent_test::TestCreature(Classifier(4, 1, 1, 0)));
    TestWords teacherWords;
    teacherWords.SetCreature(teacher);
    words.others[teacher.GetAgentPointer()] = &teacherWords;
    TestWords learner;
    learner.SetCreature(AgentHandle());
    // The learner finds the teacher's vocabulary through this map, keyed by agent. The teacher
    // must be entered before the sentence is parsed.
    learner.others[teacher.GetAgentPointer()] = &teacherWords;
    learner.lifeStage = 1;
    teacherWords.lifeStage = 2;
    teacherWords.SetWord(kVerb, 5, "throw", false);  // 0.66, "drow"
    // The text itself is unknown, so what is learnt comes from the meant verb 5. The teacher holds
    // it at 0.66 against the learner's 0, and passes on the form it speaks, "drow", not "throw".
    // At strength 0 the old word gives way at the first hearing, and the new one starts at 0.14.
    Parse(learner, teacher, "zzz", 5, -1);
    EXPECT_EQ(learner.GetWord(kVerb, 5), "drow");  // its default gives way at once
    EXPECT_EQ(learner.GetWordStrength(kVerb, 5), 0.14f);
    // Equal strengths teach nothing.
    TestWords equal;
    equal.SetCreature(AgentHandle());
    equal.others[teacher.GetAgentPointer()] = &teacherWords;
    // At the same stage both entries stand at 0.66. Teaching needs a strictly stronger teacher, so
    // "lob" is not even weakened.
    equal.lifeStage = 2;
    equal.SetWord(kVerb, 5, "lob", false);
    Parse(equal, teacher, "zzz", 5, -1);
    EXPECT_EQ(equal.GetWord(kVerb, 5), "lob");
}

// ---------------------------------------------------------------------------
// Hearing.

TEST_F(Words, WhatTheUserSaysReachesTheBrainByHowWellItIsKnown) {
    words.LearnAllVocabulary();
    // The word stays the same and merely becomes weaker, so that the verb's input to the brain
    // differs from the noun's and a mix-up of the two would show.
    words.SetWord(kVerb, 1, words.GetWord(kVerb, 1), false);  // stage 1: 0.17
    const std::string command =
        words.GetWord(kSpecial, 10) + " " + words.GetWord(kVerb, 1) + " " + words.GetWord(kNoun, 7);
    words.Hear(pointerHandle, "  " + command + "  ", -1, -1);
    ASSERT_EQ(words.brain.size(), 2u);
    EXPECT_EQ(words.brain[0].lobe, "noun");
    EXPECT_EQ(words.brain[0].neuron, 7);
    // The strength is read after Hear, so the brain must have been given the value that hearing
    // had already raised. A verb lifted to 0.31, for example, gives 1.1 x 0.31 = 0.341. The factor
    // 1.1 comes from special word 10 at the front.
    EXPECT_FLOAT_EQ(words.brain[0].amount, 1.1f * words.GetWordStrength(kNoun, 7));
    EXPECT_EQ(words.brain[1].lobe, "verb");
    EXPECT_FLOAT_EQ(words.brain[1].amount, 1.1f * words.GetWordStrength(kVerb, 1));
    EXPECT_EQ(words.stimuli, (std::vector<int>{10}));

    const struct {
        std::string degree;
        float factor;
    } degrees[] = {{"", 0.9f}, {words.GetWord(kSpecial, 9) + " ", 0.3f}};
    for (const auto& d : degrees) {
        // The record of brain inputs grows with each Hear, so it is emptied for the next row.
        words.brain.clear();
        words.Hear(pointerHandle, d.degree + words.GetWord(kVerb, 1) + " " + words.GetWord(kNoun, 7), -1, -1);
        ASSERT_EQ(words.brain.size(), 2u);
        EXPECT_FLOAT_EQ(words.brain[0].amount, d.factor * words.GetWordStrength(kNoun, 7)) << d.degree;
    }
}

TEST_F(Words, HeardWordsAreRepeatedAnsweredOrTaught) {
    words.LearnAllVocabulary();
    // Blanks only: nothing at all.
    words.Hear(pointerHandle, "   ", -1, -1);
    EXPECT_TRUE(words.stimuli.empty());
    // An unknown word from the user: gobbledygook, nothing learnt.
    words.Hear(pointerHandle, "Frobnicate", -1, -1);
    EXPECT_EQ(words.stimuli, (std::vector<int>{
                                 9,
                             }));
    EXPECT_TRUE(words.GetWaitingSpeech().empty());
    // A toy saying one word teaches it for the toy's category.
    AgentHandle toy = agent_test::Register(new agent_test::TestAgent(Classifier(2, 7, 1, 0)));
    const int berry = SensoryFaculty::GetCategoryOfClassifier(toy.GetAgent().classifier);
    // LearnAllVocabulary left this noun at full strength, where a different word would just weaken
    // it to 0.9. At strength 0 "plum" replaces it at once.
    words.ResetWordStrength(kNoun, berry);
    words.Hear(toy, "Plum", -1, -1);
    EXPECT_EQ(words.GetWord(kNoun, berry), "plum");
    EXPECT_EQ(Waiting(words), words.GetSpokenWord(kNoun, berry));
    // A known noun alone is repeated.
    TestWords listener;
    listener.SetCreature(AgentHandle());
    listener.LearnAllVocabulary();
    listener.Hear(pointerHandle, listener.GetWord(kNoun, 12), -1, -1);
    EXPECT_EQ(Waiting(listener), listener.GetSpokenWord(kNoun, 12));
    // The user's drive word asks for that need.
    TestWords needy;
    needy.SetCreature(AgentHandle());
    needy.LearnAllVocabulary();
    // A satisfied drive, so the answer to the drive's word uses the nice-drive word: (0.25 - 0.05)
    // x 4 = 0.8 gives qualifier 3.
    needy.drives[3] = 0.05f;
    needy.Hear(pointerHandle, needy.GetWord(kDrive, 3), -1, -1);
    EXPECT_EQ(Waiting(needy), needy.GetSpokenWord(kPersonal, 0) + " " + needy.GetSpokenWord(kQualifier, 3) + " " +
                                  needy.GetSpokenWord(kNiceDrive, 3));
    // The approval word: stimulus 40, then the user's word.
    needy.stimuli.clear();
    needy.Hear(pointerHandle, needy.GetWord(kSpecial, 0), -1, -1);
    EXPECT_EQ(needy.stimuli, (std::vector<int>{40, 10}));
}

TEST_F(Words, ItsNameWakesASleeper) {
    words.LearnAllVocabulary();
    words.SetWord(kPersonal, 0, "pip", true);
    // Asleep: one of the states in which the earlier test lets no creature speak. It still hears.
    words.lifeState = 2;
    words.Hear(pointerHandle, "Pip", -1, -1);
    EXPECT_TRUE(words.woken);
    // The name alone turns its attention to the speaker: the single input goes to the neuron of
    // the hand's category, with 0.7 of the strength of the hand's noun.
    ASSERT_EQ(words.brain.size(), 1u);
    EXPECT_EQ(words.brain[0].neuron, PointerCategory());
    EXPECT_FLOAT_EQ(words.brain[0].amount, 0.7f * words.GetWordStrength(kNoun, PointerCategory()));
    // An unnamed creature's default name is no name.
    TestWords unnamed;
    unnamed.SetCreature(AgentHandle());
    unnamed.LearnAllVocabulary();
    unnamed.lifeState = 2;
    unnamed.Hear(pointerHandle, unnamed.GetWord(kPersonal, 0), -1, -1);
    EXPECT_FALSE(unnamed.woken);
}

// ---------------------------------------------------------------------------
// Archive.

std::string Saved(const LinguisticFaculty& faculty) {
    std::ostringstream out;
    {
        OmbrelianArchive archive(out);
        archive.WriteObject(&faculty);
        archive.Finish();
    }
    return out.str();
}

TEST_F(Words, AnArchivedVocabularyComesBackWithAnEmptyQueue) {
    words.lifeStage = 2;
    words.SetWord(kNoun, 3, "Phone", false);
    words.QueueSpeech("later", false, 7, -1, -1);
    const std::string bytes = Saved(words);
    std::istringstream in(bytes);
    OmbrelianArchive archive(in);
    PersistantObject* object = nullptr;
    archive.ReadObject(object);
    auto* read = dynamic_cast<LinguisticFaculty*>(object);
    ASSERT_NE(read, nullptr);
    for (int k = 0; k < LinguisticFaculty::kCategoryCount; ++k) {
        // An ASSERT and not an EXPECT: the loop below goes by the size of the written array, so
        // the sizes must agree before entries are compared.
        ASSERT_EQ(read->GetEntryCount(k), words.GetEntryCount(k));
        for (int i = 0; i < words.GetEntryCount(k); ++i) {
            EXPECT_EQ(read->GetWord(k, i), words.GetWord(k, i));
            EXPECT_EQ(read->GetSpokenWord(k, i), words.GetSpokenWord(k, i));
            EXPECT_EQ(read->GetWordStrength(k, i), words.GetWordStrength(k, i));
        }
    }
    EXPECT_EQ(read->GetSpokenWord(kNoun, 3), "fone");
    EXPECT_TRUE(read->GetWaitingSpeech().empty());
    // The countdown is archived although the waiting texts are not, so 7 comes back beside an
    // empty queue.
    EXPECT_EQ(read->GetSpeechCountdown(), 7);
    // ReadObject made the object and the test owns it.
    delete read;
}

// A body as a saved world or an imported creature may hold it: the base
// part, then per category a count and `written` entries of it, then the
// countdown.
std::string Forged(const std::vector<std::int32_t>& counts, std::int32_t written) {
    return archive_bytes::Saved([&](OmbrelianArchive& archive) {
        Faculty().Write(archive);
        for (const std::int32_t count : counts) {
            archive.WriteInt32(count);
            for (std::int32_t i = 0; i < std::min(count, written); ++i) {
                archive.WriteString("word");
                archive.WriteString("wowo");
                archive.WriteInt32(0.5f);
                // Marks the entry's voice as loaded, which the voice test further down depends on.
                archive.WriteInt32(static_cast<std::int32_t>(1));
            }
        }
        archive.WriteInt32(static_cast<std::int32_t>(3));
    });
}

TEST_F(Words, ReadingTakesTheArchivesArraySizesAndNoMore) {
    // Other sizes than a new faculty's: read, and every use stays inside.
    TestWords small;
    ASSERT_TRUE(
        archive_bytes::ReadBack(Forged({2, 0, 1, 0, 0, 1, 0}, 2), [&](OmbrelianArchive& a) { return small.Read(a); }));
    EXPECT_EQ(small.GetEntryCount(kVerb), 2);
    EXPECT_EQ(small.GetEntryCount(kNoun), 0);
    EXPECT_EQ(small.GetWord(kVerb, 1), "word");
    EXPECT_EQ(small.GetWord(kNoun, 3), "");
    EXPECT_EQ(small.GetSpeechCountdown(), 3);
    // With two verbs and at most one entry in the other categories, drive 7, verb 5, noun 20 and
    // drive 12 all lie outside the arrays. The calls below must cope with that through the bounds
    // checks, whether they find something to say or not.
    small.drives[7] = 0.9f;
    small.decision = 5;
    small.attention = 20;
    small.ExpressNeed(-1, 4);
    small.ExpressNeed(12, 4);
    small.DescribeAction(0);
    small.Hear(pointerHandle, "word wowo learn noun 0 x learn verb 1 pull", -1, -1);
    // There is no noun entry at all, so even index 0 is out of range and the command is refused.
    EXPECT_FALSE(small.HandleLearningCommand("learn noun 0 x "));
    small.LearnAllVocabulary();
    EXPECT_EQ(small.GetWord(kVerb, 1), CatalogueText("Creature Actions", 1));

    // A negative count is refused; a count beyond the data runs out of data
    // before it sizes anything.
    TestWords refused;
    // A negative count makes Read answer false, while missing data ends in an archive exception; a
    // caller has to expect both. For the second case one entry follows a count of two thousand
    // million, so the array must not be sized from the count alone.
    EXPECT_FALSE(archive_bytes::ReadBack(Forged({-1, 0, 0, 0, 0, 0, 0}, 0),
                                         [&](OmbrelianArchive& a) { return refused.Read(a); }));
    EXPECT_THROW(archive_bytes::ReadBack(Forged({2000000000, 0, 0, 0, 0, 0, 0}, 1),
                                         [&](OmbrelianArchive& a) { return refused.Read(a); }),
                 OmbrelianArchive::Exception);
}

// The stage a voice was loaded for is not archived: a read vocabulary whose
// voice was loaded takes it as 0, so a creature past the baby stage loads
// its own stage's voice when it next speaks.
TEST_F(Words, AReadVocabularyLoadsTheVoiceOfTheCreaturesStage) {
    // The voice consists of a mask name and 32 syllables of two strings each. It is added to the
    // demo's catalogue and gives the test a voice above the embryo's that it can tell by name.
    std::string childVoice = "TAG \"Quib Male Child\"\n\"Quib Masks\"\n";
    for (int syllable = 0; syllable < 32; ++syllable)
        childVoice += "\"\"\n\"1\"\n";
    std::istringstream tag(childVoice);
    theCatalogue().ReadStream(tag, "child voice");
    // Speech has to be switched on here, or no voice would be needed and none loaded.
    world->GetGameVariable("engine_dumb_rudedevav").SetInteger(0);
    const AgentHandle speaker = agent_test::Register(new agent_test::TestCreature(Classifier(4, 1, 1, 0)));
    Voice& voice = speaker.GetAgentPointer()->voice;
    TestWords faculty;
    faculty.SetCreature(speaker);
    // Senile, the nearest voice below is the child's.
    faculty.lifeStage = 6;
    faculty.SayOutLoud("hello");
    ASSERT_EQ(voice.GetName(), "Quib Male Child");
    // Changed directly on the agent, without the faculty knowing. The name then shows whether the
    // next SayOutLoud loads a voice again or leaves this one in place.
    ASSERT_TRUE(voice.LoadVoice("Quib Male Embryo"));
    // Every forged entry says the voice was loaded.
    ASSERT_TRUE(archive_bytes::ReadBack(Forged({2, 0, 1, 0, 0, 1, 0}, 2),
                                        [&](OmbrelianArchive& a) { return faculty.Read(a); }));
    faculty.SetCreature(speaker);
    // Differs from the 0 that a read vocabulary assumes, which is what makes the faculty load the
    // voice anew.
    faculty.lifeStage = 2;
    faculty.SayOutLoud("hello");
    EXPECT_EQ(voice.GetName(), "Quib Male Child");
}

TEST_F(Words, KeptFuzzInputs) {
    // Runs the kept inputs through the fuzz harness's own ReadInput, so both exercise the same
    // reading code.
    ExpectKeptFuzzInputs("linguistic_archive", {{"seed-vocabulary", ""}}, linguistic_archive_fuzz::ReadInput);
}

}  // namespace
