// The sound and voice commands as scripts use them: the target check, the
// file test and the token of SNDE, SNDQ, SNDC and SNDL, STPC, FADE and VOLM,
// and VOIS, VOIC and SEZZ.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <utility>

#include "AgentTestSupport.h"
#include "common/Catalogue.h"
#include "world/World.h"
#include "platform/OfflineAudioOutput.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"
#include "support/VoiceCatalogue.h"
#include "support/WaveWriter.h"
#include "support/InPlace.h"

using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

// Shown, and keeps the sound effects asked of it.
class ListeningAgent : public agent_test::TestAgent {
public:
    bool IsVisible(int) override { return true; }
};

// A sound manager that keeps the last effect asked for.
class RecordingManager : public SoundManager {
public:
    using SoundManager::SoundManager;
    // The request is noted before the base class acts on it, so it counts whatever the base
    // returns. The call still goes through, which keeps channels and volume working as in the
    // plain manager.
    int PlaySoundEffect(std::uint32_t id, int delay, int volume, int pan) override {
        lastId = id;
        lastDelay = delay;
        ++effects;
        return SoundManager::PlaySoundEffect(id, delay, volume, pan);
    }
    std::uint32_t lastId = 0;
    // No test expects -1, so a recorded delay of 0 can be told from no request at all.
    int lastDelay = -1;
    int effects = 0;
};

// Runs each script with one registered agent as its owner, against a recording manager that stands
// in for the global one. Scripts share no machine: what one leaves for the next lives in the agent
// or in the globals.
class SoundCommands : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        theDirectoryTable().SetDirectory(SOUNDS_DIR, temp.Dir("Sounds"));
        // No long.wav is written, so the "longer" row can only check the id asked for. s10 and s17
        // are the two syllables that SEZZ picks for "Hi!".
        for (const char* name : {"beep", "tw", "longer", "s10", "s17"})
            temp.Write(std::string("Sounds/") + name + ".wav", ConstantWave(100, 2000));
        agent = agent_test::Register(new ListeningAgent);
        theSoundManager->SetMaxCacheSize(2048);
        // Full level wherever the agent stands: the tests have no view.
        host.playAllSoundsAtMaximum = true;
    }
    // The catalogue is global and the voice test adds entries to it. Clearing it and reading the
    // demo directory again keeps those voices from later tests.
    void TearDown() override {
        WorldTest::TearDown();
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    }
    RunResult Run(const std::string& source) {
        ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << source << ": " << run.CompileError();
        // A script that did not compile is never started; the caller gets a default result beside
        // the failure already reported.
        if (!run.Compiled())
            return RunResult();
        run.Start(agent);
        return run.Update(-1);
    }
    // The unchecked cast holds only while the fixture's manager is installed, so this must not be
    // called while a test has swapped in the absent one.
    RecordingManager& Manager() { return static_cast<RecordingManager&>(*theSoundManager); }

    // Must stay declared before m_manager: the manager is built on this output, and members are
    // destroyed in reverse order, so the output outlives it.
    OfflineAudioOutput output;
    AgentHandle agent;

private:
    InPlace<std::unique_ptr<SoundManager>> m_manager{theSoundManager, std::make_unique<RecordingManager>(output)};
};

// The "nosnd" row names a file that does not exist and still expects the target error, so the
// target check also precedes the file test. The last row reads VOIS as a value instead of using it
// as a command.
TEST_F(SoundCommands, TheTargetIsCheckedBeforeTheOperands) {
    for (const char* source : {"targ null snde \"nosnd\"", "targ null sndq \"beep\" 1", "targ null sndc \"beep\"",
                               "targ null sndl \"beep\"", "targ null stpc", "targ null fade", "targ null vois \"v\"",
                               "targ null voic 1 1 1", "targ null sezz \"hi\"", "targ null outs vois"}) {
        const RunResult result = Run(source);
        EXPECT_TRUE(result.invalidAgent) << source;
        EXPECT_EQ(result.error, SkivText(7)) << source;
    }
}

TEST_F(SoundCommands, AMissingSoundFileIsARunErrorNamingIt) {
    for (const char* command : {"snde", "sndc", "sndl"}) {
        const RunResult result = Run(std::string(command) + " \"nosnd\"");
        EXPECT_TRUE(result.failed) << command;
        EXPECT_NE(result.error.find("nosnd.wav"), std::string::npos) << command << ": " << result.error;
    }
    EXPECT_NE(Run("sndq \"gone\" 3").error.find("gone.wav"), std::string::npos);
    // The delay is fetched before the file is looked for.
    const RunResult badDelay = Run("sets va00 \"x\" sndq \"gone\" va00");
    // A string stands where SNDQ wants a number. The run fails without naming gone.wav, which
    // shows that the delay was fetched first.
    EXPECT_TRUE(badDelay.failed);
    EXPECT_EQ(badDelay.error.find("gone.wav"), std::string::npos) << badDelay.error;
    // Every command above failed before it reached the manager.
    EXPECT_EQ(Manager().effects, 0);
}

