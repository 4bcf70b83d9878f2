#pragma once
// The camera a machine chose with SCAM: the camera part of its chosen
// agent, found again at each use; null (the main camera) when none is
// chosen or the agent or part is gone.
class Camera;
class SKIVMachine;

Camera* ChosenCamera(const SKIVMachine& vm);
