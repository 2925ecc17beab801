#include "script/ComponentTypes.h"

#include "engine/core/Serialized.h"
#include "engine/core/Transform.h"

#include <set>
#include <stdexcept>

namespace Client::Library::ComponentTypes {

using engine::Component;
using engine::SceneObject;
using engine::Transform;
using engine::TypeInfo;
using engine::TypeRegistry;

namespace {
bool isComponentClass(const TypeInfo& info) {
    return !info.isInterface && (info.type == typeid(Transform) || info.casts.count(typeid(Component)));
}

// Calls visit on the class of c and on every base registered with it, until
// visit answers true.
template <typename F>
bool anyClassOf(const Component& c, F&& visit) {
    std::vector<const TypeInfo*> stack{TypeRegistry::instance().find(std::type_index(typeid(c)))};
    std::set<std::type_index> seen;
    while (!stack.empty()) {
        const TypeInfo* t = stack.back();
        stack.pop_back();
        if (!t || !seen.insert(t->type).second) continue;
        if (visit(*t)) return true;
        for (const auto& [base, cast] : t->casts)
            if (base != t->type && base != typeid(Component)) stack.push_back(TypeRegistry::instance().find(base));
    }
    return false;
}

template <typename F>
Component* firstWhere(const SceneObject& obj, F&& wanted) {
    for (const auto& c : obj.components())
        if (!c->isDestroyed() && wanted(*c)) return c.get();
    return nullptr;
}
} // namespace

const TypeInfo* byFullName(const std::string& name) {
    const TypeInfo* info = TypeRegistry::instance().find(name);
    return info && isComponentClass(*info) ? info : nullptr;
}

const TypeInfo* byType(std::type_index type) {
    const TypeInfo* info = TypeRegistry::instance().find(type);
    return info && isComponentClass(*info) ? info : nullptr;
}

const TypeInfo* byFullOrShortName(const std::string& name, const std::string& where) {
    if (const TypeInfo* info = byFullName(name)) return info;
    const TypeInfo* found = nullptr;
    for (const std::string& full : TypeRegistry::instance().names()) {
        if (TypeRegistry::shortName(full) != name) continue;
        const TypeInfo* info = byFullName(full);
        if (!info) continue;
        if (found)
            throw std::invalid_argument(where + ": the component name '" + name + "' is ambiguous (" + found->fullName +
                                        ", " + info->fullName + "); give the full name");
        found = info;
    }
    return found;
}

bool isKind(const Component& c, const TypeInfo& want) {
    if (want.type == typeid(Transform)) return dynamic_cast<const Transform*>(&c) != nullptr;
    return anyClassOf(c, [&](const TypeInfo& t) { return t.type == want.type; });
}

Component* first(const SceneObject& obj, const TypeInfo& want) {
    return firstWhere(obj, [&](const Component& c) { return isKind(c, want); });
}

Component* firstNamed(const SceneObject& obj, const std::string& name) {
    return firstWhere(obj, [&](const Component& c) {
        return anyClassOf(c, [&](const TypeInfo& t) {
            return t.fullName == name || TypeRegistry::shortName(t.fullName) == name;
        });
    });
}

Component* firstOfType(const SceneObject& obj, std::type_index type) {
    if (const TypeInfo* info = byType(type)) return first(obj, *info);
    return firstWhere(obj, [&](const Component& c) { return std::type_index(typeid(c)) == type; });
}

Component* add(SceneObject& obj, const TypeInfo& type, const std::string& where) {
    const engine::SerializedType* serialized = engine::SerializedType::find(type.fullName);
    if (type.type == typeid(Transform) || (serialized && serialized->isTransform()))
        throw std::invalid_argument(where + ": a transform of type '" + type.fullName +
                                    "' cannot be added; an object has exactly one transform");
    std::shared_ptr<Component> made;
    if (type.factory)
        if (auto it = type.casts.find(typeid(Component)); it != type.casts.end())
            made = std::static_pointer_cast<Component>(it->second(type.factory()));
    if (!made) throw std::invalid_argument(where + ": a component of type '" + type.fullName + "' cannot be made");
    Component* raw = made.get();
    obj.addComponentShared(std::move(made), serialized ? serialized->cloner() : nullptr);
    return raw;
}

} // namespace Client::Library::ComponentTypes
