// The world's tick: the clock and its skipped value, pausing, the message
// pump delivering to scripts, and the music choice against a recording
// music manager.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "agents/AgentMessage.h"
#include "agents/AgentTestSupport.h"

using namespace world_test;

namespace {

constexpr int kFamily = 2, kGenus = 5, kSpecies = 100;

class WorldTick : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        agent = agent_test::RegisterKind(kFamily, kGenus, kSpecies);
        other = agent_test::RegisterKind(kFamily, kGenus, kSpecies);
    }
    void TearDown() override {
        agent = AgentHandle();
        other = AgentHandle();
        WorldFixture::TearDown();
    }
    void InstallEvent(int event, const std::string& source) { Install(kFamily, kGenus, kSpecies, event, source); }
    static int OV(AgentHandle& a, int index) { return a.GetAgent().objectVariables[index].GetInteger(); }
    void Send(AgentHandle& to, int message, int delay, const AgentHandle& from = AgentHandle()) {
        SKIVVar zero;
        world->WriteMessage(from, to, message, zero, zero, delay);
    }

    AgentHandle agent;
    AgentHandle other;
};

TEST_F(WorldTick, TheClockSkipsItsLargestValueAndTheCAStepsOnEvenTicks) {
    world->SetWorldTick(4294967294u);
    Map& map = world->GetMap();
    const int start = map.GetCurrentCAIndex();
    struct Step {
        std::uint32_t tick;
        int caSteps;
    } expected[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    for (const Step& s : expected) {
        world->Update();
        EXPECT_EQ(world->GetWorldTick(), s.tick);
        // Each step moves the map on to its next channel.
        EXPECT_EQ((map.GetCurrentCAIndex() - start + Map::kChannelCount) % Map::kChannelCount, s.caSteps) << s.tick;
    }
    EXPECT_EQ(effects.GetUpdateCount(), 5);
    EXPECT_EQ(musicSound.GetUpdateCount(), 5);
}

TEST_F(WorldTick, PausedWorldKeepsItsClockAndDelayedMessagesButAgentsAndMusicGoOn) {
    InstallEvent(10, "addv ov00 1");
    InstallEvent(11, "addv ov01 1");
    InstallEvent(9, "addv ov02 1");
    other.GetAgent().timerPeriod = 1;
    world->SetWorldTick(50);
    world->SetPaused(true);
    Send(agent, 11, 1);
    for (int i = 0; i < 5; ++i) {
        Send(agent, 10, 0);
        world->Update();
    }
    EXPECT_EQ(world->GetWorldTick(), 50u);
    EXPECT_EQ(OV(agent, 0), 5);
    EXPECT_EQ(OV(agent, 1), 0);
    EXPECT_GE(OV(other, 2), 2);  // the timer runs
    EXPECT_EQ(effects.GetUpdateCount(), 0);
    EXPECT_EQ(musicSound.GetUpdateCount(), 5);
    world->SetPaused(false);
    world->Update();  // the pump runs before the clock moves to 51
    EXPECT_EQ(OV(agent, 1), 0);
    world->Update();
    EXPECT_EQ(OV(agent, 1), 1);
}

TEST_F(WorldTick, PumpDropsMessagesToPausedDyingAndKilledReceivers) {
    InstallEvent(10, "addv ov00 1");
    agent.GetAgent().running = false;  // PAUS 1
    Send(agent, 10, 0);
    world->Update();
    agent.GetAgent().running = true;
    for (int i = 0; i < 3; ++i)
        world->Update();
    EXPECT_EQ(OV(agent, 0), 0);

    other.GetAgent().toBeKilled = true;
    Send(other, 10, 0);
    world->DispatchMessages();
    EXPECT_EQ(OV(other, 0), 0);

    // A delayed message from an agent killed before it falls due never
    // arrives; nor does one to a killed agent.
    AgentHandle sender = agent_test::RegisterKind(kFamily, kGenus, kSpecies);
    AgentHandle receiver = agent_test::RegisterKind(kFamily, kGenus, kSpecies);
    Send(agent, 10, 2, sender);
    Send(receiver, 10, 2, agent);
    theAgentManager().KillAgent(sender);
    theAgentManager().KillAgent(receiver);
    EXPECT_EQ(world->GetMessageQueue().GetDelayedCount(), 0u);
    for (int i = 0; i < 4; ++i)
        world->Update();
    EXPECT_EQ(OV(agent, 0), 0);
}

TEST_F(WorldTick, KilledAgentsMessagesAreSweptAndTheirObjectsFreed) {
    InstallEvent(10, "addv ov00 1");
    const int before = Agent::GetObjectCount();
    std::vector<AgentHandle> doomed;
    for (int i = 0; i < 48; ++i)
        doomed.push_back(agent_test::RegisterKind(kFamily, kGenus, kSpecies));
    for (int i = 0; i < 48; ++i) {
        Send(agent, 10, i % 2 ? 1000000 : 0, doomed[i]);
        Send(doomed[i], 10, 0, other);
    }
    Send(agent, 10, 0, other);
    Send(agent, 10, 3, other);
    for (AgentHandle& a : doomed)
        theAgentManager().KillAgent(a);
    doomed.clear();
    theAgentManager().UpdateAllAgents();  // the manager lets go of killed agents
    // Every sixteenth kill sweeps a queue this small, so the killed agents
    // are gone after the forty-eighth.
    EXPECT_EQ(Agent::GetObjectCount(), before);
    EXPECT_EQ(world->GetMessageQueue().GetImmediateCount(), 1u);
    EXPECT_EQ(world->GetMessageQueue().GetDelayedCount(), 1u);
    world->SetWorldTick(2000000);
    world->DispatchMessages();
    EXPECT_EQ(OV(agent, 0), 2);
}

TEST_F(WorldTick, MessagesStartTheScriptsTheirNumbersName) {
    struct Case {
        int message;
        int script;  // -1: nothing runs
    } cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 3}, {12, 12}, {4, -1}, {5, -1}, {13, -1}, {14, -1}, {200, 200}};
    for (const Case& c : cases) {
        if (c.script >= 0)
            InstallEvent(c.script, "setv ov00 " + std::to_string(c.script + 1000) + " setv ov01 _p1_");
    }
    for (const Case& c : cases) {
        agent.GetAgent().objectVariables[0].SetInteger(-1);
        SKIVVar p1;
        p1.SetInteger(c.message * 7);
        world->WriteMessage(AgentHandle(), agent, c.message, p1, SKIVVar(), 0);
        world->Update();
        world->Update();
        EXPECT_EQ(OV(agent, 0), c.script < 0 ? -1 : c.script + 1000) << c.message;
        if (c.script >= 0) {
            EXPECT_EQ(OV(agent, 1), c.message * 7) << c.message;
        }
    }
}

