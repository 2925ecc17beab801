/*
 * Adds script callbacks around the scroll view's own steps, and ties the value-changed listener to
 * the component's life from awake to onDestroy.
 */
#include "ui/controls/ScrollRectZuzeva.h"

#include "engine/core/Serialized.h"

namespace Client::UI {

void ScrollRectZuzeva::awake() {
    // The listener holds a Ref and tests it on each call, rather than relying on a bare this.
    engine::Ref<ScrollRectZuzeva> self(this);
    m_listener = onValueChanged()->addListener([self](glm::vec2 offset) {
        if (ScrollRectZuzeva* s = self.get()) s->OnScValueChanged(offset);
    });
}

void ScrollRectZuzeva::onBeginDrag(engine::ui::PointerEventData& e) {
    ScrollView::onBeginDrag(e);
    if (DragAction) DragAction(&e);
}

void ScrollRectZuzeva::onDrag(engine::ui::PointerEventData& e) {
    ScrollView::onDrag(e);
    if (DragAction) DragAction(&e);
}

void ScrollRectZuzeva::onEndDrag(engine::ui::PointerEventData& e) {
    ScrollView::onEndDrag(e);
    if (DragEndAction) DragEndAction(&e);
}

void ScrollRectZuzeva::OnScValueChanged(glm::vec2) {
    // The null event lets a script tell a position change from a drag.
    if (DragAction) DragAction(nullptr);
}

void ScrollRectZuzeva::onDestroy() {
    // Zero means no listener is held; resetting it keeps a repeated call from removing it twice.
    if (m_listener) onValueChanged()->removeListener(m_listener);
    m_listener = 0;
    ScrollView::onDestroy();
}

} // namespace Client::UI

VESK_SERIALIZED_COMPONENT(Client::UI::ScrollRectZuzeva, "Client.UI.ScrollRectZuzeva", engine::ui::ScrollView) {}
