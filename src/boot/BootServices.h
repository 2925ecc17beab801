#pragma once
// The services the boot states reach beyond the core: the game-server
// connect, the hot update and its screen, the hot-fix patches, the HTTP
// restart. Each is one hook, filled by BootWiring with the real classes of
// this build; tests put their own in. An empty hook is a service this build
// does not have (see each default below). Main thread only.
#include "core/Delegates.h"

#include <functional>
#include <memory>
#include <string>

namespace Client::Library::Boot {

// The fields of the connect answer the boot reads.
struct ConnectAnswer {
    std::string rsaPrivateKey;
    std::string rsaDescriptionKey;
    bool smallGameDownloadEnabled = false;
};
using ConnectFinished = std::function<void(std::shared_ptr<ConnectAnswer>)>;

struct BootServices {
    // Sets the game-server address and connects; exactly one callback runs
    // per attempt (null answer: the exchange gave no usable answer).
    // Without it every attempt fails with code -1.
    std::function<void(const std::string& _server, ConnectFinished _onFinished, ExceptionAction _onException)>
        connectServer;
    // Shows the update screen and hands it to the update manager.
    std::function<void()> showUpdateScreen;
    // Passes the update-enabled flag to the update screen.
    std::function<void()> setIsEnableUpdate;
    // Version check and foreground download; calls _done once the game may
    // start. Without it: nothing to update, _done at once.
    std::function<void(ActionDelegate _done)> checkAppVersion;
    // The update manager's per-frame step.
    std::function<void()> downLoadingRes;
    std::function<void()> cancelDownloading;
    // Applies the hot-fix patch files.
    std::function<void()> patch;
    // Restarts the game-server client.
    std::function<void()> restartHttp;
    // The transport's cause of the last failed connect attempt, in words
    // ("Couldn't connect to server"); empty when it gave none.
    std::function<std::string()> connectFailureCause;

    // WireDefaults ran (the launcher wires an unwired set).
    bool wired = false;

    static BootServices& Instance();
    // Fills every hook with this build's classes (BootWiring.cpp).
    void WireDefaults();
    void Clear() { *this = BootServices{}; }
};

} // namespace Client::Library::Boot
