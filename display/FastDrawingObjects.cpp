// The display engine's two lists of fast-drawing objects: shown (by plane)
// and hidden (in the order of hiding).
#include <algorithm>

#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"
#include "display/DisplayEngine.h"
#include "display/FastDrawingObject.h"

namespace {

// The reference lets SetMapImageFactory store through it and CreateMapImage read the same
// variable. It is null until a factory has been set.
MapImageFactory& RegisteredMapImageFactory() {
    static MapImageFactory factory = nullptr;
    return factory;
}

// Takes out the first match and keeps the order of the rest. The callers act on the result: an
// object that was not in the list is neither deleted nor moved to the other list.
bool Remove(std::vector<FastDrawingObject*>& list, FastDrawingObject* object) {
    const auto at = std::find(list.begin(), list.end(), object);
    if (at == list.end())
        return false;
    list.erase(at);
    return true;
}

}  // namespace

void FastDrawingObject::Delete() { theDisplayEngine().DeleteFastDrawingObject(this); }
void FastDrawingObject::Show() { theDisplayEngine().ShowFastDrawingObject(this); }
void FastDrawingObject::Hide() { theDisplayEngine().HideFastDrawingObject(this); }

void DisplayEngine::SetMapImageFactory(MapImageFactory factory) { RegisteredMapImageFactory() = factory; }

FastDrawingObject* DisplayEngine::CreateMapImage(int plane) {
    const MapImageFactory factory = RegisteredMapImageFactory();
    if (!m_running || !factory)
        return nullptr;
    FastDrawingObject* image = nullptr;
    try {
        image = factory(plane, m_fullScreen);
    } catch (const FastDrawingObject::FastDrawingObjectException&) {
        // The factory frees what it made before the exception left it.
        ErrorMessageHandler::Show("display_engine", displayEngineMapImageFailed, "DisplayEngine::CreateMapImage");
        return nullptr;
    }
    if (image)
        InsertFastDrawingObject(image);
    return image;
}

void DisplayEngine::InsertFastDrawingObject(FastDrawingObject* object) {
    // Before the first of equal or higher plane: the newest of a plane first.
    const auto at = std::find_if(m_shownObjects.begin(), m_shownObjects.end(),
                                 [object](const FastDrawingObject* o) { return o->GetPlane() >= object->GetPlane(); });
    // With planes 3, 5, 5, 9 listed, a new object of plane 5 goes in at index 1, ahead of both
    // older fives.
    m_shownObjects.insert(at, object);
}

void DisplayEngine::DeleteFastDrawingObject(FastDrawingObject* object) {
    if (Remove(m_shownObjects, object))
        delete object;
}

void DisplayEngine::HideFastDrawingObject(FastDrawingObject* object) {
    // Hiding an object that is already hidden finds nothing here, so it never gets into the hidden
    // list twice.
    if (Remove(m_shownObjects, object))
        m_hiddenObjects.push_back(object);
}

void DisplayEngine::ShowFastDrawingObject(FastDrawingObject* object) {
    if (!Remove(m_hiddenObjects, object))
        return;
    // The old place in the plane is not restored: an object shown again goes in front of the
    // others of its plane.
    InsertFastDrawingObject(object);
}

void DisplayEngine::DeleteAllFastDrawingObjects() {
    for (std::vector<FastDrawingObject*>* list : {&m_shownObjects, &m_hiddenObjects}) {
        std::vector<FastDrawingObject*> objects;
        // The member list is emptied before the first delete, so a destructor that reached back
        // into the engine could not change the vector being walked.
        objects.swap(*list);
        for (FastDrawingObject* object : objects) {
            object->NoOp();
            delete object;
        }
    }
}
