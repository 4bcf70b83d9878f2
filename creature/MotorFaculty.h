#pragma once
// Stand-in: lacks the motor faculty's update (attention, involuntary actions,
// decision scripts), its loci and its archive fields; it holds only the
// decision and the involuntary action that the life faculty clears.
#include "creature/Faculty.h"

class MotorFaculty : public Faculty {
public:
    static constexpr int kNone = -1;

    const char* GetClassName() const override;

    // The action script being carried out; -1 when none.
    int GetDecision() const { return m_decision; }
    void SetDecision(int decision) { m_decision = decision; }
    // The involuntary action 0-7 whose script runs; -1 when none.
    int GetInvoluntaryAction() const { return m_involuntaryAction; }
    void SetInvoluntaryAction(int action) { m_involuntaryAction = action; }
    // The category that won attention in the last update; -1 before any.
    int GetAttention() const { return m_attention; }
    // Forced choices replace the brain's while 0 or more; -1 releases them.
    int GetForcedAttention() const { return m_forcedAttention; }
    void SetForcedAttention(int category) { m_forcedAttention = category; }
    int GetForcedDecision() const { return m_forcedDecision; }
    void SetForcedDecision(int script) { m_forcedDecision = script; }

private:
    int m_attention = kNone;
    int m_forcedAttention = kNone;
    int m_forcedDecision = kNone;
    int m_decision = kNone;
    int m_involuntaryAction = kNone;
};
