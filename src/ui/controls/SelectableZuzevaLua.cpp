/*
 * Exposes the press-scaling base to Lua, where scripts assign the five callbacks and read the
 * pointer state. Controls bound with this class as their base build on these members.
 */
#include "ui/controls/SelectableZuzeva.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindSelectableZuzeva) {
    using Client::UI::SelectableZuzeva;
    // IsPointerInside and IsPointerDown have no setter here, so only the handlers and ClearState
    // change them. The handlers are virtual, so a call from a script reaches a derived class's
    // override, and it passes the same button and interval checks as a real event.
    lua.bindClass<SelectableZuzeva>("Client.UI.SelectableZuzeva")
        .base<engine::ui::UIBehaviour>()
        .field("PointerClick", &SelectableZuzeva::PointerClick)
        .field("PointerDown", &SelectableZuzeva::PointerDown)
        .field("PointerUp", &SelectableZuzeva::PointerUp)
        .field("PointerEnter", &SelectableZuzeva::PointerEnter)
        .field("PointerExit", &SelectableZuzeva::PointerExit)
        .property("IsPointerInside", &SelectableZuzeva::IsPointerInside)
        .property("IsPointerDown", &SelectableZuzeva::IsPointerDown)
        .property("TargetGraphic", &SelectableZuzeva::TargetGraphic, &SelectableZuzeva::SetTargetGraphic)
        .property("Interactable", &SelectableZuzeva::Interactable, &SelectableZuzeva::SetInteractable)
        .method("IsInteractable", &SelectableZuzeva::IsInteractable)
        .method("IsActiveAndInteractable", &SelectableZuzeva::IsActiveAndInteractable)
        .method("OnPointerClick", &SelectableZuzeva::OnPointerClick)
        .method("OnPointerDown", &SelectableZuzeva::OnPointerDown)
        .method("OnPointerUp", &SelectableZuzeva::OnPointerUp)
        .method("OnPointerEnter", &SelectableZuzeva::OnPointerEnter)
        .method("OnPointerExit", &SelectableZuzeva::OnPointerExit);
}
} // namespace
