#pragma once
// Scene-graph family of Utils: re-parenting with four placement rules,
// layers over subtrees, pre-order searches and walks, activation with its
// own rule for children, freeing, get-or-add of components, the camera of a
// layer, a subtree outline, and static batching.
//
// Pre-order: a node, then the whole subtree of its first child, then that of
// the second, and so on. Absent = null or destroyed. The routines that do
// nothing for an absent argument say so; the others throw
// std::invalid_argument for one.
#include "engine/core/SceneObject.h"

#include <tsl/ordered_map.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {
class Camera;
}

namespace Client::Library {

class UtilsScene {
public:
    // Re-parenting: each form first re-parents keeping the world pose.
    // Then local position, rotation (and with _withScale, scale) := the
    // former world values. A null parent makes the node a root.
    static void MakeRelation(engine::Transform* _son, engine::Transform* _parent, bool _withScale = true);
    static void MakeParent(engine::SceneObject* son, engine::SceneObject* parent, bool withScale = true);
    // The parent's layer on _son's subtree, then the transform form (with
    // scale) or, without _useTrans, the unit placement.
    static void MakeRelation(engine::SceneObject* _son, engine::SceneObject* _parent, bool _useTrans = true);
    // Local position zero, rotation identity, scale one.
    static void MakeUnitRelation(engine::Transform* _son, engine::Transform* _parent);
    // The unit placement; then _son keeps its width and takes _parent's
    // height (size deltas). Both need rect transforms.
    static void MakeDirectRelation(engine::Transform* _son, engine::Transform* _parent);

    static void Zero(engine::Transform* trans);
    static void SetScale(engine::Transform* trans, float scaleX, float scaleY, float scaleZ);

    // go and every descendant, in pre-order; SetChildLayer leaves go itself.
    static void SetLayer(engine::SceneObject* go, int layer);
    static void SetChildLayer(engine::SceneObject* go, int layer);

    // The first node in pre-order whose name is accepted; null for an absent root.
    static engine::Transform* Find(engine::Transform* root, const std::string& childName);
    static engine::Transform* Find(engine::Transform* root, const std::function<bool(const std::string&)>& match);
    // True as soon as onTraverse accepts a node; false for an absent root.
    static bool Traverse(engine::Transform* root, const std::function<bool(engine::Transform*)>& onTraverse);
    // Every node in pre-order; nothing for an absent root.
    template <typename F>
    requires std::is_void_v<std::invoke_result_t<F&, engine::Transform*>>
    static void Traverse(engine::Transform* root, F&& onTraverse) {
        TraverseAll(root, std::function<void(engine::Transform*)>(std::forward<F>(onTraverse)));
    }
    static void TraverseAll(engine::Transform* root, const std::function<void(engine::Transform*)>& onTraverse);
    // The topmost ancestor (child itself without a parent); null for an absent child.
    static engine::Transform* FindRoot(engine::Transform* child);
    // The first T on go, then on each ancestor up to the top.
    template <typename T>
    static T* FindInParents(engine::SceneObject* go);
    // The active objects of kind T that the engine's find-objects-of-type query returns, in its order.
    template <typename T>
    static std::vector<T*> FindActive();
    // The first enabled camera whose culling mask has bit (layer mod 32).
    static engine::Camera* FindCameraForLayer(int layer);
    // Every node tagged "AniScene" mapped to its parent, in pre-order.
    static tsl::ordered_map<engine::Transform*, engine::Transform*> FindAllAniSceneOf(engine::Transform* root);
    // The outline of PrintTransform: a line per node in pre-order, two
    // spaces per level below root, each ending in a line feed.
    static std::string TransformOutline(engine::Transform* root);
    // Hands the outline to the debug log.
    static void PrintTransform(engine::Transform* root);

    // Activation rule: false clears gb's own flag only; true sets it and
    // enters every child whose own flag is off (children already on are
    // not entered).
    static void SetActive(engine::SceneObject* gb, bool active);
    static void SetActiveSelf(engine::SceneObject* gb, bool active);
    // The rule on the topmost ancestor of gb.
    static void SetActiveHierarchy(engine::SceneObject* gb, bool active);
    static void SetChildrenActive(engine::SceneObject* root, bool active);
    // Deactivates an active scene object first (SetActive), then destroys obj
    // at the end of the frame. Nothing for an absent object.
    static void Free(engine::Object* obj);
    // Free, then obj := null; an absent obj is left as it is.
    template <typename T>
    static void FreeAndNull(T*& obj);
    template <typename T>
    static void FreeAndNull(engine::Ref<T>& obj);

    template <typename T>
    static T* GetOrAddComponent(engine::SceneObject* gb);

    // Static batching of the renderers below scene.
    static void Combine(engine::SceneObject* scene);

    static void RequireObject(const engine::Object* obj, const char* routine, const char* what);
};

template <typename T>
T* UtilsScene::FindInParents(engine::SceneObject* go) {
    if (!go || go->isDestroyed()) return nullptr;
    for (engine::Transform* t = go->transform(); t; t = t->parent())
        if (engine::SceneObject* so = t->sceneObject())
            if (T* c = so->getComponent<T>()) return c;
    return nullptr;
}

template <typename T>
void UtilsScene::FreeAndNull(T*& obj) {
    if (!obj || obj->isDestroyed()) return;
    Free(obj);
    obj = nullptr;
}

template <typename T>
void UtilsScene::FreeAndNull(engine::Ref<T>& obj) {
    T* p = obj.get();
    if (!p) return;
    Free(p);
    obj = nullptr;
}

template <typename T>
T* UtilsScene::GetOrAddComponent(engine::SceneObject* gb) {
    static_assert(std::is_base_of_v<engine::Component, T> && !std::is_base_of_v<engine::Transform, T>,
                  "a component kind other than a transform");
    RequireObject(gb, "GetOrAddComponent", "gb");
    if (T* c = gb->getComponent<T>()) return c;
    return gb->addComponent<T>();
}

} // namespace Client::Library

#include "engine/core/World.h"

template <typename T>
std::vector<T*> Client::Library::UtilsScene::FindActive() {
    return engine::World::instance().findObjectsOfType<T>();
}
