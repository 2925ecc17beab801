#include "PlatformTestUtil.h"

#include "resources/AssetBundleManager.h"

namespace platform_test {

void resetResourceLayer() {
    Client::Library::AssetBundleManager::ResetSingletonForTests();
    Client::Library::AssetBundleManager::SetObfuscateOption(nullptr);
}

} // namespace platform_test
