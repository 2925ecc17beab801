#pragma once
// The built-in resources folder: assets shipped inside the app, found by a
// path-like name without extension ("appConfig", "Prefabs/UI/Notice",
// "Textures/bg"). The folder is the one the host sets, by default
// "Resources" in the streaming-assets folder.
//
// A name resolves to the file in the folder whose name without its last
// extension matches. Without a kind, the first such file (in name order)
// answers and its extension picks the kind; with a kind, only files of that
// kind's extensions count, the kind's first extension first (a sprite is a
// ".sprite" file, else a ".png" shown whole). Kinds and extensions are those
// of AssetLoaders (engine/bundle/AssetLoaders.h), the one extension point for
// bundles and this folder; the kind's loader reads the file.
//
// Loaded assets are named by their name, kept, and returned again by later
// loads until unloadAll. Assets a file names (a template's sprites, a
// sprite's texture) are looked up here too: by name from the folder's top,
// else beside the file. Names are checked: absolute names, "." and ".."
// parts, empty parts, backslashes are refused. Main thread only.
#include "engine/bundle/Assets.h"
#include "engine/core/Serialized.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

class Resources {
public:
    static void setRoot(std::string folder);
    // The folder in use.
    static std::string root();

    // The asset of that name (and kind, when given); null when there is none
    // or the name is refused (logged). Throws BundleError when the file is
    // there but does not load (bad bytes, a missing asset it names, an asset
    // that names itself).
    static std::shared_ptr<Object> load(const std::string& name, const std::string& kind = {});
    template <typename T>
    static std::shared_ptr<T> load(const std::string& name) {
        static_assert(AssetKind<T>::name != nullptr, "no asset kind for this type");
        return std::dynamic_pointer_cast<T>(load(name, AssetKind<T>::name));
    }
    template <typename T>
    static std::shared_ptr<T> load(const std::string& name, const std::string& kind) {
        return std::dynamic_pointer_cast<T>(load(name, kind));
    }
    static std::shared_ptr<TextAsset> loadText(const std::string& name);
    // An object template; null when there is none, and null with the reason
    // logged when it cannot be read.
    static std::shared_ptr<ObjectTemplate> loadTemplate(const std::string& name);
    // Resolver for templates read elsewhere that refer to assets of this folder.
    static AssetResolver resolver();

    // The file a name resolves to.
    static std::optional<std::string> pathOf(const std::string& name, const std::string& kind = {});
    static bool isSafePath(const std::string& name);

    // Forgets loaded assets.
    static void unloadAll();
    // Frees every loaded asset nothing references any more: this folder's
    // and every loaded bundle's. Returns how many. engine::Memory's
    // unloadUnusedAssets() runs it.
    static std::size_t unloadUnusedAssets();
    // Forgets loaded assets and the folder setting.
    static void reset();
};

} // namespace engine
