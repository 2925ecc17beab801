#pragma once
// The asset kinds a bundle holds. Every asset is an engine object named as
// in its bundle; its kind is the name its loader is registered under.
// Textures, sprites and materials are the renderer's own types and object
// templates the engine's (engine/render, engine/core/ObjectTemplate.h); text,
// sound and the manifest are kinds of the container (Asset).
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/SerializedTraits.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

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

// The kind name of a loaded asset: its own for the container's kinds, the
// kind of the engine type otherwise ("" for an object of no asset kind).
std::string assetKindOf(const Object& asset);

} // namespace engine

VESK_ASSET_KIND(engine::TextAsset, "TextAsset")
VESK_ASSET_KIND(engine::AudioClip, "AudioClip")
