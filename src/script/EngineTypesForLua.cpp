// The engine types that framework operations hand to scripts: objects,
// scene objects, components and transforms. Engine objects reach Lua by a
// weak handle: a destroyed one reads as nil.

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineTypes) {
    using engine::Component;
    using engine::Object;
    using engine::SceneObject;
    using engine::Transform;
    lua.bindClass<Object>("Engine.Object")
        .property("name", &Object::name, [](Object& o, const std::string& n) { o.setName(n); })
        .method("GetInstanceID", &Object::instanceId)
        .method("ToString", &Object::toString)
        .staticFunction("Destroy", [](Object* o) { engine::destroy(o); })
        .staticFunction("DontDestroyOnLoad", [](SceneObject* o) { engine::dontDestroyOnLoad(o); })
        .staticFunction("Instantiate", [](const SceneObject& original, Transform* parent) {
            return engine::instantiate(original, parent);
        })
        .staticFunction("Instantiate", [](const SceneObject& original) { return engine::instantiate(original); });
    lua.bindClass<SceneObject>("Engine.SceneObject")
        .base<Object>()
        .staticFunction("Create", [](const std::optional<std::string>& name) {
            return name ? SceneObject::create(*name) : SceneObject::create();
        })
        .staticFunction("Find", [](const std::string& name) { return engine::World::instance().find(name); })
        .property("transform", &SceneObject::transform)
        .property("activeSelf", &SceneObject::activeSelf)
        .property("activeInHierarchy", &SceneObject::activeInHierarchy)
        .method("SetActive", &SceneObject::setActive)
        .property("layer", &SceneObject::layer, &SceneObject::setLayer)
        .property("tag", &SceneObject::tag, [](SceneObject& o, const std::string& t) { o.setTag(t); })
        .method("CompareTag", &SceneObject::compareTag)
        .property("componentCount", [](const SceneObject& o) { return static_cast<int>(o.components().size()); })
        .method("GetComponentAt", [](const SceneObject& o, int index) -> Component* {
            const auto& all = o.components();
            return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(index)].get()
                                                                       : nullptr;
        });
    lua.bindClass<Component>("Engine.Component")
        .base<Object>()
        .property("sceneObject", &Component::sceneObject)
        .property("gameObject", &Component::sceneObject)
        .property("transform", &Component::transform)
        .property("enabled", &Component::enabled, &Component::setEnabled)
        .property("isActiveAndEnabled", &Component::isActiveAndEnabled);
    lua.bindClass<Transform>("Engine.Transform")
        .base<Component>()
        .property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .property("localScale", &Transform::localScale, &Transform::setLocalScale)
        .property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
        .property("position", &Transform::position, &Transform::setPosition)
        .property("rotation", &Transform::rotation, &Transform::setRotation)
        .property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
        .property("lossyScale", &Transform::lossyScale)
        .property("right", &Transform::right)
        .property("up", &Transform::up)
        .property("forward", &Transform::forward)
        .property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.setParent(p); })
        .method("SetParent", [](Transform& t, Transform* p) { t.setParent(p); })
        .method("SetParent", [](Transform& t, Transform* p, bool worldPositionStays) { t.setParent(p, worldPositionStays); })
        .property("root", [](Transform& t) { return t.root(); })
        .property("childCount", &Transform::childCount)
        .method("GetChild", &Transform::child)
        .method("Find", [](const Transform& t, const std::string& path) { return t.find(path); })
        .method("IsChildOf", &Transform::isChildOf)
        .method("TransformPoint", &Transform::transformPoint)
        .method("InverseTransformPoint", &Transform::inverseTransformPoint)
        .method("TransformDirection", &Transform::transformDirection)
        .method("InverseTransformDirection", &Transform::inverseTransformDirection)
        .method("Translate", [](Transform& t, const glm::vec3& d) { t.translate(d); })
        .method("Translate", [](Transform& t, const glm::vec3& d, bool worldSpace) { t.translate(d, worldSpace); })
        .method("Rotate", [](Transform& t, const glm::vec3& e) { t.rotate(e); })
        .method("Rotate", [](Transform& t, const glm::vec3& e, bool worldSpace) { t.rotate(e, worldSpace); });
}
} // namespace

