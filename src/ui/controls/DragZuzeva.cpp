/*
 * Runs a slot's drag from begin to end, using the ghost's active flag as the state that the later
 * steps test. OnBeginDrag shows the ghost, OnDrag moves it and looks for a slot beneath it, and
 * OnEndDrag hides it. SetDraggedPosition does the placing for both begin and drag.
 */
#include "ui/controls/DragZuzeva.h"

#include "script/UtilsScene.h"

#include "engine/core/Serialized.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectGeometry.h"

#include <memory>
#include <vector>

namespace Client::UI {

using engine::ui::PointerEventData;
using engine::ui::RectGeometry;

namespace {
DragZuzeva* slotUnder(engine::SceneObject* obj) { return Client::Library::UtilsScene::FindInParents<DragZuzeva>(obj); }
} // namespace

bool DragZuzeva::ghostActive() const {
    engine::SceneObject* g = m_dragObject.get();
    return g && g->activeSelf();
}

void DragZuzeva::OnBeginDrag(PointerEventData& e) {
    if (!getComponentInParent<engine::ui::Canvas>()) return;
    engine::SceneObject* ghost = m_dragObject.get();
    // Returning here leaves the ghost as it was; if it is hidden, the drag and end-drag steps do
    // nothing either.
    if (!ghost || !isMove) return;
    ghost->setActive(true);
    ghost->transform()->setAsLastSibling();
    // Starting at the slot also gives the ghost the slot's z, which SetDraggedPosition then keeps.
    ghost->transform()->setPosition(transform()->position());
    // The slot's own rect is the first plane, used until the pointer is over an object with a rect
    // transform.
    m_dragTransform = engine::Ref<engine::ui::RectTransform>(engine::ui::asRect(transform()));
    // The ghost must not hide the slots under it from the drag's raycasts.
    if (!ghost->getComponent<engine::ui::CanvasGroup>())
        ghost->addComponent<engine::ui::CanvasGroup>()->setBlocksRaycasts(false);
    SetDraggedPosition(e);
    if (DragStart) DragStart();
}

void DragZuzeva::SetDraggedPosition(PointerEventData& e) {
    engine::SceneObject* ghost = m_dragObject.get();
    if (!ghost) return;
    if (engine::SceneObject* over = e.pointerEnter.get())
        if (auto* r = engine::ui::asRect(over->transform()))
            m_dragTransform = engine::Ref<engine::ui::RectTransform>(r);
    engine::ui::RectTransform* plane = m_dragTransform.get();
    if (!plane) return;
    // With no point on the plane, the ghost stays where it was.
    auto world = RectGeometry::screenPointToWorldPointInRectangle(*plane, e.position, e.pressEventCamera());
    if (!world) return;
    engine::Transform* g = ghost->transform();
    // Only x and y follow the pointer: a ghost at z 5 and a plane point (120, 40, 0) give (120,
    // 40, 5).
    g->setPosition({world->x, world->y, g->position().z});
    g->setRotation(plane->rotation());
}

void DragZuzeva::OnDrag(PointerEventData& e) {
    if (!ghostActive()) return;
    SetDraggedPosition(e);
    engine::ui::EventSystem* es = e.eventSystem() ? e.eventSystem() : engine::ui::EventSystem::current();
    if (!es) return;
    auto probe = std::make_shared<PointerEventData>(es);
    // The raycast starts from the ghost's screen position, not the pointer's, so the result
    // matches what the ghost covers.
    probe->position = RectGeometry::worldToScreenPoint(e.pressEventCamera(), m_dragObject->transform()->position());
    std::vector<engine::ui::RaycastResult> hits;
    es->raycastAll(*probe, hits);
    if (hits.empty()) return;
    // Hits without a slot are passed over. If the first hit has none and the second leads to the
    // slot with index 3, Draging gets 3 and later hits are not looked at.
    for (const auto& hit : hits)
        if (DragZuzeva* slot = slotUnder(hit.object())) {
            // Stored before the callback, so lastId() already gives this slot inside Draging.
            m_id = slot->index;
            if (Draging) Draging(m_id, slot->siteIndex);
            return;
        }
    m_id = 0;
}

void DragZuzeva::OnEndDrag(PointerEventData*) {
    // Ends a drag once: after focus loss has hidden the ghost, a later end-drag event stops here
    // and DragEnd is not called again.
    if (!ghostActive()) return;
    m_dragObject->setActive(false);
    m_id = 0;
    if (DragEnd) DragEnd();
}

void DragZuzeva::OnDrop(PointerEventData& e) {
    // Unlike enter and exit, a drop is reported whether or not the ghost is active.
    if (DragZuzeva* slot = slotUnder(e.pointerEnter.get()))
        if (Drop) Drop(slot->index, slot->siteIndex);
}

void DragZuzeva::OnPointerEnter(PointerEventData& e) {
    if (!e.pointerDrag || !ghostActive()) return;
    // The slot reported is the one found from the event's pointerEnter object, which need not be
    // this one.
    if (DragZuzeva* slot = slotUnder(e.pointerEnter.get()))
        if (PointerEnter) PointerEnter(slot->index, slot->siteIndex);
}

void DragZuzeva::OnPointerExit(PointerEventData& e) {
    if (!e.pointerDrag || !ghostActive()) return;
    if (slotUnder(e.pointerEnter.get()))
        if (PointerExit) PointerExit();
}

void DragZuzeva::OnApplicationFocus(bool focus) {
    if (!focus) OnEndDrag(nullptr);
}

void DragZuzeva::onEnable() {
    // The listener captures this, so onDisable has to stop it.
    m_focus.listen([this](bool focus) { OnApplicationFocus(focus); });
}

void DragZuzeva::onDisable() { m_focus.stop(); }

} // namespace Client::UI

VESK_SERIALIZED_COMPONENT(Client::UI::DragZuzeva, "Client.UI.DragZuzeva") {
    using D = Client::UI::DragZuzeva;
    fields.add("index", &D::index)
        .add("siteIndex", &D::siteIndex)
        .add("isMove", &D::isMove)
        .add("m_dragObject", &D::m_dragObject);
}
