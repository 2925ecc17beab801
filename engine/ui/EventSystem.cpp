#include "engine/ui/EventSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/SortingLayer.h"

#include <algorithm>

namespace engine::ui {

namespace {
std::vector<EventSystem*>& systems() {
    static std::vector<EventSystem*> v;
    return v;
}
} // namespace

EventSystem* EventSystem::current() { return systems().empty() ? nullptr : systems().front(); }

void EventSystem::onEnable() { systems().push_back(this); }

void EventSystem::onDisable() {
    auto& v = systems();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

InputModule* EventSystem::currentInputModule() const {
    for (InputModule* m : sceneObject() ? sceneObject()->getComponents<InputModule>() : std::vector<InputModule*>{})
        if (m->isActiveAndEnabled()) return m;
    return nullptr;
}

void EventSystem::update() {
    if (current() != this) return;
    if (InputModule* m = currentInputModule()) m->process();
}

bool EventSystem::ranksBefore(const RaycastResult& a, const RaycastResult& b) {
    BaseRaycaster* ma = a.module.get();
    BaseRaycaster* mb = b.module.get();
    if (ma != mb && ma && mb) {
        const Camera* ca = ma->eventCamera();
        const Camera* cb = mb->eventCamera();
        if (ca && cb && ca->depth() != cb->depth()) return ca->depth() > cb->depth();
        if (ma->sortOrderPriority() != mb->sortOrderPriority()) return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority()) return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.sortingLayer != b.sortingLayer)
        return SortingLayer::layerValueFromID(a.sortingLayer) > SortingLayer::layerValueFromID(b.sortingLayer);
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.depth != b.depth && ma && mb && ma->rootRaycaster() == mb->rootRaycaster()) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

void EventSystem::raycastAll(PointerEventData& e, std::vector<RaycastResult>& results) const {
    results.clear();
    auto casters = BaseRaycaster::all(); // a raycast may enable or disable others
    for (BaseRaycaster* r : casters)
        if (r && r->isActiveAndEnabled()) r->raycast(e, results);
    std::stable_sort(results.begin(), results.end(), &EventSystem::ranksBefore);
}

std::vector<RaycastResult> EventSystem::raycastAll(PointerEventData& e) const {
    std::vector<RaycastResult> out;
    raycastAll(e, out);
    return out;
}

bool EventSystem::isPointerOverGameObject(int pointerId) const {
    InputModule* m = currentInputModule();
    return m && m->isPointerOverGameObject(pointerId);
}

} // namespace engine::ui

using engine::ui::EventSystem;

