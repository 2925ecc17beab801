/*
 * Connects to the game server, installs the bundle key from its answer and, if updating is
 * enabled, runs the version check before moving on to the init state. Control passes through
 * callbacks: scene loaded, connected, key ready, finished. The end is signalled by an event on
 * m_eventReceiver, which OnSceneLoaded must have created. Connection errors use up m_reconnectTime
 * before a panel appears, while an empty answer or a bad key shows the panel at once.
 */
#include "boot/VESKUpdateState.h"

#include "boot/BootReport.h"
#include "boot/VESKInitState.h"
#include "core/EventNames.h"
#include "core/LogUtils.h"
#include "platform/NativeDataWrapper.h"
#include "platform/RSADecoder.h"
#include "platform/SDKHelper.h"
#include "resources/ChannelManager.h"
#include "resources/ConfigUtil.h"
#include "resources/ResourcesUIManager.h"

#include "engine/async/Async.h"
#include "engine/core/Format.h"

namespace Client::Library {

using VESKUtility::LogUtils;

void VESKUpdateState::OnEnter(Boot::BootFsm* _fsm) {
    BootState::OnEnter(_fsm);
    m_fsm = _fsm;
    SDKHelper::Call("StartFirstConnect", {});
    Boot::BootStep("loading InitScene");
    if (!Boot::LoadSceneAsync("InitScene", Guarded([this] { OnSceneLoaded(); })))
        LogUtils::LogError("Scene InitScene can not be loaded.");
}

void VESKUpdateState::OnSceneLoaded() {
    m_eventReceiver = EventReceiver::Create();
    m_eventReceiver->OnSubscribe(EventNames::CSE_EVENT_UPDATE_FINISH,
                                 [this](const ObjectArrayPtr&) { OnUpdateFinish(); });
    auto& services = Boot::BootServices::Instance();
    // The update screen is asked for before the leave panel is closed, so the panel does not
    // uncover an empty scene.
    if (services.showUpdateScreen) services.showUpdateScreen();
    auto* panels = ResourcesUIManager::instance();
    if (panels->IsUIExist("UISwitch")) panels->CloseUI("UISwitch", true);
    ChannelManager::Instance()->Init();
    m_reconnectTime = 5;
    ConnectServer();
}

void VESKUpdateState::OnUpdate(Boot::BootFsm* _fsm, float _elapseSeconds, float _realElapseSeconds) {
    BootState::OnUpdate(_fsm, _elapseSeconds, _realElapseSeconds);
    // A foreground download advances only by this per-frame step.
    auto& services = Boot::BootServices::Instance();
    if (services.downLoadingRes) services.downLoadingRes();
}

void VESKUpdateState::ConnectServer() {
    // Read again on each attempt, so a retry uses the address the configuration holds at that
    // moment.
    const std::string server = ConfigUtil::instance()->LoadStrValue("server", std::string()).value_or("");
    Boot::BootStep("connecting to the game server " + server);
    // The service may answer after this state is gone; both callbacks check this handle before
    // they touch any member.
    auto alive = Alive();
    auto onFinished = [this, alive](std::shared_ptr<Boot::ConnectAnswer> resp) {
        if (alive.lock()) OnConnectFinished(std::move(resp));
    };
    auto onException = [this, alive](int code, const std::string& msg) {
        if (alive.lock()) OnServerException(code, msg);
    };
    // No address is a failure the player sees, not a silent stop.
    if (server.empty()) {
        // A local failure takes the same road as a network one, including the reconnects, and
        // these run nested inside this call until the count is used up.
        OnServerException(LOCAL_FAILURE_CODE, "the app configuration has no \"server\" address");
        return;
    }
    auto& services = Boot::BootServices::Instance();
    if (!services.connectServer) {
        OnServerException(LOCAL_FAILURE_CODE, "this build has no game-server client");
        return;
    }
    services.connectServer(server, onFinished, onException);
}

// With the count at 5, failures one to five lower it to 0 and connect again; the sixth shows the
// panel. That makes six attempts, and the reset to 5 gives the player's retry another six.
void VESKUpdateState::OnServerException(int _code, const std::string& _msg) {
    LogUtils::LogError(engine::format("首次连接服务器失败 code = {0}, msg = {1}", _code, _msg));
    if (m_reconnectTime > 0) {
        --m_reconnectTime;
        ConnectServer();
        return;
    }
    m_reconnectTime = 5;
    // The reason names the code and what the transport said (the message
    // of a connect failure is empty).
    std::string why = _msg;
    auto& services = Boot::BootServices::Instance();
    if (why.empty() && services.connectFailureCause) why = services.connectFailureCause();
    // With code 503, no message and no known cause, the reason reads "code 503"; with a cause it
    // becomes "code 503, " and the cause.
    ShowErrorPanel(_code == SERVER_FULL_CODE ? "UIServerFullErrorPanel" : "UIStartConnectErrorPanel",
                   "code " + std::to_string(_code) + (why.empty() ? "" : ", " + why));
}

void VESKUpdateState::ShowErrorPanel(const char* _panel, const std::string& _reason) {
    Boot::BootStep(std::string("showing ") + _panel);
    Boot::BootReport::Instance().PanelShown(_panel, _reason);
    // Must be an ActionDelegate, the one type the panels look for in args[0].
    ActionDelegate retry = Guarded([this] {
        Boot::BootReport::Instance().Resumed();
        ConnectServer();
    });
    ResourcesUIManager::instance()->ShowUI(_panel, MakeObjectArray(retry));
}

namespace {
// The strings are taken by value, as the coroutine outlives the caller's answer object, and the
// job holds its own copies for the worker.
engine::async::Routine deriveKey(std::string priv, std::string desc, std::function<void(bool)> done) {
    // The derivation runs on a worker; the key is installed on the main thread.
    auto job = [priv, desc] {
        try {
            // A trial run: the decrypted result is tested for being empty and then dropped, and
            // any standard exception becomes false. A bad key is thus found before the installed
            // one is touched.
            return !detail::RsaDecryptWithXmlKey(priv, detail::Base64Decode(desc)).empty();
        } catch (const std::exception&) {
            return false;
        }
    };
    bool ok = co_await engine::async::RunOnWorker(job);
    if (ok) {
        try {
            RSADecoder::Instance()->ResetXxKey(priv, desc);
        } catch (const std::exception& e) {
            LogUtils::LogError(std::string("bundle key: ") + e.what());
            // Installing can still throw after a good trial; clearing ok makes done report that as
            // a failure too.
            ok = false;
        }
    }
    if (done) done(ok);
}
} // namespace

void VESKUpdateState::OnConnectFinished(std::shared_ptr<Boot::ConnectAnswer> _resp) {
    if (!_resp) {
        LogUtils::LogError("首次连接服务器失败: the connect answer is empty");
        ShowErrorPanel("UIStartConnectErrorPanel", "the connect answer is empty");
        return;
    }
    Boot::BootStep("connected; installing the bundle key");
    // Copied out because the done callback runs later and does not keep the answer alive.
    const bool enable = _resp->smallGameDownloadEnabled;
    auto alive = Alive();
    auto done = [this, alive, enable](bool ok) {
        if (!alive.lock()) return;
        if (!ok) {
            // A key that cannot be derived fails the connection.
            LogUtils::LogError("首次连接服务器失败: the bundle key can not be derived");
            ShowErrorPanel("UIStartConnectErrorPanel", "the bundle key can not be derived");
            return;
        }
        OnKeyReady(enable);
    };
    Launcher* owner = Launcher::instance();
    if (!owner) return;
    engine::async::startRoutine(owner, deriveKey(_resp->rsaPrivateKey, _resp->rsaDescriptionKey, done));
}

void VESKUpdateState::OnKeyReady(bool _smallGameDownloadEnabled) {
    // The flag is stored before the service is called, since setIsEnableUpdate gets no argument.
    // UISwitch reads the same stored flag.
    NativeDataWrapper::SetIsEnableUpdate(_smallGameDownloadEnabled);
    auto& services = Boot::BootServices::Instance();
    if (services.setIsEnableUpdate) services.setIsEnableUpdate();
    SDKHelper::Call("CheckResource", {});
    // The check runs only with the flag on and a service present. In the other cases Finish is
    // called directly, so the boot goes on without a check.
    if (_smallGameDownloadEnabled && services.checkAppVersion) {
        Boot::BootStep("checking the resource version");
        services.checkAppVersion(Guarded([this] { Finish(); }));
    } else {
        Boot::BootStep(_smallGameDownloadEnabled ? "no update service in this build" : "updating is disabled");
        Finish();
    }
}

void VESKUpdateState::Finish() {
    engine::Log::info("流程执行完毕,开始进入游戏.");
    SDKHelper::Call("CheckFinished", {});
    // The receiver is gone once the finish was handled, so a repeated call broadcasts nothing.
    if (m_eventReceiver) m_eventReceiver->OnBroadcast(EventNames::CSE_EVENT_UPDATE_FINISH);
}

void VESKUpdateState::OnUpdateFinish() {
    // The receiver doubles as a once-only mark: the first event resets it, and a second returns
    // here instead of changing the state twice.
    if (!m_eventReceiver) return;
    m_eventReceiver->OnUnSubscribeAllEvent();
    m_eventReceiver->Destroy();
    m_eventReceiver.reset();
    ChangeState<VESKInitState>(m_fsm);
}

} // namespace Client::Library
