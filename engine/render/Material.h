#pragma once
// Material: a shader name and named shader properties (floats, integers,
// vectors, colours, textures with their offset and scale), each kind kept
// in the order its properties were first set. Effects set properties by
// name or by property id (Shader::propertyToID); the headless renderer only
// stores them. A texture property keeps the texture's name too, also when
// the texture itself is absent (a bundle material naming a texture that
// lives elsewhere).
//
// A material made from a shader takes its name, render queue and property
// defaults (texture defaults by name only); one made from no shader has an
// empty shader name.
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"
#include "engine/render/Color.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperties.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Material : public Object {
public:
    explicit Material(std::string shaderName = "UI/Default");
    explicit Material(std::shared_ptr<Shader> shader);
    // A new material with the same shader and property values.
    Material(const Material& other);

    const std::string& shaderName() const { return m_shader; }
    void setShaderName(std::string name) { m_shader = std::move(name); }
    // The shader it was made from (null when made by name or from none).
    std::shared_ptr<Shader> shader() const { return m_shaderObject; }
    int renderQueue() const { return m_renderQueue; }
    void setRenderQueue(int q) { m_renderQueue = q; }

    // Getters answer 0, zero vectors, transparent black or null when absent.
    void setFloat(const std::string& name, float v);
    float getFloat(const std::string& name) const;
    void setInt(const std::string& name, int v);
    int getInt(const std::string& name) const;
    void setVector(const std::string& name, const glm::vec4& v);
    glm::vec4 getVector(const std::string& name) const;
    void setColor(const std::string& name, const Color& c);
    Color getColor(const std::string& name) const;
    // textureName defaults to the texture's own name.
    void setTexture(const std::string& name, std::shared_ptr<Texture> t, std::string textureName = {});
    std::shared_ptr<Texture> getTexture(const std::string& name) const;
    // The name of the texture a property was given ("" when the property is absent).
    std::string getTextureName(const std::string& name) const;
    // True when any property of that name has been set.
    bool hasProperty(const std::string& name) const;

    // The same by property id.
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

    // Placement of a texture property's texture: offset (0, 0) and scale
    // (1, 1) until set. Setting them makes the property when absent.
    void setTextureOffset(const std::string& name, const glm::vec2& offset);
    glm::vec2 getTextureOffset(const std::string& name) const;
    void setTextureScale(const std::string& name, const glm::vec2& scale);
    glm::vec2 getTextureScale(const std::string& name) const;
    // The property "_MainTex".
    std::shared_ptr<Texture> mainTexture() const { return getTexture(mainTextureName()); }
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture(mainTextureName(), std::move(t)); }
    glm::vec2 mainTextureOffset() const { return getTextureOffset(mainTextureName()); }
    void setMainTextureOffset(const glm::vec2& v) { setTextureOffset(mainTextureName(), v); }
    glm::vec2 mainTextureScale() const { return getTextureScale(mainTextureName()); }
    void setMainTextureScale(const glm::vec2& v) { setTextureScale(mainTextureName(), v); }
    static const std::string& mainTextureName();

    const std::vector<std::pair<std::string, float>>& floats() const { return m_values.floats; }
    const std::vector<std::pair<std::string, Color>>& colors() const { return m_values.colors; }
    // Names of the texture properties.
    std::vector<std::string> textureNames() const;

private:
    std::string m_shader;
    std::shared_ptr<Shader> m_shaderObject;
    int m_renderQueue = 3000;
    ShaderPropertyValues m_values;
};

} // namespace engine

VESK_ASSET_KIND(engine::Material, "Material")
