/*
 * Gives the answers used when no world is registered, and holds the one link in use, which is
 * never null.
 */
#include "display/CameraMapLink.h"

namespace {

CameraMapLink g_noMap;
CameraMapLink* g_link = &g_noMap;

}  // namespace

// The false answers leave the output arguments untouched, so callers must set their own starting
// values.
bool CameraMapLink::GetMetaRoomIDAt(int, int, int&) { return false; }
int CameraMapLink::GetCurrentMetaRoom() { return -1; }
bool CameraMapLink::GetMetaRoomLocation(int, IntRect&) { return false; }
bool CameraMapLink::GetCurrentBackground(int, std::string&) { return false; }
bool CameraMapLink::GetMetaRoomCameraLocation(int, int&, int&) { return false; }
bool CameraMapLink::SetMetaRoom(int, int, int, int, bool) { return false; }
void CameraMapLink::DropCarriedAgent() {}
void CameraMapLink::UpdatePointerPosition() {}
void CameraMapLink::SetCameraTracking(Agent&, bool) {}

// Only the pointer is kept, so a registered link must outlive its use.
void SetCameraMapLink(CameraMapLink* link) { g_link = link ? link : &g_noMap; }

CameraMapLink& theCameraMapLink() { return *g_link; }
