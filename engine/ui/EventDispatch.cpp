#include "engine/ui/EventDispatch.h"

#include "engine/core/Log.h"

#include <exception>
#include <typeinfo>

namespace engine::ui {

namespace {
// Calls the handler of the kind when the component is one; false when not.
bool call(Component* c, PointerEventData& e, PointerEventKind kind, bool run) {
#define VESK_HANDLE(Kind, Type, Method)         \
    case PointerEventKind::Kind:                \
        if (auto* h = dynamic_cast<Type*>(c)) { \
            if (run) h->Method(e);              \
            return true;                        \
        }                                       \
        return false;
    switch (kind) {
        VESK_HANDLE(PointerEnter, PointerEnterHandler, handlePointerEnter)
        VESK_HANDLE(PointerExit, PointerExitHandler, handlePointerExit)
        VESK_HANDLE(PointerDown, PointerDownHandler, handlePointerDown)
        VESK_HANDLE(PointerUp, PointerUpHandler, handlePointerUp)
        VESK_HANDLE(PointerClick, PointerClickHandler, handlePointerClick)
        VESK_HANDLE(InitializePotentialDrag, InitializePotentialDragHandler, handleInitializePotentialDrag)
        VESK_HANDLE(BeginDrag, BeginDragHandler, handleBeginDrag)
        VESK_HANDLE(Drag, DragHandler, handleDrag)
        VESK_HANDLE(EndDrag, EndDragHandler, handleEndDrag)
        VESK_HANDLE(Drop, DropHandler, handleDrop)
        VESK_HANDLE(Scroll, ScrollHandler, handleScroll)
    }
#undef VESK_HANDLE
    return false;
}

bool receives(const Component* c) { return c && !c->isDestroyed() && c->isActiveAndEnabled(); }
} // namespace

bool EventDispatch::canHandle(const SceneObject* obj, PointerEventKind kind) {
    if (!obj || obj->isDestroyed()) return false;
    PointerEventData dummy;
    for (const auto& c : obj->components())
        if (receives(c.get()) && call(c.get(), dummy, kind, false)) return true;
    return false;
}

bool EventDispatch::execute(SceneObject* obj, PointerEventData& e, PointerEventKind kind) {
    if (!obj || obj->isDestroyed()) return false;
    auto comps = obj->components(); // handlers may add or remove components
    bool any = false;
    for (auto& c : comps) {
        if (!receives(c.get()) || !call(c.get(), e, kind, false)) continue;
        any = true;
        const auto& handler = *c;
        try {
            call(c.get(), e, kind, true);
        } catch (const std::exception& ex) {
            Log::exception(typeNameOf(typeid(ex)), ex.what(),
                           "  at " + typeNameOf(typeid(handler)) + " (event handler)");
        } catch (...) {
            Log::exception("unknown", "unknown exception", "  at " + typeNameOf(typeid(handler)) + " (event handler)");
        }
    }
    return any;
}

SceneObject* EventDispatch::getEventHandler(SceneObject* obj, PointerEventKind kind) {
    for (Transform* t = obj ? obj->transform() : nullptr; t; t = t->parent()) {
        SceneObject* so = t->sceneObject();
        if (canHandle(so, kind)) return so;
    }
    return nullptr;
}

SceneObject* EventDispatch::executeHierarchy(SceneObject* obj, PointerEventData& e, PointerEventKind kind) {
    SceneObject* target = getEventHandler(obj, kind);
    if (target) execute(target, e, kind);
    return target;
}

} // namespace engine::ui
