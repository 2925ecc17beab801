// The root component's services of this build: the app configuration, the
// launcher and the memory manager. Installed when the framework library is
// loaded, so every program that links it boots the same way.
#include "boot/Launcher.h"
#include "core/IRootServices.h"
#include "resources/ConfigUtil.h"
#include "script/MemoryManager.h"

#include "engine/core/SceneObject.h"

namespace Client::Library::Boot {

namespace {
class RootServices final : public Base::IRootServices {
public:
    void LoadAppConfig() override { ConfigUtil::instance()->LoadConfig(); }
    void AddLauncher(engine::SceneObject& _root) override { _root.addComponent<Launcher>(); }
    void FreeMemory() override { MemoryManager::FreeMemory(false, true); }
};

RootServices g_services;
[[maybe_unused]] const bool g_installed = (Base::IRootServices::Install(&g_services), true);
} // namespace

} // namespace Client::Library::Boot
