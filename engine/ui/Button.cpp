#include "engine/ui/Button.h"

#include "engine/core/Serialized.h"

namespace engine::ui {

void Button::handlePointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    if (!isActive() || !isInteractable()) return;
    m_onClick->invoke();
}

} // namespace engine::ui

VESK_SERIALIZED_COMPONENT(engine::ui::Button, "Engine.UI.Button", engine::ui::Selectable) {}
