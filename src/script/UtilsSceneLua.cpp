// Offered to Lua: functions of the Utils table.
// A Lua function given to Traverse is the predicate form: one that returns
// nothing visits every node.
#include "script/Utils.h"

#include "engine/render/Camera.h"
#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindUtilsScene) {
    using Client::Library::Utils;
    using S = Client::Library::UtilsScene;
    using engine::SceneObject;
    using engine::Transform;
    using OptBool = std::optional<bool>;
    lua.bindClass<Utils>("Client.Library.Utils")
        .staticFunction("MakeRelation",
                        [](Transform* son, Transform* parent, OptBool withScale) {
                            S::MakeRelation(son, parent, withScale.value_or(true));
                        })
        .staticFunction("MakeRelation", [](SceneObject* son, SceneObject* parent,
                                           OptBool useTrans) { S::MakeRelation(son, parent, useTrans.value_or(true)); })
        .staticFunction("MakeParent", [](SceneObject* son, SceneObject* parent,
                                         OptBool withScale) { S::MakeParent(son, parent, withScale.value_or(true)); })
        .staticFunction("MakeDirectRelation", &S::MakeDirectRelation)
        .staticFunction("Zero", &S::Zero)
        .staticFunction("SetScale", &S::SetScale)
        .staticFunction("SetLayer", &S::SetLayer)
        .staticFunction("SetChildLayer", &S::SetChildLayer)
        .staticFunction("Find", [](Transform* root, const std::string& name) { return S::Find(root, name); })
        .staticFunction("Find",
                        [](Transform* root, const std::function<bool(const std::string&)>& match) {
                            return S::Find(root, match);
                        })
        .staticFunction("Traverse",
                        [](Transform* root, const std::function<bool(Transform*)>& onTraverse) {
                            return S::Traverse(root, onTraverse);
                        })
        .staticFunction("FindRoot", &S::FindRoot)
        .staticFunction("FindCameraForLayer", &S::FindCameraForLayer)
        .staticFunction("PrintTransform", &S::PrintTransform)
        .staticFunction("SetActive", &S::SetActive)
        .staticFunction("SetActiveSelf", &S::SetActiveSelf)
        .staticFunction("SetActiveHierarchy", &S::SetActiveHierarchy)
        .staticFunction("SetChildrenActive", &S::SetChildrenActive)
        .staticFunction("Free", &S::Free)
        .staticFunction("Combine", &S::Combine);
}
} // namespace
