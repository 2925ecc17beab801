/*
 * Exposes StencilMask to Lua with showMaskGraphic as the one writable property; graphic,
 * maskEnabled and depth are worked out from the scene at each read.
 */
#include "engine/ui/mask/StencilMask.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIStencilMask) {
    using engine::ui::StencilMask;
    lua.bindClass<StencilMask>("Engine.UI.StencilMask")
        .base<engine::ui::UIBehaviour>()
        .property("showMaskGraphic", &StencilMask::showMaskGraphic, &StencilMask::setShowMaskGraphic)
        .property("graphic", &StencilMask::graphic)
        .property("maskEnabled", &StencilMask::maskEnabled)
        .property("depth", &StencilMask::depth);
}
} // namespace
