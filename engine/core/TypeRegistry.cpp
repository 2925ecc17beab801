#include "engine/core/TypeRegistry.h"

namespace engine {

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::add(TypeInfo info) {
    m_byType[info.type] = info.fullName;
    auto name = info.fullName;
    auto existing = m_byName.find(name);
    if (existing != m_byName.end()) {
        // Keep what an earlier registration of the same class added.
        for (auto& [k, v] : existing->second.staticMethods) info.staticMethods.emplace(k, v);
        for (auto& [k, v] : existing->second.casts) info.casts.emplace(k, v);
        if (!info.factory) info.factory = existing->second.factory;
        if (!info.serialized) info.serialized = existing->second.serialized;
        existing->second = std::move(info);
    } else {
        m_byName.emplace(name, std::move(info));
    }
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(m_byName.size());
    for (const auto& entry : m_byName) out.push_back(entry.first);
    return out;
}

const TypeInfo* TypeRegistry::find(const std::string& fullName) const {
    auto it = m_byName.find(fullName);
    return it == m_byName.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : find(it->second);
}

std::string TypeRegistry::shortName(const std::string& fullName) {
    auto pos = fullName.rfind('.');
    return pos == std::string::npos ? fullName : fullName.substr(pos + 1);
}

std::string TypeRegistry::namespaceOf(const std::string& fullName) {
    auto pos = fullName.rfind('.');
    return pos == std::string::npos ? std::string() : fullName.substr(0, pos);
}

bool TypeRegistry::addStaticMethod(const std::string& fullName, const std::string& method,
                                   std::function<void(const std::string&)> fn) {
    auto it = m_byName.find(fullName);
    if (it == m_byName.end()) return false;
    it->second.staticMethods[method] = std::move(fn);
    return true;
}

} // namespace engine
