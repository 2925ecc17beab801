/*
 * Moves one layer of a drag view through a cached reference to its rect transform.
 */
#include "ui/views/DragSlot.h"

#include "engine/core/Serialized.h"

namespace Client::Library {

engine::ui::RectTransform* DragSlot::rectTransform() {
    // The lookup repeats while the reference is empty, and a rect given through setRectTransform
    // takes precedence.
    if (!m_rect) m_rect = engine::Ref<engine::ui::RectTransform>(engine::ui::asRect(transform()));
    return m_rect.get();
}

void DragSlot::SetLocalPositon(const glm::vec2& position) {
    if (engine::ui::RectTransform* r = rectTransform()) r->setAnchoredPosition(position);
}

} // namespace Client::Library

VESK_SERIALIZED_COMPONENT(Client::Library::DragSlot, "Client.Library.DragSlot") {
    fields.add("velocityRate", &Client::Library::DragSlot::velocityRate);
}
