#include "resources/ResourcesUIManager.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ResourcesUIManager;
using Client::Library::UIBase;

VESK_LUA_BINDINGS(bindResourcesUIManager) {
    lua.bindClass<UIBase>("Client.Library.UIBase").base<engine::Component>().property("m_uiName", [](const UIBase& u) {
        return u.m_uiName;
    });
    using M = ResourcesUIManager;
    lua.bindClass<M>("Client.Library.ResourcesUIManager")
        .staticProperty("instance", [] { return M::instance(); })
        .constant("__PATH_PREFABS", std::string(M::PATH_PREFABS))
        .constant("__PREFAB_CANVAS", std::string(M::PREFAB_CANVAS))
        .constant("__PATH_CANVAS", std::string(M::PATH_CANVAS))
        .method("LoadDefaultCanvas", &M::LoadDefaultCanvas)
        .method("GetDefaultCanvas", &M::GetDefaultCanvas)
        .method("DestroyDefaultCanvas", &M::DestroyDefaultCanvas)
        // The values of a script's array reach the panel as Lua values.
        .method("ShowUI",
                [](M& m, const std::string& name, const std::optional<std::vector<engine::lua::LuaRef>>& objects) {
                    Client::Library::ObjectArrayPtr args;
                    if (objects) {
                        args = std::make_shared<Client::Library::ObjectArray>();
                        for (const auto& v : *objects) args->emplace_back(v);
                    }
                    return m.ShowUI(name, args);
                })
        .method("CloseUI", &M::CloseUI)
        .method("IsUIExist", &M::IsUIExist);
}
} // namespace