TEST_F(WorldTick, AMessagePostedByADeliveredScriptArrivesInTheSamePump) {
    InstallEvent(10, "mesg writ ownr 11");
    InstallEvent(11, "addv ov01 1");
    Send(agent, 10, 0);
    world->DispatchMessages();
    EXPECT_EQ(OV(agent, 1), 1);
}

// Two agents that answer each message at once with one to the other: each
// tick delivers its share and ends, and the exchange goes on in the next.
// The exchange itself ends after four ticks' share, so that a pump without
// a bound ends its first tick with all of it (and the test fails) instead
// of never ending it.
TEST_F(WorldTick, AgentsMessagingEachOtherAtOnceLeaveEachTickEnding) {
    InstallEvent(10, "inst addv ov00 1 addv game \"pp\" 1 doif game \"pp\" lt " +
                         std::to_string(4 * World::kMostMessagesPerTick) + " mesg writ ov01 10 endi");
    agent.GetAgent().objectVariables[1].SetAgent(other);
    other.GetAgent().objectVariables[1].SetAgent(agent);
    Send(agent, 10, 0);
    const std::uint32_t start = world->GetWorldTick();
    for (int tick = 1; tick <= 3; ++tick) {
        world->Update();
        EXPECT_EQ(world->GetWorldTick(), start + static_cast<std::uint32_t>(tick));
        EXPECT_EQ(OV(agent, 0) + OV(other, 0), tick * World::kMostMessagesPerTick);
        // The answer to the last one delivered waits for the next tick.
        EXPECT_EQ(world->GetMessageQueue().GetImmediateCount(), 1u);
    }
}

// What one tick leaves is delivered first in the next, in the order posted,
// ahead of what that tick posts; due delayed messages come after.
TEST_F(WorldTick, MessagesBeyondATicksShareAreCarriedInOrder) {
    InstallEvent(10, "inst setv ov00 _p1_ addv ov01 1");
    InstallEvent(11, "inst setv ov02 ov00 setv ov03 ov01");
    const int posted = World::kMostMessagesPerTick + 3;
    for (int i = 0; i < posted; ++i) {
        SKIVVar p1;
        p1.SetInteger(i);
        world->WriteMessage(AgentHandle(), agent, 10, p1, SKIVVar(), 0);
    }
    Send(agent, 11, 1);
    world->Update();
    EXPECT_EQ(OV(agent, 0), World::kMostMessagesPerTick - 1);
    std::vector<int> left;
    for (const AgentMessage* m : world->GetMessageQueue().GetImmediateMessages())
        left.push_back(m->GetP1().GetInteger());
    EXPECT_EQ(left, (std::vector<int>{posted - 3, posted - 2, posted - 1}));
    Send(agent, 10, 0);  // posted in the next tick, after the carried ones
    world->Update();
    EXPECT_EQ(OV(agent, 0), 0);
    EXPECT_EQ(OV(agent, 1), posted + 1);
    // The delayed message fell due and came after every immediate one.
    EXPECT_EQ(OV(agent, 2), 0);
    EXPECT_EQ(OV(agent, 3), posted + 1);
}

