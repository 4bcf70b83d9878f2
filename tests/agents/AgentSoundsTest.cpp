// Agents' sounds: volume and pan from the view, sound effects and the
// controlled sound's states, speech through the voice, and what an agent
// does without a sound manager.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <utility>

#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"
#include "support/TempDir.h"
#include "support/VoiceCatalogue.h"
#include "support/WaveWriter.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "tests/agents/AgentTestSupport.h"
#include "world/World.h"
#include "support/InPlace.h"

namespace {

using agent_test::TestAgent;

// An agent whose visibility the test sets.
class ShownAgent : public TestAgent {
public:
    bool IsVisible(int) override { return shown; }
    bool shown = true;
};

TEST(AgentSoundPosition, FullInsideTheViewPannedByTheCentreFadingBeyondItsEdges) {
    const IntRect view(0, 0, 800, 600);
    struct Case {
        IntRect view;
        float x, y;
        int volume, pan;
    } cases[] = {
        {view, 400, 300, 0, 0},
        {view, 0, 300, 0, -2500},         // the left edge: half a width away
        {view, 1200, 300, -2500, 5000},   // half a width beyond the right edge
        {view, 1600, 300, -5000, 7500},   // 1.5 widths right of the centre
        {view, 2200, 300, -5000, 10000},  // the pan stops at the side
        {view, -1200, 300, -5000, -10000},
        {view, 400, 1200, -5000, 0},  // a height beyond the bottom edge
        {view, 400, 900, -2500, 0},
        {view, 1200, 900, -5000, 5000},  // both ways: the losses add, then the floor
        {view, 1000, 750, -1250 - 1250, 3750},
        {view, 400.5f, 300, 0, 0},   // a half rounds to the even neighbour
        {view, 401.5f, 300, 0, 12},  // 402: pan 12.5, even again
        {IntRect(-1000, -500, -200, 100), -600, -200, 0, 0},
        {IntRect(0, 0, 801, 600), 801, 300, -6, 2503},  // centre 400, half width round(400.5) = 400
        {IntRect(0, 0, 0, 600), 1000, 300, -5000, 0},   // no width
        {IntRect(0, 0, 800, 0), 400, 3000, -5000, 0},   // no height
        {view, 1e12f, -1e12f, -5000, 10000},
    };
    for (const Case& c : cases) {
        int volume = 1, pan = 1;
        Agent::VolumeAndPanInView(c.view, Vector2D(c.x, c.y), volume, pan);
        EXPECT_EQ(volume, c.volume) << c.x << ',' << c.y;
        EXPECT_EQ(pan, c.pan) << c.x << ',' << c.y;
    }
}

class AgentSounds : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Sounds play at full level wherever the agent stands: the tests
        // have no view to place it in.
        host.playAllSoundsAtMaximum = true;
        theDirectoryTable().SetDirectory(SOUNDS_DIR, sounds.dir());
        for (const char* name : {"loop", "once", "s10", "s17"})
            sounds.Write(std::string(name) + ".wav", ConstantWave(100, 5000));
        Manager().SetMaxCacheSize(2048);
        agent = new ShownAgent;
        handle = agent_test::Register(agent);
    }
    void TearDown() override {
        handle = AgentHandle();
        // The agents' sounds go before the manager they play on.
        theAgentManager().KillAllAgents();
        WorldTest::TearDown();
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    }
    static SoundManager& Manager() { return *theSoundManager; }
    static int Token(const char* name) { return static_cast<int>(SoundTokenFromName(name)); }

    TempDir sounds;
    OfflineAudioOutput output;
    ShownAgent* agent = nullptr;
    AgentHandle handle;

private:
    InPlace<std::unique_ptr<SoundManager>> m_manager{theSoundManager, std::make_unique<SoundManager>(output)};
};

TEST_F(AgentSounds, EffectsSoundOnlyWhileTheAgentIsShown) {
    agent->shown = false;
    agent->SoundEffect(Token("once"), 0);
    agent->SoundEffect(Token("once"), 3);
    EXPECT_EQ(Manager().GetActiveChannelCount(), 0);
    EXPECT_EQ(Manager().GetQueuedSoundCount(), 0);
    agent->shown = true;
    agent->SoundEffect(Token("once"), 0);
    agent->SoundEffect(Token("once"), 3);
    EXPECT_EQ(Manager().GetActiveChannelCount(), 1);
    EXPECT_EQ(Manager().GetQueuedSoundCount(), 1);
}

