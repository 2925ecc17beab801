#pragma once
// Sending pointer events to objects: to the handlers on one object, or to the
// first object up the hierarchy that has a handler of the kind. An exception
// thrown by a handler is logged; the other handlers still run.
#include "engine/core/SceneObject.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui {

class EventDispatch {
public:
    // Runs the handlers of the kind on obj; true when it had any.
    static bool execute(SceneObject* obj, PointerEventData& e, PointerEventKind kind);
    // Runs them on the first object from obj upwards that has one; that object, or null.
    static SceneObject* executeHierarchy(SceneObject* obj, PointerEventData& e, PointerEventKind kind);
    // The first object from obj upwards with a handler of the kind.
    static SceneObject* getEventHandler(SceneObject* obj, PointerEventKind kind);
    static bool canHandle(const SceneObject* obj, PointerEventKind kind);
};

} // namespace engine::ui
