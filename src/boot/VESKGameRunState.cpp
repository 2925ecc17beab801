/*
 * Starts the Lua game on entry, then runs per-frame work until an event asks to leave. Both leave
 * roads drop the event receiver and end in LeaveGame, which starts LeaveRoutine on the launcher.
 * That routine runs the teardown over several frames and finally calls ReturnStep, which goes back
 * to the update state. m_leaving marks the teardown and keeps a second leave from starting.
 */
#include "boot/VESKGameRunState.h"

#include "action_scene/VESKTouch.h"
#include "battle/BattlePerformanceMgr.h"
#include "boot/BootServices.h"
#include "boot/VESKUpdateState.h"
#include "core/EventNames.h"
#include "core/LogUtils.h"
#include "core/VESKBaseComponent.h"
#include "models/FittingRoom.h"
#include "platform/SDKHelper.h"
#include "platform/ScreenAdapter.h"
#include "resources/AssetBundleManager.h"
#include "resources/AssetManager.h"
#include "resources/ResourcesUIManager.h"
#include "script/LuaBridge.h"
#include "script/LuaHelper.h"
#include "script/TimeManager.h"

#include "engine/async/Async.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenEngine.h"

#include <exception>

namespace Client::Library {

using VESKUtility::LogUtils;

// LeaveRoutine picks these names by index, so a step added or moved here needs the same change
// there. "HttpBehaviour.OnRestart" stands at 4 and at 10, before and after the Lua wait, so a name
// alone does not identify a step.
const std::vector<std::string>& VESKGameRunState::LeaveSteps() {
    static const std::vector<std::string> steps{"CancelDownloading",
                                                "VESKTouch.OnRestart",
                                                "BattlePerformanceMgr.OnRestart",
                                                "ClearAllReceiver",
                                                "HttpBehaviour.OnRestart",
                                                "TimeManager.OnRestart",
                                                "TweenEngine.clear",
                                                "SDKHelper.OnRestart",
                                                "LuaBridge.OnRestart",
                                                "wait LuaHelper.IsInit",
                                                "HttpBehaviour.OnRestart",
                                                "FittingRoom.OnRestart",
                                                "AssetManager.OnRestart",
                                                "wait AssetBundleManager.IsInit",
                                                "action"};
    return steps;
}

void VESKGameRunState::OnEnter(Boot::BootFsm* _fsm) {
    BootState::OnEnter(_fsm);
    m_fsm = _fsm;
    m_leaving = false;
    ScreenAdapter::SetDesignContentScale(false);
    // A fresh receiver is needed on each entry because leaving destroys the old one. Both handlers
    // are subscribed before EnterGame, so an event raised while Lua starts is not missed.
    m_eventReceiver = EventReceiver::Create();
    m_eventReceiver->OnSubscribe(EventNames::CSE_EVENT_LEAVE_GAMERUN_STATE,
                                 [this](const ObjectArrayPtr&) { OnLeave(); });
    m_eventReceiver->OnSubscribe(EventNames::CSE_EVENT_IN_GAME_UPDATE,
                                 [this](const ObjectArrayPtr&) { OnInGameUpdate(); });
    EnterGame();
}

void VESKGameRunState::EnterGame() {
    Boot::BootStep("entering the game");
    LuaBridge::Instance()->Init();
    if (auto* root = Base::VESKBaseComponent::GetInstance()) root->ResetNormalGameSpeed();
    LuaBridge::CallLua("EnterGame");
}

void VESKGameRunState::OnUpdate(Boot::BootFsm* _fsm, float _elapseSeconds, float _realElapseSeconds) {
    BootState::OnUpdate(_fsm, _elapseSeconds, _realElapseSeconds);
    auto& services = Boot::BootServices::Instance();
    if (services.downLoadingRes) services.downLoadingRes();
    // The swipe module is left out of the module pass; it is run here, once a
    // frame. A failing swipe callback is logged and the frame goes on.
    if (VESKTouch::Inited() && !VESKTouch::Destroyed()) {
        try {
            if (auto* touch = VESKTouch::Instance()) touch->ModuleUpdate(_elapseSeconds, _realElapseSeconds);
        } catch (const std::exception& e) {
            LogUtils::LogError("VESKTouch.ModuleUpdate: " + std::string(e.what()));
        }
    }
}

// Resetting the pointer makes a second call do nothing, so either leave road can call this without
// checking.
void VESKGameRunState::DropReceiver() {
    if (!m_eventReceiver) return;
    m_eventReceiver->OnUnSubscribeAllEvent();
    m_eventReceiver->Destroy();
    m_eventReceiver.reset();
}

void VESKGameRunState::OnLeave() {
    if (m_leaving) return;
    Boot::BootStep("leaving the game");
    // The panel covers the teardown and stays up until VESKUpdateState::OnSceneLoaded closes it.
    ResourcesUIManager::instance()->ShowUI("UISwitch", MakeObjectArray());
    DropReceiver();
    LeaveGame(Guarded([this] { ReturnStep(); }));
}

void VESKGameRunState::OnInGameUpdate() {
    if (m_leaving) return;
    Boot::BootStep("in-game version check");
    auto& services = Boot::BootServices::Instance();
    // The version check may answer many frames later. The receiver stays subscribed until then, so
    // a normal leave can start in between; m_leaving is therefore tested again here, and the late
    // answer is dropped.
    auto go = Guarded([this] {
        if (m_leaving) return;
        DropReceiver();
        LeaveGame(Guarded([this] { ReturnStep(); }));
    });
    if (services.checkAppVersion) services.checkAppVersion(go);
    else go();
}

void VESKGameRunState::ReturnStep() {
    engine::SceneManager::loadScene("InitScene");
    ChangeState<VESKUpdateState>(m_fsm);
}

void VESKGameRunState::LeaveGame(std::function<void()> _action) {
    Launcher* owner = Launcher::instance();
    if (!owner) return;
    // Set before the routine starts, so code called by the teardown steps already sees IsLeaving()
    // as true.
    m_leaving = true;
    engine::async::startRoutine(owner, LeaveRoutine(std::move(_action)));
}

namespace {
// Runs one leave step; an error is logged and the road goes on.
void guarded(const std::string& name, const std::function<void()>& step) {
    // The hook is called outside the try block, so an exception from it is not turned into a log
    // line as a step's is.
    if (VESKGameRunState::s_onLeaveStep) VESKGameRunState::s_onLeaveStep(name);
    try {
        step();
    } catch (const std::exception& e) {
        LogUtils::LogError("leave step " + name + " failed: " + e.what());
    } catch (...) {
        LogUtils::LogError("leave step " + name + " failed");
    }
}
// A missing instance counts as ended, here and for the bundles, so the wait loops do not hang on a
// manager that is already gone.
bool luaIsInit() { return LuaHelper::Instance() && LuaHelper::Instance()->IsInit(); }
bool bundlesAreInit() { return AssetBundleManager::Instance() && AssetBundleManager::Instance()->IsInit(); }
} // namespace

// The action is taken by value because the coroutine frame must own it across the waits. The step
// lambdas may capture by reference, since guarded() runs each one before it returns.
engine::async::Routine VESKGameRunState::LeaveRoutine(std::function<void()> _action) {
    auto& services = Boot::BootServices::Instance();
    const auto& n = LeaveSteps();
    guarded(n[0], [&] {
        if (services.cancelDownloading) services.cancelDownloading();
    });
    guarded(n[1], [] { VESKTouch::Instance()->OnRestart(); });
    guarded(n[2], [] { BattlePerformanceMgr::Instance()->OnRestart(); });
    guarded(n[3], [] { EventReceiver::ClearAllReceiver(); });
    guarded(n[4], [&] {
        if (services.restartHttp) services.restartHttp();
    });
    guarded(n[5], [] { TimeManager::Instance()->OnRestart(); });
    guarded(n[6], [] { engine::tween::TweenEngine::instance().clear(); });
    guarded(n[7], [] {
        if (auto* sdk = SDKHelper::Instance()) sdk->OnRestart();
    });
    guarded(n[8], [] { LuaBridge::Instance()->OnRestart(); });
    // The empty step just reports the wait to the hook. The loop stands outside because co_await
    // belongs to this routine and cannot be used from a plain void lambda.
    guarded(n[9], [] {});
    while (luaIsInit()) co_await engine::async::NextFrame{};
    guarded(n[10], [&] {
        if (services.restartHttp) services.restartHttp();
    });
    guarded(n[11], [] {
        if (auto* room = FittingRoom::Instance()) room->OnRestart();
    });
    // The asset manager is restarted before the bundle wait; VESKInitState's retry uses the same
    // order.
    guarded(n[12], [] { AssetManager::Instance()->OnRestart(); });
    guarded(n[13], [] {});
    while (bundlesAreInit()) co_await engine::async::NextFrame{};
    // Cleared before the action, which changes the state: by then the teardown is over and
    // IsLeaving() must not report it any more.
    m_leaving = false;
    guarded(n[14], [&] {
        if (_action) _action();
    });
}

} // namespace Client::Library
