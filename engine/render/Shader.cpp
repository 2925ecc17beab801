#include "engine/render/Shader.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace engine {

namespace {

struct PropertyIds {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

PropertyIds& propertyIds() {
    static PropertyIds* p = new PropertyIds();
    return *p;
}

struct Registry {
    std::vector<std::shared_ptr<Shader>> added;
    std::unordered_map<std::string, std::shared_ptr<Shader>> found;
    ShaderRegistry::Source source;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

Shader::Shader(std::string name, std::vector<ShaderProperty> properties, int renderQueue)
    : Object(name), m_shaderName(std::move(name)), m_properties(std::move(properties)), m_renderQueue(renderQueue) {}

const ShaderProperty* Shader::findProperty(const std::string& name) const {
    for (const auto& p : m_properties)
        if (p.name == name) return &p;
    return nullptr;
}

int Shader::propertyToID(const std::string& name) {
    auto& p = propertyIds();
    std::lock_guard lock(p.mutex);
    auto [it, added] = p.ids.emplace(name, static_cast<int>(p.names.size()));
    if (added) p.names.push_back(name);
    return it->second;
}

std::string Shader::propertyName(int id) {
    auto& p = propertyIds();
    std::lock_guard lock(p.mutex);
    if (id < 0 || static_cast<std::size_t>(id) >= p.names.size())
        throw std::out_of_range("no shader property has the id " + std::to_string(id));
    return p.names[static_cast<std::size_t>(id)];
}

std::shared_ptr<Shader> Shader::find(const std::string& name) { return ShaderRegistry::find(name); }

std::shared_ptr<Shader> ShaderRegistry::find(const std::string& name) {
    auto& r = registry();
    for (const auto& s : r.added)
        if (s->shaderName() == name && !s->isDestroyed()) return s;
    if (auto it = r.found.find(name); it != r.found.end() && !it->second->isDestroyed()) return it->second;
    if (!r.source) return nullptr;
    auto shader = r.source(name);
    if (shader) r.found[name] = shader;
    return shader;
}

void ShaderRegistry::add(std::shared_ptr<Shader> shader) {
    if (!shader) return;
    remove(shader->shaderName());
    registry().added.push_back(std::move(shader));
}

void ShaderRegistry::remove(const std::string& name) {
    auto& r = registry();
    std::erase_if(r.added, [&](const auto& s) { return s->shaderName() == name; });
    r.found.erase(name);
}

void ShaderRegistry::setSource(Source source) { registry().source = std::move(source); }

void ShaderRegistry::reset() {
    auto& r = registry();
    r.added.clear();
    r.found.clear();
}

} // namespace engine
