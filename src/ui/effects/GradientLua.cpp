/*
 * Exposes the two-colour gradient to Lua.
 */
#include "ui/effects/Gradient.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindGradient) {
    using UI::Extension::Gradient;
    // The colour fields hold 8-bit colours, while SetColor takes float colours, converts them and
    // also marks the mesh dirty.
    lua.bindClass<Gradient>("UI.Extension.Gradient")
        .base<engine::ui::MeshEffect>()
        .field("topColor", &Gradient::topColor)
        .field("bottomColor", &Gradient::bottomColor)
        .method("SetColor", &Gradient::SetColor)
        .method("ModifyMesh", &Gradient::ModifyMesh);
}
} // namespace
