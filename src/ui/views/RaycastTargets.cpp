/*
 * Passes pointer events on to other objects under the pointer, sets an image's alpha threshold,
 * and registers the three components with their template fields.
 */
#include "ui/views/RaycastTargets.h"

#include "engine/core/Serialized.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

#include <vector>

namespace engine::ui {

void Penetrat4Raycast::PassEvent(PointerEventData& e, PointerEventKind kind) {
    if (!penetrat) return;
    EventSystem* es = EventSystem::current();
    if (!es) return;
    std::vector<RaycastResult> results;
    es->raycastAll(e, results);
    SceneObject* current = e.pointerCurrentRaycast.gameObject.get();
    for (const RaycastResult& r : results) {
        SceneObject* o = r.gameObject.get();
        // The skips keep the event from running again on its current target or on this object,
        // whose own handler would call PassEvent again without end.
        if (!o || o == current || o == sceneObject()) continue;
        EventDispatch::execute(o, e, kind);
    }
}

} // namespace engine::ui

void IrregularImageClick::start() {
    if (auto* image = getComponent<engine::ui::Image>()) image->setAlphaHitTestMinimumThreshold(AlphaThreshold);
}

VESK_SERIALIZED_COMPONENT(engine::ui::Empty4Raycast, "Engine.UI.Empty4Raycast", engine::ui::Graphic) {}
VESK_SERIALIZED_COMPONENT(engine::ui::Penetrat4Raycast, "Engine.UI.Penetrat4Raycast", engine::ui::Graphic) {
    fields.add("penetrat", &engine::ui::Penetrat4Raycast::penetrat);
}
VESK_SERIALIZED_COMPONENT(IrregularImageClick, "IrregularImageClick") {}
