// The world's part of each tick: the agents, the message pump, the music
// choice, the world clock with the CA step and the sound managers; and the
// switching of the metaroom that the main camera shows.
#include <algorithm>
#include <cmath>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentMessage.h"
#include "common/AppHost.h"
#include "common/Clocks.h"
#include "display/MainCamera.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "world/World.h"

namespace {

// Choices left alone after a change of track, and after the near-death
// track starts.
constexpr int kHoldAfterChange = 2;
constexpr int kHoldNearDeath = 15;
// The test is strict: a lowest health of 9 is near death, 10 is not.
constexpr unsigned kNearDeathHealth = 10;
// The starting value for the lowest health lies above kNearDeathHealth, so it can't by itself
// bring on the near-death track.
constexpr unsigned kNoCreatureHealth = 255;
const char* const kNoMusic = "none";

Vector2D ViewCentre() {
    // The halves are whole numbers: edges 100 and 301 give 200.
    IntRect view;
    theMainCamera().GetViewArea(view);
    return Vector2D(static_cast<float>((view.left + view.right) / 2), static_cast<float>((view.top + view.bottom) / 2));
}

std::string CurrentTrackName() {
    const char* name = theMusicManager->GetCurrentTrackName();
    // A std::string can't be built from a null pointer, so no current track becomes an empty name
    // that compares unequal to any real one.
    return name ? name : "";
}

}  // namespace

// Agents and messages run even while the world is paused; the pause holds back the clock, the CA
// step and theSoundManager. The journal is written last, after this tick's agents and handlers
// have done their work.
void World::Update() {
    theAgentManager().UpdateAllAgents();
    DispatchMessages();
    if (theAppHost().GetTickCount() % kMusicPeriod == kMusicPhase)
        UpdateMusic(0);
    if (!m_paused) {
        ++m_worldTick;
        // The CA runs on even ticks only, half as often as the clock.
        if (m_worldTick % 2 == 0)
            m_map.UpdateCA();
        theSoundManager->Update();
    }
    // The clock returns to 0 as soon as it reaches kSkippedTick, so that value is never left
    // standing after an update.
    if (m_worldTick == kSkippedTick)
        m_worldTick = 0;
    if (theMusicManager && theMusicSoundManager->IsPresent()) {
        theMusicSoundManager->Update();
        theMusicManager->Update();
    }
    WriteBasementJournal();
}

void World::DispatchMessages() {
    AgentMessage message;
    // The limit ends the loop even when handlers keep posting new messages. Messages dropped below
    // count towards it too.
    for (int delivered = 0; delivered < kMostMessagesPerTick && GetNextMessage(message); ++delivered) {
        AgentHandle to = message.GetTo();
        if (!to.IsValid())
            continue;
        Agent& receiver = to.GetAgent();
        if (!receiver.running || receiver.toBeKilled)
            continue;
        const std::int64_t start = ReadPerformanceCounter();
        receiver.HandleMessage(message);
        // The handler may have garbaged its own receiver, so the time is added only if the agent
        // is still in use.
        if (!receiver.garbaged)
            receiver.profileTime += ReadPerformanceCounter() - start;
    }
}

void World::WriteMessage(const AgentHandle& from, const AgentHandle& to, int message, const SKIVVar& p1,
                         const SKIVVar& p2, int delay) {
    m_messageQueue.Add(from, to, message, p1, p2, delay);
}

void World::RemoveMessagesFor(const AgentHandle& agent) { m_messageQueue.RemoveMessagesFor(agent); }

bool World::GetNextMessage(AgentMessage& out) { return m_messageQueue.GetNextMessage(out); }

// The argument is ignored: the periodic call with 0 and the metaroom switch with 1 make the same
// choice.
void World::UpdateMusic(int) {
    if (theAppHost().GetUseMidiMusic())
        UpdateMidiMusic();
    else if (theMusicManager)
        UpdateGeneratedMusic();
}

void World::UpdateMidiMusic() {
    // Starting from "none" means that without a room at the view's centre the metaroom isn't asked
    // and nothing new is played. The metaroom is asked only when the room gave an empty name.
    std::string track = kNoMusic;
    const Vector2D centre = ViewCentre();
    int room = -1;
    if (m_map.GetRoomIDAt(centre, room))
        m_map.GetRoomMusic(room, track);
    int metaroom = -1;
    if (track.empty() && m_map.GetMetaRoomIDAt(centre, metaroom))
        m_map.GetMetaRoomMusic(metaroom, track);
    if (track != kNoMusic && !track.empty())
        theSoundManager->PlayMidiFile(track);
}

