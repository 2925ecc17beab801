// The engine types that framework operations hand to scripts: objects,
// scene objects, components and transforms. Engine objects reach Lua by a
// weak handle: a destroyed one reads as nil.

#include "script/ComponentTypes.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/lua/Lua.h"

#include <stdexcept>

namespace {
using engine::lua::LuaRef;
namespace ComponentTypes = Client::Library::ComponentTypes;

// The registered component class a script names by class table or by name.
const engine::TypeInfo& classOf(const LuaRef& type, const std::string& where) {
    const engine::TypeInfo* info = nullptr;
    if (auto name = type.type() == LUA_TSTRING ? type.toText() : std::nullopt) {
        info = ComponentTypes::byFullOrShortName(*name, where);
        if (!info) throw std::invalid_argument(where + ": no component class named '" + *name + "'");
    } else if (auto t = type.boundClassType()) {
        info = ComponentTypes::byType(*t);
        if (!info)
            throw std::invalid_argument(where + ": " + type.toString() + " is no component class that can be made");
    } else {
        throw std::invalid_argument(where + ": a class table or a class name expected, got " + type.typeName());
    }
    return *info;
}

engine::Component* componentOf(const engine::SceneObject& o, const LuaRef& type) {
    if (type.type() == LUA_TSTRING) return ComponentTypes::firstNamed(o, *type.toText());
    if (auto t = type.boundClassType()) return ComponentTypes::firstOfType(o, *t);
    throw std::invalid_argument("SceneObject.GetComponent: a class table or a class name expected, got " +
                                std::string(type.typeName()));
}

VESK_LUA_BINDINGS(bindEngineTypes) {
    using engine::Component;
    using engine::Object;
    using engine::ObjectTemplate;
    using engine::SceneObject;
    using engine::Transform;
    lua.bindClass<Object>("Engine.Object")
        .property("name", &Object::name, [](Object& o, const std::string& n) { o.setName(n); })
        .method("GetInstanceID", &Object::instanceId)
        .method("ToString", &Object::toString)
        .staticFunction("Destroy", [](Object* o) { engine::destroy(o); })
        .staticFunction("DontDestroyOnLoad", [](SceneObject* o) { engine::dontDestroyOnLoad(o); })
        // A copy under a parent keeps its local values unless asked to keep
        // its world ones (instantiateInWorldSpace).
        .staticFunction("Instantiate", [](const SceneObject& original) { return engine::instantiate(original); })
        .staticFunction("Instantiate", [](const SceneObject& original,
                                          Transform* parent) { return engine::instantiate(original, parent, false); })
        .staticFunction("Instantiate",
                        [](const SceneObject& original, Transform* parent, bool instantiateInWorldSpace) {
                            return engine::instantiate(original, parent, instantiateInWorldSpace);
                        })
        .staticFunction("Instantiate", [](const ObjectTemplate& original) { return original.instantiate(); })
        .staticFunction("Instantiate",
                        [](const ObjectTemplate& original, Transform* parent) { return original.instantiate(parent); });
    lua.bindClass<SceneObject>("Engine.SceneObject")
        .base<Object>()
        .staticFunction("Create",
                        [](const std::optional<std::string>& name) {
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
        .method("GetComponentAt",
                [](const SceneObject& o, int index) -> Component* {
                    const auto& all = o.components();
                    return index >= 0 && index < static_cast<int>(all.size())
                               ? all[static_cast<std::size_t>(index)].get()
                               : nullptr;
                })
        // By class table (go:GetComponent(Engine.UI.Image)) or by class name,
        // full or without its namespace ("Image").
        .method("GetComponent", [](const SceneObject& o, const LuaRef& type) { return componentOf(o, type); })
        .method("AddComponent", [](SceneObject& o, const LuaRef& type) {
            return ComponentTypes::add(o, classOf(type, "SceneObject.AddComponent"), "SceneObject.AddComponent");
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
        .method("SetParent",
                [](Transform& t, Transform* p, bool worldPositionStays) { t.setParent(p, worldPositionStays); })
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
