/*
 * Exposes the outline effect and the key type of its shared materials to Lua.
 */
#include "ui/effects/OutlineEx.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindOutlineEx) {
    using Client::Library::OutlineEx;
    using Client::Library::OutlineExData;
    lua.bindClass<OutlineExData>("Client.Library.OutlineExData")
        .constructor<>()
        .field("OutlineColor", &OutlineExData::OutlineColor)
        .field("OutlineWidth", &OutlineExData::OutlineWidth)
        .field("IsGrey", &OutlineExData::IsGrey)
        .method("Equals", &OutlineExData::Equals)
        .method("GetHashCode", &OutlineExData::GetHashCode);
    // Writing OutlineWidth directly changes the mesh at its next rebuild, but the material only at
    // the next material selection. SetOutline and SetGrey run that selection at once, so they keep
    // the two in step.
    lua.bindClass<OutlineEx>("Client.Library.OutlineEx")
        .base<engine::ui::MeshEffect>()
        .field("OutlineColor", &OutlineEx::OutlineColor)
        .field("OutlineWidth", &OutlineEx::OutlineWidth)
        .field("EnableUpdate", &OutlineEx::EnableUpdate)
        .method("SetOutline", &OutlineEx::SetOutline)
        .method("SetGrey", &OutlineEx::SetGrey)
        .method("ModifyMesh", &OutlineEx::ModifyMesh);
}
} // namespace
