#include "update/UpdateManager.h"

#include "resources/AssetBundleManager.h"

namespace Client::Library {

void UpdateManager::SetBundleDownloadUrl(const std::string& _url) {
    if (_url.empty()) return;
    AssetBundleManager::Instance()->SetDownBundlePath(_url);
}

} // namespace Client::Library
