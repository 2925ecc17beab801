#pragma once
// The in-app resources folder: assets shipped inside the app and found by a
// path-like name without extension ("appConfig", "channel",
// "Prefabs/UI/Notice"). A name resolves to the file in the folder whose name
// without its last extension matches; the file's extension picks the asset
// kind (as in bundles), and the kind's registered loader reads it. The host
// sets the folder from its command line.
#include "engine/bundle/Assets.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

class Resources {
public:
    static void setRoot(std::string folder);
    static const std::string& root();

    // The asset of that name (and kind, when given); null when there is none
    // or the name leaves the folder (".." parts, absolute names, backslashes).
    // Throws BundleError when the file is there but does not decode.
    static std::shared_ptr<Asset> load(const std::string& name, const std::string& kind = {});
    template <typename T>
    static std::shared_ptr<T> load(const std::string& name, const std::string& kind = {}) {
        return std::dynamic_pointer_cast<T>(load(name, kind));
    }
    static std::shared_ptr<TextAsset> loadText(const std::string& name);
    // The file a name resolves to.
    static std::optional<std::string> pathOf(const std::string& name, const std::string& kind = {});

    static void reset();
};

} // namespace engine
