#pragma once
// Material: a shader name and named shader properties (floats, integers,
// vectors, colours, textures). Effects set properties by name; the headless
// renderer only stores them.
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>

namespace engine {

class Material : public Object {
public:
    explicit Material(std::string shaderName = "UI/Default");
    // A new material with the same shader and property values.
    Material(const Material& other);

    const std::string& shaderName() const { return m_shader; }
    void setShaderName(std::string name) { m_shader = std::move(name); }
    int renderQueue() const { return m_renderQueue; }
    void setRenderQueue(int q) { m_renderQueue = q; }

    void setFloat(const std::string& name, float v) { m_floats[name] = v; }
    float getFloat(const std::string& name) const;
    void setInt(const std::string& name, int v) { m_ints[name] = v; }
    int getInt(const std::string& name) const;
    void setVector(const std::string& name, const glm::vec4& v) { m_vectors[name] = v; }
    glm::vec4 getVector(const std::string& name) const;
    void setColor(const std::string& name, const Color& c) { m_colors[name] = c; }
    Color getColor(const std::string& name) const;
    void setTexture(const std::string& name, std::shared_ptr<Texture> t) { m_textures[name] = std::move(t); }
    std::shared_ptr<Texture> getTexture(const std::string& name) const;
    // True when any property of that name has been set.
    bool hasProperty(const std::string& name) const;

private:
    std::string m_shader;
    int m_renderQueue = 3000;
    std::map<std::string, float> m_floats;
    std::map<std::string, int> m_ints;
    std::map<std::string, glm::vec4> m_vectors;
    std::map<std::string, Color> m_colors;
    std::map<std::string, std::shared_ptr<Texture>> m_textures;
};

} // namespace engine

VESK_ASSET_KIND(engine::Material, "Material")
