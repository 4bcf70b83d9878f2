#pragma once
// What cameras and the display commands ask of the world's map, the world
// and the pointer. The display cannot include the world, so the world
// registers its link at start; without one every point lies in no metaroom
// and nothing is followed there.
#include <string>

#include "common/IntRect.h"

class Agent;

class CameraMapLink {
public:
    virtual ~CameraMapLink() = default;

    // The metaroom containing the point; false when none does.
    virtual bool GetMetaRoomIDAt(int x, int y, int& id);
    // The world's current metaroom, -1 when there is none.
    virtual int GetCurrentMetaRoom();
    // The metaroom's rectangle: left, top, left + width, top + height.
    virtual bool GetMetaRoomLocation(int id, IntRect& location);
    virtual bool GetCurrentBackground(int id, std::string& name);
    virtual bool GetMetaRoomCameraLocation(int id, int& x, int& y);
    // The world makes the metaroom current and puts the main camera there.
    virtual bool SetMetaRoom(int id, int transition, int x, int y, bool centred);
    // The pointer lets go of what it carries / re-places itself.
    virtual void DropCarriedAgent();
    virtual void UpdatePointerPosition();
    // Marks a tracked creature's skeleton (or clears the mark).
    virtual void SetCameraTracking(Agent& agent, bool tracked);
};

// The link registered (null restores the one that knows no metaroom).
void SetCameraMapLink(CameraMapLink* link);
CameraMapLink& theCameraMapLink();
