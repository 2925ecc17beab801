/*
 * Runs the resource start-up as a chain of callbacks: bundle configuration, asset map, script
 * bundles, atlas request, then the scene. Start gives each attempt a number in m_run, and the
 * callbacks compare their own number with it before acting. A failed step goes to Fail, whose
 * panel leads through Retry back to Start once the resource layer has been emptied.
 */
#include "boot/VESKInitState.h"

#include "boot/BootReport.h"
#include "boot/BootServices.h"
#include "boot/UIStartConnectErrorPanel.h"
#include "boot/VESKGameRunState.h"
#include "core/LogUtils.h"
#include "platform/SDKHelper.h"
#include "platform/ScreenAdapter.h"
#include "resources/AssetBundleManager.h"
#include "resources/AssetManager.h"
#include "resources/ResourceSettings.h"
#include "resources/LocalResManager.h"
#include "resources/ResourcesUIManager.h"

#include "engine/async/Async.h"
#include "engine/core/Format.h"

namespace Client::Library {

using VESKUtility::LogUtils;

const std::vector<std::string>& VESKInitState::LuaBundles() {
    using N = ResourceSettings::LuaBundleNames;
    static const std::vector<std::string> names{N::FRAMEWORK, N::CODE, N::PB, N::DATA};
    return names;
}

void VESKInitState::OnEnter(Boot::BootFsm* _fsm) {
    BootState::OnEnter(_fsm);
    m_fsm = _fsm;
    Start();
}

namespace {
// A retry starts from an empty resource layer: what the failed run loaded is
// released and the bundle manager has ended.
engine::async::Routine resetResources(std::function<void()> then) {
    AssetManager::Instance()->OnRestart();
    while (AssetBundleManager::Instance()->IsInit()) co_await engine::async::NextFrame{};
    if (then) then();
}
} // namespace

// The first entry calls Start directly; a retry first waits for the reset, as the bundle manager
// may need several frames to end.
void VESKInitState::Retry() {
    Launcher* owner = Launcher::instance();
    if (!owner) return;
    engine::async::startRoutine(owner, resetResources(Guarded([this] { Start(); })));
}

void VESKInitState::Start() {
    auto& services = Boot::BootServices::Instance();
    if (services.patch) services.patch();
    ScreenAdapter::SetDesignContentScale(false);
    // The first attempt is run 1 and a retry makes m_run 2. A late answer from run 1 then finds 1
    // != 2 and returns, so it can neither change the state nor show a second panel.
    const int run = ++m_run;
    InitGame(Guarded([this, run] {
        if (run != m_run) return;
        Boot::BootStep("loading scene Game");
        bool ok = Boot::LoadSceneAsync("Game", Guarded([this, run] {
                                           if (run != m_run) return;
                                           ChangeState(m_fsm, EVESKStateType::VESKGameRunState);
                                       }));
        // A false result reports at once that the scene load was refused; without this check the
        // boot would wait with no panel.
        if (!ok) Fail("scene Game", "the scene can not be loaded");
    }));
}

void VESKInitState::Fail(const std::string& _step, const std::string& _why) {
    const std::string what = engine::format("初始化失败: {0}: {1}", _step, _why);
    LogUtils::LogError(what);
    Boot::BootReport::Instance().PanelShown("UIStartConnectErrorPanel", what);
    // The declared type matters: RetryActionOf accepts an ActionDelegate and nothing else, so
    // passing another callable type would leave the retry button without effect.
    ActionDelegate retry = Guarded([this] {
        Boot::BootReport::Instance().Resumed();
        Retry();
    });
    // The text is replaced after ShowUI because OnShow writes the connection error text. If the
    // panel is missing or of another type, this is skipped.
    auto* panel = dynamic_cast<UIStartConnectErrorPanel*>(
        ResourcesUIManager::instance()->ShowUI("UIStartConnectErrorPanel", MakeObjectArray(retry)));
    // The panel says the game's data could not be loaded, not that the network failed.
    if (panel && panel->m_noticeText)
        panel->m_noticeText->setText(LocalResManager::Instance()->TryGetLangStr(INIT_ERROR_TEXT));
}

// The callbacks are built from last to first, since each captures the one it hands on to; the
// chain itself starts at the bottom with LoadConfigAsync. m_run is read here and not raised, so
// Start must have set it first.
void VESKInitState::InitGame(std::function<void()> _action) {
    SDKHelper::Call("InitResourceStart", {});
    const int run = m_run;
    auto stale = [this, run] { return run != m_run; };
    auto bundles = AssetBundleManager::Instance();
    Boot::BootStep("loading the bundle configuration");
    auto onAtlasAndFinish = Guarded([stale, _action] {
        if (stale()) return;
        using G = ResourceSettings::AtlasGroups;
        // The atlas request gets an empty completion action, so the chain goes on as soon as the
        // call returns and does not wait for the atlases.
        AssetManager::Instance()->LoadAssets(G::ATLAS_GROUP, EmptyAction{}, G::ATLAS_RESNAME());
        SDKHelper::Call("InitResourceFinished", {});
        if (_action) _action();
    });
    auto loadLua = Guarded([this, stale, onAtlasAndFinish] {
        if (stale()) return;
        Boot::BootStep("loading the script bundles");
        // Shared between two callbacks: the first notes a null bundle, the second judges when the
        // stream completes. If the second and third of four bundles are null, one message is kept
        // and Fail runs once.
        auto broken = std::make_shared<std::string>();
        auto alive = Alive();
        AssetBundleManager::Instance()
            ->LoadBundles(ResourceSettings::ResourceGroups::LUA, LuaBundles())
            .Subscribe(
                [broken](const AssetBundlePtr& b) {
                    if (!b && broken->empty()) *broken = "a script bundle did not load";
                },
                [this, alive, stale, broken, onAtlasAndFinish] {
                    if (!alive.lock() || stale()) return;
                    if (!broken->empty()) return Fail("script bundles", *broken);
                    onAtlasAndFinish();
                },
                [this, alive, stale](const std::string& e) {
                    if (alive.lock() && !stale()) Fail("script bundles", e);
                });
    });
    auto alive = Alive();
    auto onMap = [this, alive, stale, loadLua](bool ok) {
        // The order of the two tests matters: stale() reads m_run through this, so the state must
        // be known to be alive first. The other callbacks here keep the same order.
        if (!alive.lock() || stale()) return;
        if (!ok) return Fail("asset map", "the asset map did not load");
        loadLua();
    };
    auto onConfig = [this, alive, stale, onMap](bool ok) {
        if (!alive.lock() || stale()) return;
        if (!ok) return Fail("bundle configuration", "the bundle manifest did not load");
        Boot::BootStep("loading the asset map");
        AssetManager::Instance()->LoadConfig().Subscribe(onMap, EmptyAction{},
                                                         [this, alive, stale](const std::string& e) {
                                                             if (alive.lock() && !stale()) Fail("asset map", e);
                                                         });
    };
    // A failure can arrive as a false value or as a stream error; both lead to Fail with the same
    // step name.
    bundles->LoadConfigAsync().Subscribe(onConfig, EmptyAction{}, [this, alive, stale](const std::string& e) {
        if (alive.lock() && !stale()) Fail("bundle configuration", e);
    });
}

} // namespace Client::Library
