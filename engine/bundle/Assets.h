#pragma once
// The asset kinds a bundle holds. Every asset is an engine object named as
// in its bundle; its kind is the name its loader is registered under.
#include "engine/core/Object.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Asset : public Object {
public:
    Asset(std::string name, std::string kind) : Object(std::move(name)), m_kind(std::move(kind)) {}
    Asset(const Asset&) = default;
    const std::string& kind() const { return m_kind; }
    std::string toString() const override { return name() + " (" + m_kind + ")"; }

private:
    std::string m_kind;
};

namespace AssetKind {
inline constexpr const char* Text = "TextAsset";
inline constexpr const char* Texture = "Texture2D";
inline constexpr const char* Sprite = "Sprite";
inline constexpr const char* Material = "Material";
inline constexpr const char* Audio = "AudioClip";
inline constexpr const char* ObjectTemplate = "ObjectTemplate";
inline constexpr const char* Manifest = "BundleManifest";
} // namespace AssetKind

// Text and raw bytes.
class TextAsset : public Asset {
public:
    TextAsset(std::string name, std::string data) : Asset(std::move(name), AssetKind::Text), m_data(std::move(data)) {}
    const std::string& text() const { return m_data; }
    std::vector<std::uint8_t> bytes() const { return {m_data.begin(), m_data.end()}; }
    std::size_t size() const { return m_data.size(); }

private:
    std::string m_data;
};

// Decoded image: 8-bit RGBA pixels, rows top to bottom.
class Texture2D : public Asset {
public:
    Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
        : Asset(std::move(name), AssetKind::Texture), m_width(width), m_height(height), m_pixels(std::move(rgba)) {}
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    // RGBA of one pixel (0..255 each); throws std::out_of_range outside the image.
    glm::u8vec4 pixel(int x, int y) const;

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

struct SpriteRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// A rectangle of a texture.
class Sprite : public Asset {
public:
    Sprite(std::string name, std::shared_ptr<Texture2D> texture, SpriteRect rect, glm::vec2 pivot)
        : Asset(std::move(name), AssetKind::Sprite), m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot) {}
    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }
    const SpriteRect& rect() const { return m_rect; }
    glm::vec2 pivot() const { return m_pivot; }

private:
    std::shared_ptr<Texture2D> m_texture;
    SpriteRect m_rect;
    glm::vec2 m_pivot;
};

// Shader name and named properties, kept in the order they were set.
class Material : public Asset {
public:
    Material(std::string name, std::string shader) : Asset(std::move(name), AssetKind::Material), m_shader(std::move(shader)) {}
    // A copy: a new object with the same shader and properties.
    Material(const Material& other) = default;

    const std::string& shaderName() const { return m_shader; }
    void setShaderName(std::string shader) { m_shader = std::move(shader); }

    bool hasProperty(std::string_view name) const;
    float getFloat(std::string_view name) const; // 0 when absent
    void setFloat(std::string_view name, float value);
    glm::vec4 getColor(std::string_view name) const; // transparent black when absent
    void setColor(std::string_view name, glm::vec4 value);
    std::shared_ptr<Texture2D> getTexture(std::string_view name) const;
    // The texture name a property was given (kept when the texture is not in the bundle).
    std::string getTextureName(std::string_view name) const;
    void setTexture(std::string_view name, std::shared_ptr<Texture2D> texture, std::string textureName = {});

    const std::vector<std::pair<std::string, float>>& floats() const { return m_floats; }
    const std::vector<std::pair<std::string, glm::vec4>>& colors() const { return m_colors; }
    std::vector<std::string> textureNames() const;

private:
    struct TextureSlot {
        std::string property;
        std::string textureName;
        std::shared_ptr<Texture2D> texture;
    };
    std::string m_shader;
    std::vector<std::pair<std::string, float>> m_floats;
    std::vector<std::pair<std::string, glm::vec4>> m_colors;
    std::vector<TextureSlot> m_textures;
};

// Sound data description read from a WAV header (the headless host plays nothing).
class AudioClip : public Asset {
public:
    AudioClip(std::string name, int channels, int frequency, int bitsPerSample, std::int64_t samples)
        : Asset(std::move(name), AssetKind::Audio), m_channels(channels), m_frequency(frequency),
          m_bitsPerSample(bitsPerSample), m_samples(samples) {}
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    int bitsPerSample() const { return m_bitsPerSample; }
    // Sample frames per channel.
    std::int64_t samples() const { return m_samples; }
    // Seconds.
    float length() const { return m_frequency > 0 ? static_cast<float>(static_cast<double>(m_samples) / m_frequency) : 0.0f; }

private:
    int m_channels;
    int m_frequency;
    int m_bitsPerSample;
    std::int64_t m_samples;
};

// The stored form of a scene-object template. Its reader is registered
// under the kind "ObjectTemplate"; this default loader keeps the raw text.
class ObjectTemplate : public Asset {
public:
    ObjectTemplate(std::string name, std::string data)
        : Asset(std::move(name), AssetKind::ObjectTemplate), m_data(std::move(data)) {}
    const std::string& text() const { return m_data; }
    std::vector<std::uint8_t> bytes() const { return {m_data.begin(), m_data.end()}; }

private:
    std::string m_data;
};

} // namespace engine
