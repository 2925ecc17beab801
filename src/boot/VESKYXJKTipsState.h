#pragma once
// First boot state: the health-advice notice, then the update state.
#include "boot/BootState.h"
#include "core/EventReceiver.h"

namespace Client::Library {

class VESKYXJKTipsState : public Boot::BootState {
public:
    VESKYXJKTipsState() : BootState(EVESKStateType::VESKYXJKTipsState) {}
    void OnEnter(Boot::BootFsm* _fsm) override;
    void OnUpdate(Boot::BootFsm* _fsm, float _elapseSeconds, float _realElapseSeconds) override;

private:
    void OnFadeFinish(Boot::BootFsm* _fsm);
    std::shared_ptr<EventReceiver> m_eventReceiver;
    bool m_entered = false;
};

} // namespace Client::Library
