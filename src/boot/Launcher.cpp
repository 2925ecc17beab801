/*
 * Boots the game from a component's life cycle. awake publishes the instance, start prepares
 * configuration and services and then calls Init, and Init creates the state machine and enters
 * the tips state. onDestroy takes down the machine first, then the published instance.
 */
#include "boot/Launcher.h"

#include "action_scene/VESKTouch.h"
#include "boot/BootServices.h"
#include "boot/BootState.h"
#include "boot/VESKGameRunState.h"
#include "boot/VESKInitState.h"
#include "boot/VESKUpdateState.h"
#include "boot/VESKYXJKTipsState.h"
#include "core/FsmComponent.h"
#include "platform/SDKHelper.h"
#include "resources/ConfigUtil.h"
#include "script/MemoryManager.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Ref.h"
#include "engine/devices/Devices.h"
#include "engine/runtime/Runtime.h"

namespace Client::Library {

namespace {
engine::Ref<Launcher> g_instance;
}

Launcher* Launcher::instance() { return g_instance.get(); }

void Launcher::InitializePlayerLoop() {
    // Does nothing when no runtime is current, so the runtime has to exist before this call.
    if (auto* runtime = engine::Runtime::current()) engine::async::Scheduler::instance().attach(*runtime);
}

void Launcher::awake() { g_instance.reset(this); }

void Launcher::start() {
    m_started = true;
    auto* config = ConfigUtil::instance();
    config->LoadLanguageConfig();
    config->LoadThirdPartyConfig();
    // Runs after both configuration loads because it looks up its id through ConfigUtil.
    StartCrashReporter();
    // The services the boot reaches beyond the core; tests may have set their own.
    auto& services = Boot::BootServices::Instance();
    // A set already marked wired is kept, since WireDefaults would clear its hooks.
    if (!services.wired) services.WireDefaults();
    // Patches are applied before Init, ahead of the first boot state.
    if (services.patch) services.patch();
    MemoryManager::Instance();
    VESKTouch::Instance();
    Init();
}

void Launcher::StartCrashReporter() {
    auto appId = ConfigUtil::instance()->LoadThirdPartyValue(ConfigUtil::CRASH_REPORTER_APP_ID_KEY);
    if (appId) engine::devices::CrashReporter::start(*appId);
}

void Launcher::Init() {
    SDKHelper::Call("SplashBegin", {});
    Boot::BootStep("starting the boot");
    m_fsm = Fsm::FsmComponent::Instance()->CreateFsm<Launcher>(this, std::make_shared<VESKYXJKTipsState>(),
                                                               std::make_shared<VESKUpdateState>(),
                                                               std::make_shared<VESKInitState>(),
                                                               std::make_shared<VESKGameRunState>());
    // A null machine means that creation failed; no state is entered then.
    if (m_fsm) m_fsm->Start<VESKYXJKTipsState>();
}

void Launcher::onDestroy() {
    if (m_fsm) Fsm::FsmComponent::Instance()->DestroyFsm<Launcher>();
    m_fsm.reset();
    // Another launcher may have replaced g_instance in its own awake; that entry must stay.
    if (g_instance.get() == this) g_instance.reset();
}

} // namespace Client::Library
