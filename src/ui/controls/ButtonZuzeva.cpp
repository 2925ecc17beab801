/*
 * Registers the button for serialization, adding the caption reference to its selectable base.
 */
#include "ui/controls/ButtonZuzeva.h"

#include "engine/core/Serialized.h"

VESK_SERIALIZED_COMPONENT(Client::UI::ButtonZuzeva, "Client.UI.ButtonZuzeva", Client::UI::SelectableZuzeva) {
    fields.add("m_nameText", &Client::UI::ButtonZuzeva::m_nameText);
}
