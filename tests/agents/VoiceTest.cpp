// Voices: loading from the catalogue, the creature voice search, the
// sentence and syllable walk, and the archive form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "agents/Voice.h"
#include "common/Catalogue.h"
#include "common/OmbrelianArchive.h"
#include "sound/SoundToken.h"
#include "support/VoiceCatalogue.h"

namespace {

class VoiceTest : public ::testing::Test {
protected:
    void TearDown() override { theCatalogue().Clear(); }

    // Clears first, so that a search can find only the voices in this text. Tests that call it
    // once per case rely on that.
    static void UseCatalogue(const std::string& text) {
        theCatalogue().Clear();
        std::istringstream in(text);
        theCatalogue().ReadStream(in, "voices.catalogue");
    }
    // Every sounding syllable of text: (sound name, delay).
    static std::vector<std::pair<std::string, int>> Walk(Voice& voice, const std::string& text) {
        std::vector<std::pair<std::string, int>> out;
        // A refused sentence gives an empty list, the same as one with no sounding syllable.
        if (!voice.BeginSentence(text))
            return out;
        int sound = 0, delay = 0;
        while (voice.GetNextSyllable(sound, delay)) {
            std::string name;
            // Unpacks the token from its lowest byte up and stops at a zero byte or after four:
            // 0x7774 gives "tw".
            for (int i = 0; i < 4 && ((sound >> (8 * i)) & 0xFF); ++i)
                name += static_cast<char>((sound >> (8 * i)) & 0xFF);
            out.emplace_back(name, delay);
        }
        return out;
    }
};

// Letters are lowered, other characters dropped, and a run of spaces becomes one even when dropped
// digits stood inside it, so "b 42 c" gives "b c". Leading spaces vanish but a trailing one stays.
// With no letters the sentence is still stored, as "..", and the result is false.
TEST_F(VoiceTest, SentencesKeepLettersAndSingleSpacesBetweenFullStops) {
    UseCatalogue(VoiceCatalogueText(VoiceSpec("v")));
    Voice voice;
    EXPECT_FALSE(voice.BeginSentence("hello"));  // no voice yet
    ASSERT_TRUE(voice.LoadVoice("v"));
    struct Case {
        const char* text;
        const char* sentence;
        bool result;
    } cases[] = {
        {"Hello, World!", ".hello world.", true}, {"!!!", "..", false},       {"  a", ".a.", true},
        {"a  b 42 c ", ".a b c .", true},         {"\xe9t\xe9", ".t.", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voice.BeginSentence(c.text), c.result) << c.text;
        EXPECT_EQ(voice.GetSentence(), c.sentence) << c.text;
    }
}

// Letters count from a = 0, and both space and full stop are 26. The remainder picks inside a
// group of syllables: 0 to 3 are pauses, 4 to 10 word starts, 11 to 17 word ends and 18 to 31 the
// inside of words.
TEST_F(VoiceTest, WithoutMasksTheFallBackChoosesByGroupAndDelaysAccumulate) {
    UseCatalogue(VoiceCatalogueText(VoiceSpec("v")));
    Voice voice;
    ASSERT_TRUE(voice.LoadVoice("v"));
    // ".hi.": '.','h','i' is a word start: (7 + 8 + 26) mod 7 + 4 = 10;
    // 'h','i','.' a word end: (8 + 7 + 26) mod 7 + 11 = 17.
    EXPECT_EQ(Walk(voice, "Hi!"), (std::vector<std::pair<std::string, int>>{{"s10", 0}, {"s17", 12}}));
    // ".abcd.": '.ab' (then the index skips to 'c'), 'bcd' inside, 'cd.'.
    // (0+1+26)%7+4 = 10; (1+2+3)%14+18 = 24; (3+2+26)%7+11 = 14.
    EXPECT_EQ(Walk(voice, "abcd"), (std::vector<std::pair<std::string, int>>{{"s10", 0}, {"s24", 12}, {"s14", 38}}));
    // ".a b.": a one-letter word takes the word-start formula, (0 + 26 + 26)
    // mod 7 + 4 = 7; the pause (1 + 0 + 26) mod 4 = 3; then (1 + 26 + 26)
    // mod 7 + 4 = 8.
    EXPECT_EQ(Walk(voice, "a b"), (std::vector<std::pair<std::string, int>>{{"s07", 0}, {"s03", 9}, {"s08", 14}}));
    // A syllable is reported at the sum of the delays before it, and the total includes the last
    // one. Syllable n takes n + 2 here: 9 for s07, 5 for s03 and 10 for s08 make 24.
    EXPECT_EQ(voice.GetAccumulatedDelay(), 24);
}

TEST_F(VoiceTest, MasksPickAmongTheSyllablesOfThePositionsGroup) {
    VoiceSpec spec("v");
    // With every bit set the masks rule nothing out, so the results below match the fall-back's
    // numbers: 41 mod 7 is 6, which gives syllable 10.
    spec.masks.fill(0xFFFFFFFFu);
    UseCatalogue(VoiceCatalogueText(spec));
    Voice voice;
    ASSERT_TRUE(voice.LoadVoice("v"));
    // All ones: the group alone decides; entry (f + m + l) mod n of its bits.
    EXPECT_EQ(voice.PickSyllable(26, 7, 8), 4 + (26 + 7 + 8) % 7);
    EXPECT_EQ(voice.PickSyllable(7, 8, 26), 11 + (7 + 8 + 26) % 7);
    EXPECT_EQ(voice.PickSyllable(0, 26, 1), (0 + 26 + 1) % 4);
    EXPECT_EQ(voice.PickSyllable(1, 2, 3), 18 + (1 + 2 + 3) % 14);
    // A single-letter word has first and last 26: nothing is left.
    EXPECT_EQ(voice.PickSyllable(26, 0, 26), Voice::kNoSyllable);
    // The three masks are anded: a middle 'h' allowing only syllables 5
    // and 9 of the word-start group.
    voice.letterMasks[Voice::kLetterCodes + 7] = (1u << 5) | (1u << 9) | (1u << 20);
    // Bit 20 lies outside the word-start group and does not count, so two candidates remain. The
    // sum 41 is odd and picks the second, 9.
    EXPECT_EQ(voice.PickSyllable(26, 7, 8), (26 + 7 + 8) % 2 == 0 ? 5 : 9);
    voice.letterMasks[2 * Voice::kLetterCodes + 8] = 1u << 20;  // last 'i': no word-start syllable left
    // Bit 20 survives all three masks, yet the result is no syllable: the group limits the choice
    // even when another group's bit is left.
    EXPECT_EQ(voice.PickSyllable(26, 7, 8), Voice::kNoSyllable);
}

TEST_F(VoiceTest, SilentSyllablesAreSkippedButKeepTheirTime) {
    VoiceSpec spec("v");
    // Syllable 10 is the word start chosen for "hi". The walk passes over it in the same call, and
    // s17 still comes at 12.
    spec.sounds[10] = "";
    UseCatalogue(VoiceCatalogueText(spec));
    Voice voice;
    ASSERT_TRUE(voice.LoadVoice("v"));
    EXPECT_EQ(Walk(voice, "hi"), (std::vector<std::pair<std::string, int>>{{"s17", 12}}));
    EXPECT_EQ(voice.GetAccumulatedDelay(), 12 + 19);
}

TEST_F(VoiceTest, LoadingReadsEveryTableOrChangesNothing) {
    VoiceSpec spec("v", "shared masks");
    spec.sounds[4] = "longname";
    // Three positions of 27 letter codes make 81 masks, so 80 is the last one, and 31 is the last
    // delay. The top bit of the mask and the negative delay check that both survive being read
    // from text.
    spec.masks[80] = 0xABCDEF12u;
    spec.delays[31] = -3;
    // The first text under a voice's tag names its set of masks. "orphan" names a set that is
    // absent; "short" names a real one but has a single sound after it.
    UseCatalogue(VoiceCatalogueText(spec) +
                 "TAG \"orphan\"\n\"no such masks\"\n\nTAG \"short\"\n\"shared masks\"\n\"x\"\n");
    Voice voice;
    ASSERT_TRUE(voice.LoadVoice("v"));
    EXPECT_EQ(voice.GetName(), "v");
    EXPECT_EQ(voice.syllableSounds[4], static_cast<int>(SoundTokenFromName("long")));
    EXPECT_EQ(voice.letterMasks[80], 0xABCDEF12u);
    EXPECT_EQ(voice.syllableDelays[31], -3);
    EXPECT_FALSE(voice.LoadVoice("missing"));
    EXPECT_FALSE(voice.LoadVoice("orphan"));
    EXPECT_EQ(voice.GetName(), "v");
    // Too few texts: the catalogue's error; what was read stays.
    EXPECT_THROW(voice.LoadVoice("short"), Catalogue::Err);
    EXPECT_EQ(voice.syllableSounds[0], static_cast<int>(SoundTokenFromName("x")));
    // The name is unchanged although the first sound was replaced, so an old name does not prove
    // that the tables are still the old ones after a throw.
    EXPECT_EQ(voice.GetName(), "v");
}

// In the second row a male voice of another name and age wins over a female one with the name and
// age that the first row found for the same numbers. Numbers such as 200 and 257 still reach a
// voice. In the last row the only voice is not among those searched and there is no default, so
// the load fails and the name stays empty.
TEST_F(VoiceTest, CreatureVoicesAreSearchedFromTheMostSpecific) {
    struct Case {
        std::vector<std::string> voices;
        int genus, sex, stage;
        bool found;
        const char* chosen;
    } cases[] = {
        {{"Quib Male Adult", "DefaultVoice"}, 2, 2, 5, true, "Quib Male Adult"},
        {{"Wulmoth Male Embryo", "Quib Female Adult"}, 2, 2, 5, true, "Wulmoth Male Embryo"},
        {{"Wulmoth Female Youth", "Wulmoth Female Old"}, 2, 2, 5, true, "Wulmoth Female Youth"},
        {{"Yorr Male Senile"}, 9, 1, 200, true, "Yorr Male Senile"},
        {{"Quib Female Baby"}, 1 + 256, 1, 1 + 256, true, "Quib Female Baby"},
        {{"Quib Male Adult", "DefaultVoice"}, 0, 1, 5, true, "DefaultVoice"},
        {{"Brask Male Child"}, 2, 1, 5, false, ""},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const std::string& name : c.voices)
            text += VoiceCatalogueText(VoiceSpec(name));
        UseCatalogue(text);
        Voice voice;
        EXPECT_EQ(voice.LoadCreatureVoice(c.genus, c.sex, c.stage), c.found) << c.chosen;
        EXPECT_EQ(voice.GetName(), c.chosen);
    }
}

