#include "PlatformTestUtil.h"

#include "resources/AssetBundleManager.h"

#include "engine/resources/Resources.h"

namespace platform_test {

void resetResourceLayer() {
    engine::Resources::reset();
    Client::Library::AssetBundleManager::ResetSingletonForTests();
    Client::Library::AssetBundleManager::SetObfuscateOption(nullptr);
}

void setBuiltinResourcesRoot(const std::string& folder) { engine::Resources::setRoot(folder); }

void PlatformTest::builtin(const std::string& name, const std::string& content) {
    writeText(m_dir.file("builtin/" + name + ".txt"), content);
    engine::Resources::unloadAll();
}

} // namespace platform_test
