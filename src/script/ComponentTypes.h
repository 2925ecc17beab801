#pragma once
// Component classes by name or by C++ type, for the routines that scripts
// call with a type name or a class table: lookups in the type registry,
// "is this component of that class (or a registered base)", and making a
// component of a registered class. `where` names the routine in messages
// ("OrluHelper.GetOrAddComponent").
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <typeindex>

namespace Client::Library::ComponentTypes {

// The registered component class of that full name; null for any other name.
const engine::TypeInfo* byFullName(const std::string& name);
// The registered component class of that C++ type; null when it has none.
const engine::TypeInfo* byType(std::type_index type);
// The class of a full name, else the one class whose name without its
// namespace is `name` ("Image"); null when none; an error when several are.
const engine::TypeInfo* byFullOrShortName(const std::string& name, const std::string& where);

// True when c's class, or a base registered with it, is `want`.
bool isKind(const engine::Component& c, const engine::TypeInfo& want);
// The first live component of obj of that class; null when none.
engine::Component* first(const engine::SceneObject& obj, const engine::TypeInfo& want);
// The first live component of obj whose class, or a registered base, has the
// full name or the name without namespace `name`; null when none.
engine::Component* firstNamed(const engine::SceneObject& obj, const std::string& name);
// The first live component of obj whose C++ type is `type` or, for a
// registered class, of its kind; null when none.
engine::Component* firstOfType(const engine::SceneObject& obj, std::type_index type);

// Makes a component of a registered class and adds it to obj. An error for a
// transform class (an object has exactly one) and for a class without a
// parameterless constructor.
engine::Component* add(engine::SceneObject& obj, const engine::TypeInfo& type, const std::string& where);

} // namespace Client::Library::ComponentTypes