TEST_F(VoiceTest, TheArchiveKeepsTheTablesButSilencesPausesAndDropsTheName) {
    VoiceSpec spec("v");
    spec.masks[3] = 0x1234u;
    UseCatalogue(VoiceCatalogueText(spec));
    Voice voice;
    ASSERT_TRUE(voice.LoadVoice("v"));
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        OmbrelianArchive archive(stream, OmbrelianArchive::Save);
        // The save is finished and its archive gone before the bytes are copied into a second
        // stream for loading.
        archive.WriteObject(&voice);
        archive.Finish();
    }
    Voice* read = nullptr;
    {
        std::stringstream in(stream.str(), std::ios::in | std::ios::binary);
        OmbrelianArchive archive(in, OmbrelianArchive::Load);
        ReadObjectPointer(archive, read);
    }
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->letterMasks, voice.letterMasks);
    for (int s = 0; s < Voice::kSyllables; ++s) {
        // Syllables 0 to 3 are the pauses: they come back with sound 0 but keep their delays, so
        // the timing of a sentence does not change.
        EXPECT_EQ(read->syllableSounds[s], s < 4 ? 0 : voice.syllableSounds[s]) << s;
        EXPECT_EQ(read->syllableDelays[s], voice.syllableDelays[s]) << s;
    }
    EXPECT_EQ(read->GetName(), "");
    // The tables are back, but without a name the voice refuses a sentence just as one that was
    // never loaded does.
    EXPECT_FALSE(read->BeginSentence("hello"));
    // Reading the pointer created a new object, and the test owns it.
    delete read;
}

}  // namespace
