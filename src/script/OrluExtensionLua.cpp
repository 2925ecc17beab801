// Offered to Lua: methods of the scene object (and of the transform).
#include "script/OrluExtension.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindOrluExtension) {
    using E = Client::Library::OrluExtension;
    using engine::SceneObject;
    using engine::Transform;
    lua.extension("DestroyAllChildren", [](SceneObject* p) { E::DestroyAllChildren(p); })
        .extension("DestroyAllChildren", [](Transform* t) { E::DestroyAllChildren(t); })
        .extension("ChangeAllChildrenLayer", &E::ChangeAllChildrenLayer)
        .extension("ChangeAllChildrenSorting",
                   [](SceneObject* p, const std::string& layer) { E::ChangeAllChildrenSorting(p, layer); })
        .extension("ChangeAllChildrenSorting", [](SceneObject* p, int order) { E::ChangeAllChildrenSorting(p, order); })
        .extension("ChangeAllChildrenSorting", [](SceneObject* p, const std::string& layer,
                                                  int order) { E::ChangeAllChildrenSorting(p, layer, order); })
        .extension("MoveToFarAwayPos", &E::MoveToFarAwayPos)
        .extension("MoveBackFromFarAwayPos", &E::MoveBackFromFarAwayPos);
}
} // namespace
