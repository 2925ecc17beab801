// The boot's hooks filled with the classes of this build. A build without
// the game-server client or the hot update (their headers absent) keeps the
// defaults BootServices.h gives for their hooks.
#include "boot/BootServices.h"

#include "resources/ResourcesUIManager.h"

#if __has_include("net/HttpBehaviour.h")
#include "net/HttpBehaviour.h"
// Set when the game-server client's header is present; it decides below whether the connect,
// restart and failure-cause hooks are filled.
#define VESK_BOOT_HAS_HTTP 1
#endif
#if __has_include("update/UIUpdate.h")
#include "update/UIUpdate.h"
#include "update/UpdateManager.h"
// Guards the update hooks; the address source for the update manager needs the HTTP macro as well.
#define VESK_BOOT_HAS_UPDATE 1
#endif
#if __has_include("update/HotfixPatchManager.h")
#include "update/HotfixPatchManager.h"
#define VESK_BOOT_HAS_HOTFIX 1
#endif

namespace Client::Library::Boot {

// Launcher::start calls this for a set not yet wired. Each lambda looks its singleton up when the
// hook runs, so no Instance() is called during wiring.
void BootServices::WireDefaults() {
    // Resets wired along with the hooks, so the flag has to be set after it.
    Clear();
    wired = true;
#ifdef VESK_BOOT_HAS_HTTP
    connectServer = [](const std::string& _server, ConnectFinished _onFinished, ExceptionAction _onException) {
        auto* http = HttpBehaviour::Instance();
        http->SetServerURL(_server);
        // _onFinished is captured by copy because the answer may arrive after this hook has
        // returned.
        http->ConnectServer(
            [_onFinished](std::shared_ptr<ConnectResp> resp) {
                // A null response stays a null answer, which is how the caller learns that the
                // exchange gave nothing usable.
                std::shared_ptr<ConnectAnswer> answer;
                if (resp) {
                    answer = std::make_shared<ConnectAnswer>();
                    answer->rsaPrivateKey = resp->rsaPrivateKey;
                    answer->rsaDescriptionKey = resp->rsaDescriptionKey;
                    answer->smallGameDownloadEnabled = resp->smallGameDownloadEnabled;
                }
                if (_onFinished) _onFinished(answer);
            },
            _onException);
    };
#ifdef VESK_BOOT_HAS_UPDATE
    // The version check goes to the game server's address.
    UpdateManager::ServerUrlSource = [] {
        // Without a live client the address is empty; Inited and Destroyed are asked before
        // Instance is used.
        if (!HttpBehaviour::Inited() || HttpBehaviour::Destroyed()) return std::string();
        std::string url = HttpBehaviour::Instance()->ServerURL();
        // "host" becomes "host/" and "host/" stays as it is; an empty address stays empty instead
        // of turning into a lone slash.
        if (!url.empty() && url.back() != '/') url += '/';
        return url;
    };
#endif
    restartHttp = [] {
        if (HttpBehaviour::Inited() && !HttpBehaviour::Destroyed()) HttpBehaviour::Instance()->OnRestart();
    };
    connectFailureCause = [] {
        if (!HttpBehaviour::Inited() || HttpBehaviour::Destroyed()) return std::string();
        // A null login channel is reported as an empty cause.
        auto* login = HttpBehaviour::Instance()->LoginChannel();
        return login ? login->LastCause() : std::string();
    };
#endif
#ifdef VESK_BOOT_HAS_UPDATE
    showUpdateScreen = [] {
        auto* panel = ResourcesUIManager::instance()->ShowUI("UIUpdate", MakeObjectArray());
        // A null panel or one of another class gives null here, and the manager is then handed a
        // null screen.
        auto* screen = dynamic_cast<UIUpdate*>(panel);
        // The panel is owned by the scene; the manager only points at it.
        UpdateManager::Instance()->SetUpdateUI(screen ? DownLoader::IUpdateUIPtr(screen, [](DownLoader::IUpdateUI*) {})
                                                      : nullptr);
    };
    setIsEnableUpdate = [] { UpdateManager::Instance()->SetIsEnableUpdate(); };
    checkAppVersion = [](ActionDelegate _done) { UpdateManager::Instance()->CheckAppVersion(std::move(_done)); };
    downLoadingRes = [] { UpdateManager::Instance()->DownLoadingRes(); };
    cancelDownloading = [] { UpdateManager::Instance()->CancelDownloading(); };
#endif
#ifdef VESK_BOOT_HAS_HOTFIX
    patch = [] { HotfixPatchManager::Instance()->Patch(); };
#endif
}

} // namespace Client::Library::Boot
