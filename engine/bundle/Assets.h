#pragma once
// The asset kinds bundles and the built-in resources folder load. Every
// asset is an engine object named as in its source; its kind name (the name
// its loader is registered under) comes from its type's AssetKind trait:
//   AssetKind<TextAsset>::name == "TextAsset"
//
//   TextAsset        (here)                     text and raw bytes
//   Texture2D        engine/render/Texture.h    decoded PNG
//   Sprite           engine/render/Sprite.h     a rectangle of a texture
//   Material         engine/render/Material.h   shader and named properties
//   AudioClip        engine/audio/AudioClip.h   sound description
//   ObjectTemplate   engine/core/ObjectTemplate.h
//   BundleManifest   engine/bundle/BundleManifest.h
#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/SerializedTraits.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Text and raw bytes.
class TextAsset : public Object {
public:
    TextAsset(std::string name, std::string data) : Object(std::move(name)), m_data(std::move(data)) {}
    const std::string& text() const { return m_data; }
    std::vector<std::uint8_t> bytes() const { return {m_data.begin(), m_data.end()}; }
    std::size_t size() const { return m_data.size(); }

private:
    std::string m_data;
};

} // namespace engine

VESK_ASSET_KIND(engine::TextAsset, "TextAsset")
