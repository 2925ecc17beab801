#include "script/OrluHelperScene.h"

#include "script/ComponentTypes.h"
#include "script/OrluHelper.h"

#include "core/LogUtils.h"

#include "engine/core/Serialized.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

#include <set>
#include <stdexcept>
#include <typeindex>

namespace Client::Library {

namespace {
using engine::Component;
using engine::SceneObject;
using engine::Transform;
using engine::TypeInfo;
using engine::TypeRegistry;

bool absent(const engine::Object* o) { return !o || o->isDestroyed(); }

const TypeInfo* requireComponentType(const std::string& name, const char* routine) {
    const TypeInfo* info = ComponentTypes::byFullName(name);
    if (!info)
        throw std::invalid_argument(std::string("OrluHelper.") + routine + ": no component type named '" + name + "'");
    return info;
}

Component* getOrAdd(SceneObject& obj, const TypeInfo& type, const char* routine) {
    if (Component* c = ComponentTypes::first(obj, type)) return c;
    return ComponentTypes::add(obj, type, std::string("OrluHelper.") + routine);
}

SceneObject* findContain(const SceneObject& root, const std::string& name, bool contain) {
    for (Transform* ch : root.transform()->children()) {
        SceneObject* so = ch->sceneObject();
        if (!so) continue;
        const std::string& n = so->name();
        if (n == name || n == name + "(Clone)") return so;
        if (contain && n.find(name) != std::string::npos) return so;
        if (SceneObject* deeper = findContain(*so, name, false)) return deeper;
    }
    return nullptr;
}

void setLayerTree(Transform* t, int layer) {
    if (SceneObject* so = t->sceneObject()) so->setLayer(layer);
    for (Transform* ch : t->children()) setLayerTree(ch, layer);
}
} // namespace

void OrluHelperScene::RequireObject(const engine::Object* obj, const char* routine, const char* what) {
    if (absent(obj)) throw std::invalid_argument(std::string("OrluHelper.") + routine + ": " + what + " is null");
}

void OrluHelperScene::ThrowTransformKind(const char* routine, const std::string& typeName) {
    throw std::invalid_argument(std::string("OrluHelper.") + routine + ": a transform of type '" + typeName +
                                "' cannot be added; an object has exactly one transform");
}

SceneObject* OrluHelperScene::FindContain(SceneObject* root, const std::string& name, bool contain) {
    RequireObject(root, "FindContain", "root");
    return findContain(*root, name, contain);
}

SceneObject* OrluHelperScene::FindChildGameObject(SceneObject* _parent, const std::string& _childName) {
    RequireObject(_parent, "FindChildGameObject", "_parent");
    Transform* t = _parent->transform()->find(_childName);
    return t ? t->sceneObject() : nullptr;
}

SceneObject* OrluHelperScene::GetGameObjectAtPath(Transform* _target, const std::string& _childPath) {
    RequireObject(_target, "GetGameObjectAtPath", "_target");
    Transform* t = _target->find(_childPath);
    return t ? t->sceneObject() : nullptr;
}

Component* OrluHelperScene::GetComponentAtPath(Transform* _target, const std::string& _childPath,
                                               const std::string& _componentType) {
    RequireObject(_target, "GetComponentAtPath", "_target");
    Transform* t = _target->find(_childPath);
    if (!t || !t->sceneObject()) return nullptr;
    // The engine's query by class name, full or without its namespace:
    // nothing when no component's class has the name.
    return ComponentTypes::firstNamed(*t->sceneObject(), _componentType);
}

Component* OrluHelperScene::GetComponentAtPath(SceneObject* _target, const std::string& _childPath,
                                               const std::string& _componentType) {
    RequireObject(_target, "GetComponentAtPath", "_target");
    return GetComponentAtPath(_target->transform(), _childPath, _componentType);
}

std::vector<Component*> OrluHelperScene::GetComponentsInChildrenEx(SceneObject* _target,
                                                                   const std::string& _componentType) {
    RequireObject(_target, "GetComponentsInChildrenEx", "_target");
    const TypeInfo* type = requireComponentType(_componentType, "GetComponentsInChildrenEx");
    std::vector<Component*> out;
    for (Component* c : _target->getComponentsInChildren<Component>(true))
        if (ComponentTypes::isKind(*c, *type)) out.push_back(c);
    return out;
}

Component* OrluHelperScene::GetSkeletonGraphicInChildren(SceneObject* _target) {
    RequireObject(_target, "GetSkeletonGraphicInChildren", "_target");
    const TypeInfo* type = ComponentTypes::byFullName(SkeletonGraphicType);
    if (!type) return nullptr;
    for (Component* c : _target->getComponentsInChildren<Component>(true))
        if (!c->isDestroyed() && ComponentTypes::isKind(*c, *type)) return c;
    return nullptr;
}

SceneObject* OrluHelperScene::GetParentGameObject(SceneObject* _currentObject) {
    RequireObject(_currentObject, "GetParentGameObject", "_currentObject");
    Transform* p = _currentObject->transform()->parent();
    return p ? p->sceneObject() : _currentObject;
}

Component* OrluHelperScene::GetOrAddComponent(SceneObject* obj, const std::string& str) {
    RequireObject(obj, "GetOrAddComponent", "obj");
    return getOrAdd(*obj, *requireComponentType(str, "GetOrAddComponent"), "GetOrAddComponent");
}

Component* OrluHelperScene::GetOrAddComponentByName(SceneObject* _gameObject, const std::string& _typeName) {
    RequireObject(_gameObject, "GetOrAddComponentByName", "_gameObject");
    const TypeInfo* type = ComponentTypes::byFullName(_typeName);
    if (!type) {
        VESKUtility::LogUtils::LogError("Can't find type" + _typeName);
        return nullptr;
    }
    return getOrAdd(*_gameObject, *type, "GetOrAddComponentByName");
}

Component* OrluHelperScene::GetOrAddComponentByName(Transform* _transform, const std::string& _typeName) {
    RequireObject(_transform, "GetOrAddComponentByName", "_transform");
    return GetOrAddComponentByName(_transform->sceneObject(), _typeName);
}

SceneObject* OrluHelperScene::CreateNewUIGameObject(const std::string& name, Transform* parent) {
    RequireObject(parent, "CreateNewUIGameObject", "parent");
    SceneObject* go = SceneObject::create<engine::ui::RectTransform>(name);
    auto* rect = static_cast<engine::ui::RectTransform*>(go->transform());
    rect->setParent(parent, true);
    rect->setAsLastSibling();
    rect->setSizeDelta({0.0f, 0.0f});
    rect->setLocalScale({1.0f, 1.0f, 1.0f});
    return go;
}

SceneObject* OrluHelperScene::CreateGO(const std::string& name) {
    return SceneObject::create<engine::ui::RectTransform>(name);
}

SceneObject* OrluHelperScene::CreateDefaultGameObject(const std::string& _name, float x, float y, float z) {
    SceneObject* go = SceneObject::create(_name);
    go->transform()->setPosition({x, y, z});
    return go;
}

void OrluHelperScene::SetParent(SceneObject* obj, Transform* parent, bool worldPositionStays) {
    RequireObject(obj, "SetParent", "obj");
    obj->transform()->setParent(absent(parent) ? nullptr : parent, worldPositionStays);
}

void OrluHelperScene::DetachFromParent(Transform* trans, bool worldPosStays) {
    RequireObject(trans, "DetachFromParent", "trans");
    trans->setParent(nullptr, worldPosStays);
}

void OrluHelperScene::SetSelfActive(SceneObject* obj, bool active) {
    if (absent(obj) || obj->activeSelf() == active) return;
    obj->setActive(active);
}

void OrluHelperScene::SetUIVisible(SceneObject* go, bool isVisible) {
    RequireObject(go, "SetUIVisible", "go");
    go->transform()->setLocalScale(isVisible ? glm::vec3(1.0f) : glm::vec3(0.0f));
}

void OrluHelperScene::SetLayerById(SceneObject* obj, int layerId) {
    RequireObject(obj, "SetLayerById", "obj");
    setLayerTree(obj->transform(), layerId);
}

bool OrluHelperScene::IsNull(const engine::Object* obj) { return absent(obj); }

bool OrluHelperScene::GameObjectIsNull(const engine::Object* go) { return absent(go); }

} // namespace Client::Library
