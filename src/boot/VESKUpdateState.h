#pragma once
// Second boot state, and the one the game returns to: loads "InitScene",
// shows the update screen, makes the first connection to the game server
// (five silent retries, then an error panel), installs the bundle key of the
// answer, runs the version check and downloads, then the init state.
#include "boot/BootServices.h"
#include "boot/BootState.h"
#include "core/EventReceiver.h"

#include <cstdint>
#include <string>

namespace Client::Library {

class VESKUpdateState : public Boot::BootState {
public:
    static constexpr int SERVER_FULL_CODE = 503;
    // The code of a failure the client finds itself (no address, no client).
    static constexpr int LOCAL_FAILURE_CODE = -1;

    VESKUpdateState() : BootState(EVESKStateType::VESKUpdateState) {}
    void OnEnter(Boot::BootFsm* _fsm) override;
    void OnUpdate(Boot::BootFsm* _fsm, float _elapseSeconds, float _realElapseSeconds) override;

    void ConnectServer();
    void OnServerException(int _code, const std::string& _msg);
    void OnConnectFinished(std::shared_ptr<Boot::ConnectAnswer> _resp);
    std::int32_t ReconnectTime() const { return m_reconnectTime; }

private:
    void OnSceneLoaded();
    void OnKeyReady(bool _smallGameDownloadEnabled);
    void ShowErrorPanel(const char* _panel, const std::string& _reason);
    void Finish();
    void OnUpdateFinish();

    Boot::BootFsm* m_fsm = nullptr;
    std::shared_ptr<EventReceiver> m_eventReceiver;
    std::int32_t m_reconnectTime = 5;
};

} // namespace Client::Library
