/*
 * Makes the three raycast components known to Lua, with the forwarding switch and pointer methods
 * of the one that re-sends events.
 */
#include "ui/views/RaycastTargets.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindRaycastTargets) {
    using engine::ui::Empty4Raycast;
    using engine::ui::Penetrat4Raycast;
    lua.bindClass<Empty4Raycast>("Engine.UI.Empty4Raycast").base<engine::ui::Graphic>();
    // A script calling OnPointerDown gets the same enter and down forwarding as a real press, and
    // nothing while penetrat is false.
    lua.bindClass<Penetrat4Raycast>("Engine.UI.Penetrat4Raycast")
        .base<Empty4Raycast>()
        .field("penetrat", &Penetrat4Raycast::penetrat)
        .method("OnPointerClick", &Penetrat4Raycast::OnPointerClick)
        .method("OnPointerDown", &Penetrat4Raycast::OnPointerDown)
        .method("OnPointerEnter", &Penetrat4Raycast::OnPointerEnter)
        .method("OnPointerExit", &Penetrat4Raycast::OnPointerExit)
        .method("OnPointerUp", &Penetrat4Raycast::OnPointerUp);
    lua.bindClass<IrregularImageClick>("IrregularImageClick").base<engine::ui::UIBehaviour>();
}
} // namespace
