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

private:
    int m_decision = kNone;
    int m_involuntaryAction = kNone;
};
