#pragma once
// Shader: a named program as materials see it: its properties (name, kind,
// default value) and its render queue. The headless renderer runs no
// shader; materials made from one start with its defaults. The file form
// (".shader", JSON) is described in docs/shaders.md.
//
// Property ids: every property name has one id for the life of the
// program (propertyToID), the same for every shader and material; setting
// a property by id is setting it by that name.
//
// ShaderRegistry finds shaders by name: the shaders added to it first,
// then its source (the built-in resources folder installs one: the file
// "Shaders/<name>.shader"). A name it cannot find gives none; nothing is
// remembered of a miss, so a shader added later is found. Main thread only.
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"
#include "engine/render/Color.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class ShaderPropertyType { Float, Range, Int, Color, Vector, Texture };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    float floatValue = 0;        // Float, Range, Int
    glm::vec2 range{0.0f};       // Range: minimum, maximum
    glm::vec4 vectorValue{0.0f}; // Vector
    Color colorValue;            // Color
    std::string textureName;     // Texture: the default texture's name ("white", "black", "" for none)
};

class Shader : public Object {
public:
    // The object's name starts as the shader's name (an asset loader may rename the object; the shader's name stays).
    explicit Shader(std::string name, std::vector<ShaderProperty> properties = {}, int renderQueue = 3000);

    const std::string& shaderName() const { return m_shaderName; }

    const std::vector<ShaderProperty>& properties() const { return m_properties; }
    // Null when the shader has no property of that name.
    const ShaderProperty* findProperty(const std::string& name) const;
    int renderQueue() const { return m_renderQueue; }

    static int propertyToID(const std::string& name);
    // The name of an id; throws std::out_of_range for an id never given out.
    static std::string propertyName(int id);
    // ShaderRegistry::find.
    static std::shared_ptr<Shader> find(const std::string& name);

private:
    std::string m_shaderName;
    std::vector<ShaderProperty> m_properties;
    int m_renderQueue;
};

class ShaderRegistry {
public:
    using Source = std::function<std::shared_ptr<Shader>(const std::string& name)>;

    static std::shared_ptr<Shader> find(const std::string& name);
    // Adds (or replaces) a shader under its shader name.
    static void add(std::shared_ptr<Shader> shader);
    static void remove(const std::string& name);
    // Where shaders not added are looked for; the built-in resources folder sets it.
    static void setSource(Source source);
    // Forgets the added and found shaders (the source stays).
    static void reset();
};

} // namespace engine

VESK_ASSET_KIND(engine::Shader, "Shader")
