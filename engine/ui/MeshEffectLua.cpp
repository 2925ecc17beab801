#include "engine/ui/MeshEffect.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIMeshEffect) {
    using engine::ui::MeshEffect;
    lua.bindClass<MeshEffect>("Engine.UI.MeshEffect")
        .base<engine::ui::UIBehaviour>()
        .property("graphic", &MeshEffect::graphic)
        .method("ModifyMesh", [](MeshEffect& e, engine::ui::MeshBuilder& mesh) { e.modifyMesh(mesh); });
}
} // namespace
