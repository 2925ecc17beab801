#pragma once
// Asset loaders by kind name: the one place asset kinds are added, for
// bundles and for the built-in resources folder alike. A bundle stores each
// asset's kind; loading it runs the loader registered under that name. The
// resources folder and the packer pick a kind by file extension, from the
// extensions the kinds are registered with. Other code adds kinds (or
// replaces a loader) with registerLoader, without touching the containers.
// Bundle loaders run on worker threads: they must touch only their own data.
//
// Built-in kinds (extensions in lookup order):
//   TextAsset       any extension no kind claims
//   Texture2D       .png
//   Sprite          .sprite (JSON), .png (a sprite over the whole texture)
//   Material        .mat (JSON)
//   AudioClip       .wav
//   ObjectTemplate  .prefab (template text, engine/core/ObjectTemplate.h)
//   BundleManifest  (written by the packer)
#include "engine/bundle/Assets.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// What a loader gets: the asset's name and kind, its stored bytes, and a way
// to reach another asset of the same source (a sprite's texture, a
// template's sprites).
struct AssetLoadContext {
    std::string name;
    std::string kind;
    std::string data;
    // Another asset of the same bundle or folder by name and kind; null when absent.
    std::function<std::shared_ptr<Object>(const std::string& name, const std::string& kind)> resolve;
};

// Throws (any std::exception) when the bytes do not decode.
using AssetLoader = std::function<std::shared_ptr<Object>(AssetLoadContext&)>;

class AssetLoaders {
public:
    // Registers (or replaces) the loader of a kind. Extensions (".note",
    // any case) name the files of that kind; given, they replace the kind's
    // extensions, left out they keep them. Thread-safe.
    static void registerLoader(const std::string& kind, AssetLoader loader, std::vector<std::string> extensions = {});
    // The loader of a kind, empty when none is registered.
    static AssetLoader find(const std::string& kind);
    static std::vector<std::string> kinds();
    // The file extensions of a kind (lower case, in lookup order; none for
    // TextAsset, which takes the files no kind claims).
    static std::vector<std::string> extensions(const std::string& kind);
    // The kind of a source file by its extension: the first kind registered
    // with it, TextAsset when none is.
    static std::string kindForFile(const std::string& path);
    // Puts the built-in loaders and their extensions back (tests that replaced one).
    static void restoreBuiltIns();
};

// Decoders of the built-in kinds, usable on their own.
namespace decode {
// PNG (engine/render/Png) to a Texture2D named name; throws std::runtime_error.
std::shared_ptr<Texture2D> png(const std::string& name, const std::string& data);
// RIFF/WAVE header: format chunk and data chunk size; throws std::runtime_error.
std::shared_ptr<AudioClip> wav(const std::string& name, const std::string& data);
} // namespace decode

} // namespace engine
