#pragma once
// MaterialPropertyBlock: shader property values that a renderer draws with
// on top of its materials' own, without touching the materials (so many
// renderers can share one material and still differ). Values by name or by
// property id; getters answer 0, zero vectors, transparent black or null
// when absent. A plain value: copying copies the values.
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperties.h"

#include <memory>
#include <string>

namespace engine {

class MaterialPropertyBlock {
public:
    bool isEmpty() const { return m_values.empty(); }
    void clear() { m_values.clear(); }

    void setFloat(const std::string& name, float v) { ShaderPropertyValues::put(m_values.floats, name, v); }
    float getFloat(const std::string& name) const { return ShaderPropertyValues::get(m_values.floats, name, 0.0f); }
    void setInt(const std::string& name, int v) { ShaderPropertyValues::put(m_values.ints, name, v); }
    int getInt(const std::string& name) const { return ShaderPropertyValues::get(m_values.ints, name, 0); }
    void setVector(const std::string& name, const glm::vec4& v) {
        ShaderPropertyValues::put(m_values.vectors, name, v);
    }
    glm::vec4 getVector(const std::string& name) const {
        return ShaderPropertyValues::get(m_values.vectors, name, glm::vec4(0.0f));
    }
    void setColor(const std::string& name, const Color& c) { ShaderPropertyValues::put(m_values.colors, name, c); }
    Color getColor(const std::string& name) const { return ShaderPropertyValues::get(m_values.colors, name, Color()); }
    void setTexture(const std::string& name, std::shared_ptr<Texture> t) {
        auto& slot = m_values.slot(name);
        slot.textureName = t ? t->name() : std::string();
        slot.texture = std::move(t);
    }
    std::shared_ptr<Texture> getTexture(const std::string& name) const {
        const auto* s = m_values.findSlot(name);
        return s ? s->texture : nullptr;
    }
    bool hasProperty(const std::string& name) const { return m_values.has(name); }

    void setFloat(int id, float v) { setFloat(Shader::propertyName(id), v); }
    float getFloat(int id) const { return getFloat(Shader::propertyName(id)); }
    void setInt(int id, int v) { setInt(Shader::propertyName(id), v); }
    int getInt(int id) const { return getInt(Shader::propertyName(id)); }
    void setVector(int id, const glm::vec4& v) { setVector(Shader::propertyName(id), v); }
    glm::vec4 getVector(int id) const { return getVector(Shader::propertyName(id)); }
    void setColor(int id, const Color& c) { setColor(Shader::propertyName(id), c); }
    Color getColor(int id) const { return getColor(Shader::propertyName(id)); }
    void setTexture(int id, std::shared_ptr<Texture> t) { setTexture(Shader::propertyName(id), std::move(t)); }
    std::shared_ptr<Texture> getTexture(int id) const { return getTexture(Shader::propertyName(id)); }
    bool hasProperty(int id) const { return hasProperty(Shader::propertyName(id)); }

private:
    ShaderPropertyValues m_values;
};

} // namespace engine
