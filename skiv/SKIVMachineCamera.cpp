// The machine's own camera: the agent and part chosen with SCAM, looked up
// each time a command needs it.
#include "agents/CameraPart.h"
#include "display/RemoteCamera.h"
#include "skiv/SKIVMachine.h"

Camera* SKIVMachine::GetCamera() const {
    if (myCameraAgent.IsNull())
        return nullptr;
    AgentHandle agent = myCameraAgent;
    return FindPartCamera(agent, myCameraPart);
}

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