void World::UpdateGeneratedMusic() {
    unsigned count = 0;
    unsigned lowest = kNoCreatureHealth;
    float mood = 0.0f;
    float threat = 0.0f;
    GetCreatureMusicStatistics(count, lowest, mood, threat);

    std::string track;
    if (lowest < kNearDeathHealth && m_musicHoldCount == 0) {
        SKIVVar& nearDeath = GetGameVariable("engine_near_death_track_name");
        // Without a string in the variable, track stays empty and the hold stays 0, so the
        // ordinary choice below goes ahead.
        if (!nearDeath.IsStale() && nearDeath.GetType() == SKIVVar::typeString) {
            track = nearDeath.GetString();
            m_musicHoldCount = kHoldNearDeath;
        }
    }
    // A hold of 2 skips the ordinary choice in two calls, 2 to 1 and 1 to 0, and the third call
    // chooses again.
    if (m_musicHoldCount != 0) {
        --m_musicHoldCount;
    } else {
        int room = -1;
        // The selected creature's room comes first, but only while the creature is in view. An
        // empty track then falls back to the room at the view's centre, and after that to the
        // current metaroom.
        if (m_selectedCreature.IsCreature()) {
            const Vector2D& position = m_selectedCreature.GetAgent().position;
            const int x = static_cast<int>(std::lround(position.x));
            const int y = static_cast<int>(std::lround(position.y));
            if (theMainCamera().IsInView(x, y) && m_map.GetRoomIDAt(position, room))
                m_map.GetRoomMusic(room, track);
        }
        if (track.empty() && m_map.GetRoomIDAt(ViewCentre(), room))
            m_map.GetRoomMusic(room, track);
        if (track.empty())
            m_map.GetMetaRoomMusic(m_map.GetCurrentMetaRoom(), track);
    }
    // Asking again for the current track would renew the hold each time, so only a real change
    // counts.
    if (!track.empty() && track != CurrentTrackName()) {
        theMusicManager->RequestTrack(track);
        m_musicHoldCount = kHoldAfterChange;
    }
    // Mood and threat are passed on in every call, even while the choice of track is held.
    theMusicManager->SetMoodAndThreat(mood, threat);
}

void World::GetCreatureMusicStatistics(unsigned& count, unsigned& lowest, float& mood, float& threat) {
    theAgentManager().GetCreatureMusicStatistics(count, lowest, mood, threat);
}

void World::TriggerMusicTrack(const std::string& track, int latency) {
    // When the track is already current, the running hold is left as it is too.
    if (!theMusicManager || track == CurrentTrackName())
        return;
    // The hold counts down to 0: a negative latency holds nothing (counted
    // down it would never end, and would pass the int's lower end).
    m_musicHoldCount = std::max(latency, 0);
    theMusicManager->RequestTrack(track);
}

bool World::SetMetaRoom(int metaroom, int transition, int cameraX, int cameraY, bool centred) {
    IntRect view;
    theMainCamera().GetViewArea(view);
    // The view's corner is stored under the metaroom being left, so this must come before
    // SetCurrentMetaRoom. A later return without coordinates uses it.
    const int position[2] = {view.left, view.top};
    m_map.SetMetaRoomCameraLocation(m_map.GetCurrentMetaRoom(), position);
    m_map.SetCurrentMetaRoom(metaroom);
    int x = 0, y = 0, width = 0, height = 0;
    if (!m_map.GetMetaRoomLocation(metaroom, x, y, width, height))
        return false;
    std::string background;
    m_map.GetCurrentBackground(metaroom, background);
    if (!background.empty()) {
        // One negative coordinate is enough to have both replaced by the stored location.
        if ((cameraX < 0 || cameraY < 0) && !m_map.GetMetaRoomCameraLocation(metaroom, cameraX, cameraY))
            return false;
        // The right and bottom edges are inclusive: x 50 with width 100 gives 149.
        theMainCamera().ChangeMetaRoomWithTransition(background, IntRect(x, y, x + width - 1, y + height - 1), cameraX,
                                                     cameraY, transition, centred, -1, -1);
    }
    // The music is chosen at once rather than at the next kMusicPeriod tick.
    UpdateMusic(1);
    return true;
}

bool World::NextMetaRoom() {
    m_metaRoomCursor = m_map.GetCurrentMetaRoom() + 1;
    // Metaroom numbers are taken to run from 0 to the count less one: with 5 of them, 4 is
    // followed by 0.
    if (m_metaRoomCursor >= GetMetaRoomCount())
        m_metaRoomCursor = 0;
    return SetMetaRoom(m_metaRoomCursor, 0, -1, -1, false);
}

bool World::PreviousMetaRoom() {
    m_metaRoomCursor = m_map.GetCurrentMetaRoom() - 1;
    // Going back from 0 gives -1, which wraps to the last metaroom, 4 of 5. The camera coordinates
    // of -1 ask for the stored view.
    if (m_metaRoomCursor < 0)
        m_metaRoomCursor = GetMetaRoomCount() - 1;
    return SetMetaRoom(m_metaRoomCursor, 0, -1, -1, false);
}
