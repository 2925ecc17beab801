#include "engine/render/Material.h"

namespace engine {

using V = ShaderPropertyValues;

Material::Material(std::string shaderName) : Object("Material"), m_shader(std::move(shaderName)) {}

Material::Material(std::shared_ptr<Shader> shader) : Object("Material"), m_shaderObject(std::move(shader)) {
    if (!m_shaderObject) return;
    m_shader = m_shaderObject->shaderName();
    setName(m_shader);
    m_renderQueue = m_shaderObject->renderQueue();
    for (const ShaderProperty& p : m_shaderObject->properties()) switch (p.type) {
        case ShaderPropertyType::Float:
        case ShaderPropertyType::Range: setFloat(p.name, p.floatValue); break;
        case ShaderPropertyType::Int: setInt(p.name, static_cast<int>(p.floatValue)); break;
        case ShaderPropertyType::Color: setColor(p.name, p.colorValue); break;
        case ShaderPropertyType::Vector: setVector(p.name, p.vectorValue); break;
        case ShaderPropertyType::Texture: setTexture(p.name, nullptr, p.textureName); break;
        }
}

Material::Material(const Material& other)
    : Object(other), m_shader(other.m_shader), m_shaderObject(other.m_shaderObject), m_renderQueue(other.m_renderQueue),
      m_values(other.m_values) {}

void Material::setFloat(const std::string& name, float v) { V::put(m_values.floats, name, v); }
void Material::setInt(const std::string& name, int v) { V::put(m_values.ints, name, v); }
void Material::setVector(const std::string& name, const glm::vec4& v) { V::put(m_values.vectors, name, v); }
void Material::setColor(const std::string& name, const Color& c) { V::put(m_values.colors, name, c); }
void Material::setTexture(const std::string& name, std::shared_ptr<Texture> t, std::string textureName) {
    if (textureName.empty() && t) textureName = t->name();
    auto& slot = m_values.slot(name);
    slot.textureName = std::move(textureName);
    slot.texture = std::move(t);
}

float Material::getFloat(const std::string& name) const { return V::get(m_values.floats, name, 0.0f); }
int Material::getInt(const std::string& name) const { return V::get(m_values.ints, name, 0); }
glm::vec4 Material::getVector(const std::string& name) const { return V::get(m_values.vectors, name, glm::vec4(0.0f)); }
Color Material::getColor(const std::string& name) const { return V::get(m_values.colors, name, Color()); }
std::shared_ptr<Texture> Material::getTexture(const std::string& name) const {
    const auto* s = m_values.findSlot(name);
    return s ? s->texture : nullptr;
}
std::string Material::getTextureName(const std::string& name) const {
    const auto* s = m_values.findSlot(name);
    return s ? s->textureName : std::string();
}

bool Material::hasProperty(const std::string& name) const { return m_values.has(name); }

void Material::setTextureOffset(const std::string& name, const glm::vec2& offset) {
    m_values.slot(name).offset = offset;
}
glm::vec2 Material::getTextureOffset(const std::string& name) const {
    const auto* s = m_values.findSlot(name);
    return s ? s->offset : glm::vec2(0.0f);
}
void Material::setTextureScale(const std::string& name, const glm::vec2& scale) { m_values.slot(name).scale = scale; }
glm::vec2 Material::getTextureScale(const std::string& name) const {
    const auto* s = m_values.findSlot(name);
    return s ? s->scale : glm::vec2(1.0f);
}

const std::string& Material::mainTextureName() {
    static const std::string name = "_MainTex";
    return name;
}

std::vector<std::string> Material::textureNames() const {
    std::vector<std::string> out;
    for (const auto& t : m_values.textures) out.push_back(t.first);
    return out;
}

} // namespace engine
