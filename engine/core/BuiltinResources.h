#pragma once
// Resources shipped inside the app: files under one folder (by default
// "Resources" in the streaming-assets folder), loaded by path without
// extension ("Prefabs/UI/UIUpdate") and kind. Each kind has a loader and a
// file extension; object templates (".json") are built in, texture and
// sprite kinds come with the renderer (".png"). Loaded assets are named by
// their path, kept, and returned again by later loads. Templates loaded here
// find their assets here too. Paths are checked: no absolute paths, no "..",
// no backslashes.
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplate.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class BuiltinResources {
public:
    // Makes an asset from a file's bytes; null (and a log line) when it cannot.
    using Loader = std::function<std::shared_ptr<Object>(const std::vector<std::uint8_t>& bytes, const std::string& path)>;

    static void setRoot(std::string folder);
    // The folder in use ("" means the streaming-assets folder's "Resources").
    static std::string root();
    static void registerKind(const std::string& kind, const std::string& extension, Loader loader);

    // The asset at path of the kind; null when there is none (errors in the file are logged).
    static std::shared_ptr<Object> load(const std::string& path, const std::string& kind);
    template <typename T>
    static std::shared_ptr<T> load(const std::string& path) {
        static_assert(AssetKind<T>::name != nullptr, "no asset kind for this type");
        return std::dynamic_pointer_cast<T>(load(path, AssetKind<T>::name));
    }
    static std::shared_ptr<ObjectTemplate> loadTemplate(const std::string& path);
    // Resolver for templates that refer to assets of this folder.
    static AssetResolver resolver();
    static bool isSafePath(const std::string& path);

    // Forgets loaded assets (the kinds stay).
    static void unloadAll();
    // Forgets loaded assets and the root setting.
    static void reset();
};

} // namespace engine

VESK_ASSET_KIND(engine::ObjectTemplate, "ObjectTemplate")
