#include "engine/render/Material.h"

namespace engine {

Material::Material(std::string shaderName) : Object("Material"), m_shader(std::move(shaderName)) {}

Material::Material(const Material& other)
    : Object(other), m_shader(other.m_shader), m_renderQueue(other.m_renderQueue), m_floats(other.m_floats),
      m_ints(other.m_ints), m_vectors(other.m_vectors), m_colors(other.m_colors), m_textures(other.m_textures) {}

namespace {
template <typename M, typename V>
V lookup(const M& m, const std::string& name, V fallback) {
    auto it = m.find(name);
    return it == m.end() ? fallback : it->second;
}
} // namespace

float Material::getFloat(const std::string& name) const { return lookup(m_floats, name, 0.0f); }
int Material::getInt(const std::string& name) const { return lookup(m_ints, name, 0); }
glm::vec4 Material::getVector(const std::string& name) const { return lookup(m_vectors, name, glm::vec4(0.0f)); }
Color Material::getColor(const std::string& name) const { return lookup(m_colors, name, Color()); }
std::shared_ptr<Texture> Material::getTexture(const std::string& name) const {
    return lookup(m_textures, name, std::shared_ptr<Texture>());
}

bool Material::hasProperty(const std::string& name) const {
    return m_floats.count(name) || m_ints.count(name) || m_vectors.count(name) || m_colors.count(name) ||
           m_textures.count(name);
}

} // namespace engine
