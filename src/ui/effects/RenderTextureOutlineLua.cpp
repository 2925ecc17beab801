/*
 * Exposes the outline component and its material key to Lua scripts.
 */
#include "ui/effects/RenderTextureOutline.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindRenderTextureOutline) {
    lua.bindClass<RenderTextureOutlineData>("RenderTextureOutlineData")
        .constructor<>()
        .field("OutlineColor", &RenderTextureOutlineData::OutlineColor)
        .field("OutlineWidth", &RenderTextureOutlineData::OutlineWidth)
        .method("Equals", &RenderTextureOutlineData::Equals)
        .method("GetHashCode", &RenderTextureOutlineData::GetHashCode);
    // The fields are bound directly, so assigning one from a script neither changes the material
    // nor marks the mesh dirty; the script has to call Reactive afterwards. Material and cache are
    // not exposed.
    lua.bindClass<RenderTextureOutline>("RenderTextureOutline")
        .base<engine::ui::MeshEffect>()
        .field("OutlineColor", &RenderTextureOutline::OutlineColor)
        .field("OutlineWidth", &RenderTextureOutline::OutlineWidth)
        .field("EnableUpdate", &RenderTextureOutline::EnableUpdate)
        .method("Reactive", &RenderTextureOutline::Reactive)
        .method("ModifyMesh", &RenderTextureOutline::ModifyMesh);
}
} // namespace
