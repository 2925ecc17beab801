#pragma once
// Last boot state: enters the Lua game and pumps the update manager and the
// swipe module each frame. Leaving ("CSE_EVENT_LEAVE_GAMERUN_STATE", or the in-game update)
// tears the framework down in a fixed order, waits for the Lua environment
// and the bundle manager to end, and returns to the update state through
// "InitScene". Each leave step runs in its own guard: an error is logged
// and the road goes on to its end.
#include "boot/BootState.h"
#include "core/EventReceiver.h"

#include "engine/async/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace Client::Library {

class VESKGameRunState : public Boot::BootState {
public:
    VESKGameRunState() : BootState(EVESKStateType::VESKGameRunState) {}
    void OnEnter(Boot::BootFsm* _fsm) override;
    void OnUpdate(Boot::BootFsm* _fsm, float _elapseSeconds, float _realElapseSeconds) override;

    void EnterGame();
    void LeaveGame(std::function<void()> _action);
    bool IsLeaving() const { return m_leaving; }

    // The names of the leave steps, in order (for logs and tests).
    static const std::vector<std::string>& LeaveSteps();
    // Called before each leave step runs with its name (tests).
    static inline std::function<void(const std::string&)> s_onLeaveStep;

private:
    using Boot::BootState::OnLeave; // the state machine's leave, beside the event handler below
    void OnLeave();
    void OnInGameUpdate();
    void DropReceiver();
    void ReturnStep();
    engine::async::Routine LeaveRoutine(std::function<void()> _action);

    Boot::BootFsm* m_fsm = nullptr;
    std::shared_ptr<EventReceiver> m_eventReceiver;
    bool m_leaving = false;
};

} // namespace Client::Library
