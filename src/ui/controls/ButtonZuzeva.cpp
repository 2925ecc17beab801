#include "ui/controls/ButtonZuzeva.h"

#include "engine/core/Serialized.h"

namespace Client::UI {

void ButtonZuzeva::OnPointerUp(engine::ui::PointerEventData& e) {
    if (e.button != engine::ui::PointerButton::Left) return;
    if (PointerUp) {
        Client::Library::BoolAction up = PointerUp; // the callback may replace itself
        up(!e.dragging);
    }
}

} // namespace Client::UI

VESK_SERIALIZED_COMPONENT(Client::UI::ButtonZuzeva, "Client.UI.ButtonZuzeva") {
    fields.add("m_nameText", &Client::UI::ButtonZuzeva::m_nameText);
}
