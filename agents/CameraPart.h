#pragma once
// A part that shows the view of a remote camera under its overlay image.
#include "agentvalues/AgentHandle.h"
#include "agents/CompoundPart.h"

class EntityImageWithEmbeddedCamera;
class RemoteCamera;

class CameraPart : public CompoundPart {
public:
    CameraPart();
    // The camera is no wider or taller than its view.
    CameraPart(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
               int relativePlane, int viewWidth, int viewHeight, int cameraWidth, int cameraHeight);
    ~CameraPart() override;

    const char* GetClassName() const override { return "CameraPart"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void SetBasePosition(const Vector2D& ownerPosition) override;
    void ChangeBasePlane(int basePlane) override;

    RemoteCamera* GetCamera() const;

private:
    EntityImageWithEmbeddedCamera* cameraImage = nullptr;
};

// The camera of a camera part, found through its agent: null when the agent
// is gone or not compound, or the part is missing or shows no camera.
RemoteCamera* FindPartCamera(AgentHandle& agent, int part);
