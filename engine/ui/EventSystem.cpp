#include "engine/ui/EventSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/render/SortingLayer.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/InputModule.h"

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
        if (ma->sortOrderPriority() != mb->sortOrderPriority())
            return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority())
            return ma->renderOrderPriority() > mb->renderOrderPriority();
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