TEST_F(SoundCommands, TheTokenIsTheNamesFirstFourBytes) {
    struct Case {
        const char* source;
        const char* token;
        int delay;
    } cases[] = {
        {"snde \"beep\"", "beep", 0},
        {"snde \"tw\"", "tw", 0},        // the two high bytes are 0
        {"snde \"longer\"", "long", 0},  // the file of all six is tested, the sound of four played
        {"sndq \"beep\" 7", "beep", 7},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(Run(c.source).failed) << c.source;
        EXPECT_EQ(Manager().lastId, SoundTokenFromName(c.token)) << c.source;
        EXPECT_EQ(Manager().lastDelay, c.delay) << c.source;
    }
    // Pins the byte order to a literal, since the rows compare against the same function: 't'
    // (0x74) is the lowest byte and 'w' (0x77) the next.
    EXPECT_EQ(SoundTokenFromName("tw"), 0x7774u);
}

// STPC frees the channel at once and resets the agent's channel to -1. FADE only makes the agent
// let go of the sound, and the channel stays in use while the level falls.
TEST_F(SoundCommands, ControlledSoundsStartAndStop) {
    Agent& target = agent.GetAgent();
    ASSERT_FALSE(Run("sndl \"beep\"").failed);
    EXPECT_EQ(target.controlledSoundChannel, 0);
    EXPECT_TRUE(target.controlledSoundLooping);
    ASSERT_FALSE(Run("stpc").failed);
    EXPECT_EQ(target.controlledSoundChannel, -1);
    EXPECT_FALSE(Manager().IsChannelInUse(0));
    ASSERT_FALSE(Run("sndc \"beep\"").failed);
    EXPECT_FALSE(target.controlledSoundLooping);
    ASSERT_FALSE(Run("fade").failed);
    EXPECT_EQ(target.controlledSound, 0);
    EXPECT_TRUE(Manager().IsChannelInUse(0));  // fading out
}

TEST_F(SoundCommands, VolmSetsTheMasterTarget) {
    ASSERT_FALSE(Run("volm -1200").failed);
    EXPECT_EQ(Manager().GetTargetVolume(), -1200);
    // The recording manager is kept alive here and must go back before Manager() is called again,
    // because its target volume is compared afterwards.
    std::unique_ptr<SoundManager> present = std::exchange(theSoundManager, SoundManager::MakeAbsent());
    EXPECT_FALSE(Run("volm -300").failed);  // without sound: nothing
    theSoundManager = std::move(present);
    EXPECT_EQ(Manager().GetTargetVolume(), -1200);
}

TEST_F(SoundCommands, VoicesAreLoadedNamedAndSpoken) {
    std::istringstream voices(VoiceCatalogueText(VoiceSpec("Quib Male Adult")) +
                              VoiceCatalogueText(VoiceSpec("DefaultVoice")));
    theCatalogue().ReadStream(voices, "voices.catalogue");
    struct Case {
        const char* source;
        const char* output;
    } cases[] = {
        {"outs vois", ""},
        {"vois \"nothing\" outs vois", ""},
        {"voic 2 2 5 outs vois", "Quib Male Adult"},
        {"voic 0 1 5 outs vois", "DefaultVoice"},
        {"vois \"nothing\" outs vois", "DefaultVoice"},  // a failed load keeps the voice
        {"vois \"Quib Male Adult\" outs vois", "Quib Male Adult"},
    };
    // The rows run in order on one agent and build on each other: the second prints nothing
    // because no voice is loaded yet, while the fifth repeats its script and prints the voice the
    // fourth left.
    for (const Case& c : cases) {
        const RunResult result = Run(c.source);
        EXPECT_FALSE(result.failed) << c.source << ": " << result.error;
        EXPECT_EQ(result.output, c.output) << c.source;
    }
    ASSERT_FALSE(Run("sezz \"Hi!\"").failed);
    // The text becomes ".hi.", which gives s10 at delay 0 and s17 at 12, the delay of the first
    // syllable. That makes two requests, the last of them for s17.
    EXPECT_EQ(Manager().effects, 2);
    EXPECT_EQ(Manager().lastId, SoundTokenFromName("s17"));
    EXPECT_EQ(Manager().lastDelay, 12);
}

}  // namespace