TEST_F(AgentSounds, ALoopingSoundOffScreenWaitsForTheAgentToComeIntoView) {
    agent->shown = false;
    agent->ControlledSound(Token("once"), false);  // neither played nor kept
    EXPECT_EQ(agent->controlledSound, 0);
    agent->ControlledSound(Token("loop"), true);
    EXPECT_EQ(agent->controlledSound, Token("loop"));
    EXPECT_EQ(agent->controlledSoundChannel, -1);
    agent->UpdateSound();
    EXPECT_EQ(Manager().GetActiveChannelCount(), 0);
    agent->shown = true;
    agent->UpdateSound();
    EXPECT_EQ(agent->controlledSoundChannel, 0);
    EXPECT_FALSE(Manager().FinishedControlledSound(0));
    // Off screen again: cut off, but still wanted.
    agent->shown = false;
    agent->UpdateSound();
    EXPECT_EQ(agent->controlledSoundChannel, -1);
    EXPECT_EQ(agent->controlledSound, Token("loop"));
    EXPECT_FALSE(Manager().IsChannelInUse(0));
}

TEST_F(AgentSounds, ASecondControlledSoundFadesTheFirstOnlyOnceItSounds) {
    agent->ControlledSound(Token("loop"), true);
    ASSERT_EQ(agent->controlledSoundChannel, 0);
    agent->ControlledSound(Token("nope"), false);  // cannot start: the first goes on
    EXPECT_EQ(agent->controlledSoundChannel, 0);
    EXPECT_EQ(agent->controlledSound, Token("loop"));
    agent->ControlledSound(Token("once"), false);
    EXPECT_EQ(agent->controlledSoundChannel, 1);
    EXPECT_EQ(agent->controlledSound, Token("once"));
    EXPECT_EQ(agent->controlledSoundLooping, 0);
    EXPECT_TRUE(Manager().IsChannelInUse(0));  // fading out
    for (int i = 0; i < 16; ++i)
        Manager().Update();
    EXPECT_FALSE(Manager().IsChannelInUse(0));
}

TEST_F(AgentSounds, AFinishedOrStoppedSoundIsForgotten) {
    agent->ControlledSound(Token("once"), false);
    ASSERT_EQ(agent->controlledSoundChannel, 0);
    output.Render(6000);
    agent->UpdateSound();
    EXPECT_EQ(agent->controlledSoundChannel, -1);
    EXPECT_EQ(agent->controlledSound, 0);
    EXPECT_FALSE(Manager().IsChannelInUse(0));

    agent->ControlledSound(Token("once"), false);
    agent->shown = false;
    agent->UpdateSound();  // off screen: a sound that does not loop is dropped
    EXPECT_EQ(agent->controlledSound, 0);

    agent->shown = true;
    agent->ControlledSound(Token("loop"), true);
    agent->StopControlledSound(true);
    EXPECT_EQ(agent->controlledSoundChannel, -1);
    EXPECT_EQ(agent->controlledSound, 0);
    EXPECT_FALSE(agent->controlledSoundLooping);
    EXPECT_EQ(Manager().GetActiveChannelCount(), 1);  // fading

    agent->ControlledSound(Token("loop"), true);
    const int channel = agent->controlledSoundChannel;
    agent->Kill();
    EXPECT_FALSE(Manager().IsChannelInUse(channel));
}

TEST_F(AgentSounds, TheUpdateBringsTheSoundUpToDateEveryFifthTick) {
    agent->ControlledSound(Token("loop"), true);
    ASSERT_EQ(agent->controlledSoundChannel, 0);
    agent->shown = false;
    for (int i = 0; i < 4; ++i)
        agent->Update();
    EXPECT_EQ(agent->controlledSoundChannel, 0);
    agent->Update();
    EXPECT_EQ(agent->controlledSoundChannel, -1);
}

TEST_F(AgentSounds, SpeechQueuesEachSyllableAtItsTime) {
    agent->Speak("hi");  // no voice: nothing
    EXPECT_EQ(Manager().GetActiveChannelCount(), 0);
    std::istringstream text(VoiceCatalogueText(VoiceSpec("v")));
    theCatalogue().ReadStream(text, "voice.catalogue");
    ASSERT_TRUE(agent->voice.LoadVoice("v"));
    agent->Speak("Hi!");  // s10 at once, s17 twelve ticks later
    EXPECT_EQ(Manager().GetActiveChannelCount(), 1);
    EXPECT_EQ(Manager().GetQueuedSoundCount(), 1);
    for (int i = 0; i < 12; ++i)
        Manager().Update();
    EXPECT_EQ(Manager().GetQueuedSoundCount(), 1);
    Manager().Update();
    EXPECT_EQ(Manager().GetQueuedSoundCount(), 0);
}

TEST_F(AgentSounds, WithoutASoundManagerNothingIsPlayedOrKept) {
    std::unique_ptr<SoundManager> present = std::exchange(theSoundManager, SoundManager::MakeAbsent());
    agent->shown = false;
    agent->ControlledSound(Token("loop"), true);
    agent->shown = true;
    agent->ControlledSound(Token("loop"), true);
    agent->SoundEffect(Token("once"), 0);
    agent->UpdateSound();
    EXPECT_EQ(agent->controlledSound, 0);
    EXPECT_EQ(agent->controlledSoundChannel, -1);
    theSoundManager = std::move(present);
    EXPECT_EQ(Manager().GetActiveChannelCount(), 0);
}

}  // namespace
