#pragma once
// Scene-graph members of OrluHelper: lookups by name, path and component
// type name, get-or-add of components, bare and UI object creation,
// re-parenting, activity, visibility, layers and null tests.
//
// An object counts as absent when the pointer is null or the object has been
// destroyed. A required object argument that is absent throws
// std::invalid_argument and nothing changes (SetSelfActive alone does nothing
// instead). Component type names are the names of the type registry
// ("Engine.UI.Image", "Client.Library.EventTriggerListener"); a component
// matches a name when its class or one of its registered bases has it.
#include "engine/core/SceneObject.h"

#include <string>
#include <type_traits>
#include <vector>

namespace Client::Library {

class OrluHelperScene {
public:
    // Lookup.
    // Depth-first over the children of root in sibling order: an exact name,
    // then the name + "(Clone)", then (direct children only, with contain) a
    // name holding the text, then the child's own subtree by exact or clone name.
    static engine::SceneObject* FindContain(engine::SceneObject* root, const std::string& name, bool contain);
    static engine::SceneObject* FindChildGameObject(engine::SceneObject* _parent, const std::string& _childName);
    static engine::SceneObject* GetGameObjectAtPath(engine::Transform* _target, const std::string& _childPath);
    // The first component named _componentType on the object at the path; null when either is missing.
    static engine::Component* GetComponentAtPath(engine::Transform* _target, const std::string& _childPath,
                                                 const std::string& _componentType);
    static engine::Component* GetComponentAtPath(engine::SceneObject* _target, const std::string& _childPath,
                                                 const std::string& _componentType);
    // On _target and all its descendants, inactive ones included. An unknown type name throws.
    static std::vector<engine::Component*> GetComponentsInChildrenEx(engine::SceneObject* _target,
                                                                     const std::string& _componentType);
    // Type name of the skeletal runtime's UI graphic.
    static constexpr const char* SkeletonGraphicType = "Engine.Skeleton.SkeletonGraphic";
    // The first skeleton UI graphic on _target or its descendants, inactive ones
    // included; null when there is none or no such class is registered.
    static engine::Component* GetSkeletonGraphicInChildren(engine::SceneObject* _target);
    // The parent's scene object; the object itself at the top.
    static engine::SceneObject* GetParentGameObject(engine::SceneObject* _currentObject);

    // Components.
    template <typename T>
    static T* GetOrAddComponent(engine::SceneObject* obj);
    // An unknown type name throws.
    static engine::Component* GetOrAddComponent(engine::SceneObject* obj, const std::string& str);
    // An unknown type name logs "Can't find type<name>" and gives null.
    static engine::Component* GetOrAddComponentByName(engine::SceneObject* _gameObject, const std::string& _typeName);
    static engine::Component* GetOrAddComponentByName(engine::Transform* _transform, const std::string& _typeName);

    // Creation.
    // A rect-transform object as the last child of parent, world placement
    // kept, then size delta (0, 0) and local scale (1, 1, 1).
    static engine::SceneObject* CreateNewUIGameObject(const std::string& name, engine::Transform* parent);
    // A root object with a rect transform.
    static engine::SceneObject* CreateGO(const std::string& name);
    static engine::SceneObject* CreateDefaultGameObject(const std::string& _name, float x, float y, float z);

    // Hierarchy and state.
    static void SetParent(engine::SceneObject* obj, engine::Transform* parent, bool worldPositionStays);
    static void DetachFromParent(engine::Transform* trans, bool worldPosStays);
    static void SetSelfActive(engine::SceneObject* obj, bool active);
    // Unit or zero local scale; the active flag stays.
    static void SetUIVisible(engine::SceneObject* go, bool isVisible);
    // The object and every descendant, inactive ones included.
    static void SetLayerById(engine::SceneObject* obj, int layerId);
    static bool IsNull(const engine::Object* obj);
    static bool GameObjectIsNull(const engine::Object* go);

    // Throws std::invalid_argument("OrluHelper.<routine>: <what> is null") when obj is absent.
    static void RequireObject(const engine::Object* obj, const char* routine, const char* what);
    // Throws for a component kind that cannot be added (a transform kind).
    [[noreturn]] static void ThrowTransformKind(const char* routine, const std::string& typeName);
};

template <typename T>
T* OrluHelperScene::GetOrAddComponent(engine::SceneObject* obj) {
    static_assert(std::is_base_of_v<engine::Component, T>);
    RequireObject(obj, "GetOrAddComponent", "obj");
    if (T* c = obj->getComponent<T>()) return c;
    if constexpr (std::is_base_of_v<engine::Transform, T>)
        ThrowTransformKind("GetOrAddComponent", engine::typeNameOf(typeid(T)));
    else return obj->addComponent<T>();
}

} // namespace Client::Library
