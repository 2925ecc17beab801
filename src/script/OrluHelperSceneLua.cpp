// Static functions of the OrluHelper table, and the extension routines as
// methods of their first argument (scene object, transform, any object).
#include "script/OrluHelper.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindOrluHelperScene) {
    using Client::Library::OrluHelper;
    using S = Client::Library::OrluHelperScene;
    using engine::Component;
    using engine::SceneObject;
    using engine::Transform;
    lua.bindClass<OrluHelper>("Client.Library.OrluHelper")
        .staticFunction("FindContain", &S::FindContain)
        .staticFunction("GetOrAddComponent",
                        [](SceneObject* obj, const std::string& str) { return S::GetOrAddComponent(obj, str); })
        .staticFunction("GetOrAddComponentByName",
                        [](SceneObject* go, const std::string& name) { return S::GetOrAddComponentByName(go, name); })
        .staticFunction("GetOrAddComponentByName",
                        [](Transform* t, const std::string& name) { return S::GetOrAddComponentByName(t, name); })
        .staticFunction("CreateNewUIGameObject", &S::CreateNewUIGameObject)
        .staticFunction("CreateGO", &S::CreateGO)
        .staticFunction("CreateDefaultGameObject", &S::CreateDefaultGameObject)
        .staticFunction("SetUIVisible", &S::SetUIVisible)
        .staticFunction("GameObjectIsNull", &S::GameObjectIsNull);
    lua.extension("FindChildGameObject", &S::FindChildGameObject)
        .extension("GetGameObjectAtPath", &S::GetGameObjectAtPath)
        .extension("GetComponentAtPath", [](Transform* t, const std::string& path,
                                            const std::string& type) { return S::GetComponentAtPath(t, path, type); })
        .extension("GetComponentAtPath", [](SceneObject* go, const std::string& path,
                                            const std::string& type) { return S::GetComponentAtPath(go, path, type); })
        .extension("GetComponentsInChildrenEx", &S::GetComponentsInChildrenEx)
        .extension("GetSkeletonGraphicInChildren", &S::GetSkeletonGraphicInChildren)
        .extension("GetParentGameObject", &S::GetParentGameObject)
        .extension("SetParent", &S::SetParent)
        .extension("DetachFromParent", &S::DetachFromParent)
        .extension("SetSelfActive", &S::SetSelfActive)
        .extension("SetLayerById", &S::SetLayerById)
        .extension("IsNull", &S::IsNull);
}
} // namespace
