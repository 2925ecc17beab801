#include "core/IGameModule.h"

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

#include <typeinfo>

namespace Client::Library::Base {

std::string ClassNameOf(std::type_index type) {
    if (auto* info = engine::TypeRegistry::instance().find(type)) return info->fullName;
    // Unregistered: the C++ name with '.' between namespaces.
    std::string cpp = engine::demangle(type.name());
    std::string out;
    for (std::size_t i = 0; i < cpp.size(); ++i) {
        if (cpp[i] == ':' && i + 1 < cpp.size() && cpp[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += cpp[i];
        }
    }
    return out;
}

std::string ShortClassNameOf(std::type_index type) { return engine::TypeRegistry::shortName(ClassNameOf(type)); }

std::string ModuleClassName(const IGameModule& module) { return ClassNameOf(std::type_index(typeid(module))); }

std::string IGameModule::ModuleText() const { return ModuleClassName(*this); }

} // namespace Client::Library::Base
