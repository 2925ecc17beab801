/*
 * Exposes the three-colour gradient and its outline settings to Lua.
 */
#include "ui/effects/Gradient3.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindGradient3) {
    using UI::Extension::Gradient3;
    // The outline members are bound here because the declared base is MeshEffect, not
    // OutlineMaterialEffect. After writing OutlineWidth directly, Reactive brings it to the
    // material; SetOutline and SetGrey do that themselves. Multiply darkens slightly even at full
    // value: 255 * 255 >> 8 is 254.
    lua.bindClass<Gradient3>("UI.Extension.Gradient3")
        .base<engine::ui::MeshEffect>()
        .staticFunction("Multiply", &Gradient3::Multiply)
        .field("colorTop", &Gradient3::colorTop)
        .field("colorCenter", &Gradient3::colorCenter)
        .field("colorBottom", &Gradient3::colorBottom)
        .field("MultiplyTextColor", &Gradient3::MultiplyTextColor)
        .field("Split", &Gradient3::Split)
        .field("SplitValue", &Gradient3::SplitValue)
        .field("colorCenterEx", &Gradient3::colorCenterEx)
        .field("OutlineColor", &Gradient3::OutlineColor)
        .field("OutlineWidth", &Gradient3::OutlineWidth)
        .field("EnableUpdate", &Gradient3::EnableUpdate)
        .method("SetOutline", &Gradient3::SetOutline)
        .method("SetGrey", &Gradient3::SetGrey)
        .method("Reactive", &Gradient3::Reactive)
        .method("ModifyMesh", &Gradient3::ModifyMesh);
}
} // namespace
