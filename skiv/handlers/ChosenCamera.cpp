/*
 * Turns the machine's stored agent handle and part number into a camera pointer, keeping no copy
 * itself.
 */
#include "skiv/handlers/ChosenCamera.h"

#include "agents/CameraPart.h"
#include "display/RemoteCamera.h"
#include "skiv/SKIVMachine.h"

Camera* ChosenCamera(const SKIVMachine& vm) {
    if (vm.GetCameraAgent().IsNull())
        return nullptr;
    AgentHandle agent = vm.GetCameraAgent();
    return FindPartCamera(agent, vm.GetCameraPart());
}
