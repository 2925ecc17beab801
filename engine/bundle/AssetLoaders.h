#pragma once
// Asset loaders by kind name. A bundle stores each asset's kind; loading it
// runs the loader registered under that name. Later subsystems add kinds (or
// replace a loader) with registerLoader, without touching the container.
// Loaders run on worker threads: they must touch only their own data.
#include "engine/bundle/Assets.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// What a loader gets: the asset's name and kind, its stored bytes, and a way
// to reach another asset of the same source (a sprite's texture).
struct AssetLoadContext {
    std::string name;
    std::string kind;
    std::string data;
    // Another asset of the same bundle by name and kind; null when absent.
    std::function<std::shared_ptr<Asset>(const std::string& name, const std::string& kind)> resolve;
};

// Throws (any std::exception) when the bytes do not decode.
using AssetLoader = std::function<std::shared_ptr<Asset>(AssetLoadContext&)>;

class AssetLoaders {
public:
    // Registers (or replaces) the loader of a kind. Thread-safe.
    static void registerLoader(const std::string& kind, AssetLoader loader);
    // The loader of a kind, empty when none is registered.
    static AssetLoader find(const std::string& kind);
    static std::vector<std::string> kinds();
    // The kind of a source file by its extension (".png" Texture2D, ".sprite"
    // Sprite, ".mat" Material, ".wav" AudioClip, ".prefab" ObjectTemplate,
    // anything else TextAsset).
    static std::string kindForFile(const std::string& path);
    // Puts the built-in loaders back (tests that replaced one).
    static void restoreBuiltIns();
};

// Decoders of the built-in kinds, usable on their own.
namespace decode {
// PNG to 8-bit RGBA (libpng); throws std::runtime_error.
std::shared_ptr<Texture2D> png(const std::string& name, const std::string& data);
// RIFF/WAVE header: format chunk and data chunk size; throws std::runtime_error.
std::shared_ptr<AudioClip> wav(const std::string& name, const std::string& data);
} // namespace decode

} // namespace engine
