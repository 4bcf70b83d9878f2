// The machine's own camera: the agent and part chosen with SCAM, looked up
// each time a command needs it.
#include "skiv/SKIVMachine.h"

void SKIVMachine::SetCamera(const AgentHandle& agent, int part) {
    myCameraAgent = agent;
    myCameraChosen = !myCameraAgent.IsNull();
    myCameraPart = part;
}

void SKIVMachine::ClearCamera() {
    if (!myCameraAgent.IsNull())
        myCameraAgent = AgentHandle();
    myCameraChosen = false;
    myCameraPart = 0;
}
