#pragma once
// The update manager. For now only the seam through which the version check
// hands the bundle server's address to the bundle manager.
#include <string>

namespace Client::Library {

class UpdateManager {
public:
    // Writes a non-empty address to AssetBundleManager's DownBundlePath
    // (which ends it with "/"); an empty one changes nothing.
    static void SetBundleDownloadUrl(const std::string& _url);
};

} // namespace Client::Library