VESK_SERIALIZED_COMPONENT(engine::ui::EventSystem, "Engine.UI.EventSystem") {
    fields.add("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::setPixelDragThreshold);
}

// ---- offered to Lua ----
#include "engine/lua/Lua.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIEventSystem) {
    using namespace engine::ui;
    using engine::SceneObject;
    lua.enumeration<PointerButton>("Engine.UI.PointerButton",
                    {{"Left", PointerButton::Left}, {"Right", PointerButton::Right}, {"Middle", PointerButton::Middle}});
    lua.enumeration<PointerEventKind>("Engine.UI.EventTriggerType", {{"PointerEnter", PointerEventKind::PointerEnter},
                                                   {"PointerExit", PointerEventKind::PointerExit},
                                                   {"PointerDown", PointerEventKind::PointerDown},
                                                   {"PointerUp", PointerEventKind::PointerUp},
                                                   {"PointerClick", PointerEventKind::PointerClick},
                                                   {"InitializePotentialDrag", PointerEventKind::InitializePotentialDrag},
                                                   {"BeginDrag", PointerEventKind::BeginDrag},
                                                   {"Drag", PointerEventKind::Drag},
                                                   {"EndDrag", PointerEventKind::EndDrag},
                                                   {"Drop", PointerEventKind::Drop},
                                                   {"Scroll", PointerEventKind::Scroll}});
    lua.bindClass<RaycastResult>("Engine.UI.RaycastResult")
        .property("gameObject", [](const RaycastResult& r) { return r.object(); })
        .property("module", [](const RaycastResult& r) { return r.module.get(); })
        .field("distance", &RaycastResult::distance)
        .field("index", &RaycastResult::index)
        .field("depth", &RaycastResult::depth)
        .field("sortingLayer", &RaycastResult::sortingLayer)
        .field("sortingOrder", &RaycastResult::sortingOrder)
        .field("worldPosition", &RaycastResult::worldPosition)
        .field("worldNormal", &RaycastResult::worldNormal)
        .field("screenPosition", &RaycastResult::screenPosition)
        .property("isValid", &RaycastResult::isValid);
    lua.bindClass<BaseEventData>("Engine.UI.BaseEventData")
        .property("used", &BaseEventData::used)
        .method("Use", &BaseEventData::use);
    lua.bindClass<PointerEventData>("Engine.UI.PointerEventData")
        .base<BaseEventData>()
        .field("pointerId", &PointerEventData::pointerId)
        .field("button", &PointerEventData::button)
        .field("position", &PointerEventData::position)
        .field("delta", &PointerEventData::delta)
        .field("pressPosition", &PointerEventData::pressPosition)
        .field("scrollDelta", &PointerEventData::scrollDelta)
        .field("pointerCurrentRaycast", &PointerEventData::pointerCurrentRaycast)
        .field("pointerPressRaycast", &PointerEventData::pointerPressRaycast)
        .property("pointerEnter", [](const PointerEventData& e) { return e.pointerEnter.get(); })
        .property("pointerPress", &PointerEventData::pointerPress)
        .property("rawPointerPress", [](const PointerEventData& e) { return e.rawPointerPress.get(); })
        .property("pointerDrag", [](const PointerEventData& e) { return e.pointerDrag.get(); })
        .property("pressEventCamera", &PointerEventData::pressEventCamera)
        .property("enterEventCamera", &PointerEventData::enterEventCamera)
        .field("eligibleForClick", &PointerEventData::eligibleForClick)
        .field("dragging", &PointerEventData::dragging)
        .field("useDragThreshold", &PointerEventData::useDragThreshold)
        .field("clickCount", &PointerEventData::clickCount)
        .field("clickTime", &PointerEventData::clickTime)
        .method("IsPointerMoving", &PointerEventData::isPointerMoving)
        .method("IsScrolling", &PointerEventData::isScrolling);
    lua.bindClass<BaseRaycaster>("Engine.UI.BaseRaycaster")
        .base<UIBehaviour>()
        .property("eventCamera", &BaseRaycaster::eventCamera)
        .property("sortOrderPriority", &BaseRaycaster::sortOrderPriority)
        .property("renderOrderPriority", &BaseRaycaster::renderOrderPriority)
        .method("Raycast", [](BaseRaycaster& r, PointerEventData& e) {
            std::vector<RaycastResult> out;
            r.raycast(e, out);
            return out;
        });
    lua.bindClass<GraphicRaycaster>("Engine.UI.GraphicRaycaster")
        .base<BaseRaycaster>()
        .property("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics,
                  &GraphicRaycaster::setIgnoreReversedGraphics);
    lua.bindClass<EventSystem>("Engine.UI.EventSystem")
        .base<UIBehaviour>()
        .staticProperty("current", &EventSystem::current)
        .property("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::setPixelDragThreshold)
        .method("RaycastAll", [](const EventSystem& s, PointerEventData& e) { return s.raycastAll(e); })
        .method("IsPointerOverGameObject", [](const EventSystem& s) { return s.isPointerOverGameObject(-1); })
        .method("IsPointerOverGameObject", &EventSystem::isPointerOverGameObject);
    lua.bindClass<EventTrigger>("Engine.UI.EventTrigger").base<UIBehaviour>();
}
} // namespace