TEST_F(WorldTick, GeneratedMusicHoldsTwoChoicesAfterAChangeAndFourteenWhenNearDeathIsPlaying) {
    world->lowestHealth = 5;
    world->UpdateMusic(0);
    EXPECT_TRUE(music.requests.empty());  // no near-death track named
    world->GetGameVariable("engine_near_death_track_name").SetString("Dying");

    std::vector<int> holds;
    for (int choice = 0; choice < 5; ++choice) {
        world->UpdateMusic(0);
        holds.push_back(world->GetMusicHoldCount());
        music.Update();
    }
    // A change, two choices held, then the playing near-death track is
    // held for fourteen more.
    EXPECT_EQ(music.requests, std::vector<std::string>{"Dying"});
    EXPECT_EQ(holds, (std::vector<int>{2, 1, 0, 14, 13}));
    EXPECT_FLOAT_EQ(music.GetTargetMood(), 0.25f);
    EXPECT_FLOAT_EQ(music.GetTargetThreat(), 0.75f);
    EXPECT_EQ(music.moodCalls, 6);

    // Healthy creatures and an empty map: nothing more is asked for.
    world->lowestHealth = 200;
    for (int choice = 0; choice < 20; ++choice)
        world->UpdateMusic(0);
    EXPECT_EQ(music.requests.size(), 1u);
    EXPECT_EQ(world->GetMusicHoldCount(), 0);
}

TEST_F(WorldTick, AChangeOfTheMapsTrackHoldsTheNextTwoChoices) {
    Map& map = world->GetMap();
    const int metaRoom = map.GetCurrentMetaRoom();
    ASSERT_TRUE(map.SetMetaRoomMusic(metaRoom, "First"));
    world->UpdateMusic(0);
    music.Update();
    EXPECT_EQ(world->GetMusicHoldCount(), 2);
    ASSERT_TRUE(map.SetMetaRoomMusic(metaRoom, "Second"));
    std::vector<int> holds;
    std::vector<size_t> requested;
    for (int choice = 0; choice < 3; ++choice) {
        world->UpdateMusic(0);
        holds.push_back(world->GetMusicHoldCount());
        requested.push_back(music.requests.size());
        music.Update();
    }
    // Two choices pass without a look at the map; the third finds the new
    // track and holds again.
    EXPECT_EQ(holds, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(requested, (std::vector<size_t>{1, 1, 2}));
    EXPECT_EQ(music.requests, (std::vector<std::string>{"First", "Second"}));
    // The same track again is no change and holds nothing.
    for (int choice = 0; choice < 3; ++choice)
        world->UpdateMusic(0);
    EXPECT_EQ(world->GetMusicHoldCount(), 0);
    EXPECT_EQ(music.requests.size(), 2u);
}

TEST_F(WorldTick, ForcedTrackHoldsForItsLatencyUnlessAlreadyPlaying) {
    world->TriggerMusicTrack("Calm", 7);
    EXPECT_EQ(music.requests, std::vector<std::string>{"Calm"});
    EXPECT_EQ(world->GetMusicHoldCount(), 7);
    music.Update();
    world->UpdateMusic(0);
    EXPECT_EQ(world->GetMusicHoldCount(), 6);
    world->TriggerMusicTrack("Calm", 30);
    EXPECT_EQ(world->GetMusicHoldCount(), 6);
    EXPECT_EQ(music.requests.size(), 1u);
    theMusicManager = nullptr;
    world->TriggerMusicTrack("Other", 3);
    EXPECT_EQ(world->GetMusicHoldCount(), 6);
}

// A latency below 0 holds nothing: the count would otherwise run down from
// it past the int's lower end.
TEST_F(WorldTick, ANegativeForcedLatencyHoldsNothing) {
    const int lowest = std::numeric_limits<int>::min();
    for (const int latency : {-1, lowest}) {
        SCOPED_TRACE(latency);
        world->TriggerMusicTrack(latency == -1 ? "Calm" : "Other", latency);
        EXPECT_EQ(world->GetMusicHoldCount(), 0);
        music.Update();
        world->UpdateMusic(0);
        EXPECT_GE(world->GetMusicHoldCount(), 0);
    }
    EXPECT_EQ(music.requests, (std::vector<std::string>{"Calm", "Other"}));
}

TEST_F(WorldTick, MidiRouteOutsideEveryRoomPlaysNothingAndLeavesTheGeneratedMusicAlone) {
    host.useMidiMusic = true;
    world->lowestHealth = 1;
    world->GetGameVariable("engine_near_death_track_name").SetString("Dying");
    world->UpdateMusic(0);
    EXPECT_EQ(effects.GetLastMidiFile(), "");
    EXPECT_TRUE(music.requests.empty());
    EXPECT_EQ(music.moodCalls, 0);
}

TEST_F(WorldTick, MetaroomSwitchingOfAnEmptyMapFails) {
    world->GetMap().Reset();  // a new world has the default map
    EXPECT_FALSE(world->SetMetaRoom(0, 0, -1, -1, false));
    EXPECT_FALSE(world->NextMetaRoom());
    EXPECT_FALSE(world->PreviousMetaRoom());
}

}  // namespace
