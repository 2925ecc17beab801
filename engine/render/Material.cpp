#include "engine/render/Material.h"

#include <algorithm>

namespace engine {

Material::Material(std::string shaderName) : Object("Material"), m_shader(std::move(shaderName)) {}

Material::Material(const Material& other)
    : Object(other), m_shader(other.m_shader), m_renderQueue(other.m_renderQueue), m_floats(other.m_floats),
      m_ints(other.m_ints), m_vectors(other.m_vectors), m_colors(other.m_colors), m_textures(other.m_textures) {}

namespace {
template <typename V>
auto findIn(V& list, const std::string& name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
}
template <typename V, typename T>
void put(V& list, const std::string& name, T value) {
    auto it = findIn(list, name);
    if (it == list.end()) list.emplace_back(name, std::move(value));
    else it->second = std::move(value);
}
template <typename V, typename T>
T lookup(const V& list, const std::string& name, T fallback) {
    auto it = findIn(list, name);
    return it == list.end() ? fallback : it->second;
}
} // namespace

void Material::setFloat(const std::string& name, float v) { put(m_floats, name, v); }
void Material::setInt(const std::string& name, int v) { put(m_ints, name, v); }
void Material::setVector(const std::string& name, const glm::vec4& v) { put(m_vectors, name, v); }
void Material::setColor(const std::string& name, const Color& c) { put(m_colors, name, c); }
void Material::setTexture(const std::string& name, std::shared_ptr<Texture> t, std::string textureName) {
    if (textureName.empty() && t) textureName = t->name();
    put(m_textures, name, TextureSlot{std::move(textureName), std::move(t)});
}

float Material::getFloat(const std::string& name) const { return lookup(m_floats, name, 0.0f); }
int Material::getInt(const std::string& name) const { return lookup(m_ints, name, 0); }
glm::vec4 Material::getVector(const std::string& name) const { return lookup(m_vectors, name, glm::vec4(0.0f)); }
Color Material::getColor(const std::string& name) const { return lookup(m_colors, name, Color()); }
std::shared_ptr<Texture> Material::getTexture(const std::string& name) const {
    auto it = findIn(m_textures, name);
    return it == m_textures.end() ? nullptr : it->second.texture;
}
std::string Material::getTextureName(const std::string& name) const {
    auto it = findIn(m_textures, name);
    return it == m_textures.end() ? std::string() : it->second.textureName;
}

bool Material::hasProperty(const std::string& name) const {
    return findIn(m_floats, name) != m_floats.end() || findIn(m_ints, name) != m_ints.end() ||
           findIn(m_vectors, name) != m_vectors.end() || findIn(m_colors, name) != m_colors.end() ||
           findIn(m_textures, name) != m_textures.end();
}

std::vector<std::string> Material::textureNames() const {
    std::vector<std::string> out;
    for (const auto& t : m_textures) out.push_back(t.first);
    return out;
}

} // namespace engine
