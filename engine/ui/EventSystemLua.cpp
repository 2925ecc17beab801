#include "engine/ui/EventSystem.h"

#include "engine/lua/Lua.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIEventSystem) {
    using namespace engine::ui;
    using engine::SceneObject;
    lua.enumeration<PointerButton>("Engine.UI.PointerButton", {{"Left", PointerButton::Left},
                                                               {"Right", PointerButton::Right},
                                                               {"Middle", PointerButton::Middle}});
    lua.enumeration<PointerEventKind>("Engine.UI.EventTriggerType",
                                      {{"PointerEnter", PointerEventKind::PointerEnter},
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
        .constructor<>()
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
