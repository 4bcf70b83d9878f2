#pragma once
// Turns the brain's choices into behaviour. On each creature update the
// winner of "attn" (or a forced category) becomes the creature's IT agent,
// one of eight involuntary actions may fire when its biochemical level says
// so, and otherwise the winner of "decn" (or a forced decision) becomes an
// action script started on the creature's own machine: event 16 + script,
// or 32 + script when IT is a creature.
#include <array>
#include <cstdint>

#include "creature/Faculty.h"

class Creature;

class MotorFaculty : public Faculty {
public:
    static constexpr int kNone = -1;
    static constexpr int kInvoluntaryActionCount = 8;
    // The levels are creature loci of the sensorimotor tissue: receptor ids
    // 0-7 and emitter ids 14-21.
    static constexpr int kLocusTissue = 4;
    static constexpr int kFirstReceptorLocus = 0;
    static constexpr int kFirstEmitterLocus = 14;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void Update() override;
    float* GetLocusAddress(int type, int organ, int tissue, int id) override;

    // The agent category that won attention in the last update; -1 before.
    int GetAttention() const { return m_attention; }
    // The action script being carried out; -1 when none.
    int GetDecision() const { return m_decision; }
    void SetDecision(int decision) { m_decision = decision; }
    // The involuntary action 0-7 whose script runs; -1 when none.
    int GetInvoluntaryAction() const { return m_involuntaryAction; }
    void SetInvoluntaryAction(int action) { m_involuntaryAction = action; }
    // Used instead of the lobe winners while 0 or more; -1 gives the choice
    // back to the brain.
    int GetForcedAttention() const { return m_forcedAttention; }
    void SetForcedAttention(int category) { m_forcedAttention = category; }
    int GetForcedDecision() const { return m_forcedDecision; }
    void SetForcedDecision(int script) { m_forcedDecision = script; }

    // Involuntary action 0-7: its level and the updates it is held back for.
    float GetInvoluntaryLevel(int action) const { return m_actions[Index(action)].level; }
    std::uint8_t GetLatch(int action) const { return m_actions[Index(action)].latch; }
    void SetLatch(int action, std::uint8_t latch) { m_actions[Index(action)].latch = latch; }

    // The CA channel that leads to agents of the category; -1 for none, and
    // for no category at all.
    static int ChannelForCategory(int category);

private:
    struct InvoluntaryAction {
        float level = 0.0f;
        std::uint8_t latch = 0;
    };

    static std::size_t Index(int action) { return static_cast<std::size_t>(action & (kInvoluntaryActionCount - 1)); }
    // Steps of the update; each answers whether the update goes on.
    void UpdateAttention(Creature& creature, bool& itChanged);
    bool TryInvoluntaryAction(Creature& creature);
    void UpdateDecision(Creature& creature, bool itChanged);
    // The decision's script on the creature, 32 + s before 16 + s for a
    // creature IT; false when none started.
    bool StartDecisionScript(Creature& creature, int script);
    static void Stop(Creature& creature);

    int m_attention = kNone;
    int m_decision = kNone;
    int m_involuntaryAction = kNone;
    int m_forcedAttention = kNone;
    int m_forcedDecision = kNone;
    std::array<InvoluntaryAction, kInvoluntaryActionCount> m_actions{};
};
