#pragma once
// Material: a shader name and named shader properties (floats, integers,
// vectors, colours, textures), each kind kept in the order its properties
// were first set. Effects set properties by name; the headless renderer only
// stores them. A texture property keeps the texture's name too, also when
// the texture itself is absent (a bundle material naming a texture that
// lives elsewhere).
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"
#include "engine/render/Color.h"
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
    // A new material with the same shader and property values.
    Material(const Material& other);

    const std::string& shaderName() const { return m_shader; }
    void setShaderName(std::string name) { m_shader = std::move(name); }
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

    const std::vector<std::pair<std::string, float>>& floats() const { return m_floats; }
    const std::vector<std::pair<std::string, Color>>& colors() const { return m_colors; }
    // Names of the texture properties.
    std::vector<std::string> textureNames() const;

private:
    struct TextureSlot {
        std::string textureName;
        std::shared_ptr<Texture> texture;
    };
    std::string m_shader;
    int m_renderQueue = 3000;
    std::vector<std::pair<std::string, float>> m_floats;
    std::vector<std::pair<std::string, int>> m_ints;
    std::vector<std::pair<std::string, glm::vec4>> m_vectors;
    std::vector<std::pair<std::string, Color>> m_colors;
    std::vector<std::pair<std::string, TextureSlot>> m_textures;
};

} // namespace engine

VESK_ASSET_KIND(engine::Material, "Material")
