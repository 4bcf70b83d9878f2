// The machine's own camera: the agent and part chosen with SCAM, looked up
// each time a command needs it.
#include "skiv/SKIVMachine.h"

void SKIVMachine::SetCamera(const AgentHandle& agent, int part) {
    m_cameraAgent = agent;
    m_cameraChosen = !m_cameraAgent.IsNull();
    m_cameraPart = part;
}

void SKIVMachine::ClearCamera() {
    if (!m_cameraAgent.IsNull())
        m_cameraAgent = AgentHandle();
    m_cameraChosen = false;
    m_cameraPart = 0;
}
