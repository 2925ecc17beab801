#include "boot/VESKYXJKTipsState.h"

#include "boot/UIHealthAdvice.h"
#include "boot/VESKUpdateState.h"
#include "core/EventNames.h"
#include "core/LogUtils.h"
#include "resources/ResourcesUIManager.h"

namespace Client::Library {

using VESKUtility::LogUtils;

void VESKYXJKTipsState::OnEnter(Boot::BootFsm* _fsm) {
    BootState::OnEnter(_fsm);
    m_eventReceiver = EventReceiver::Create();
    m_eventReceiver->OnSubscribe(EventNames::CSE_EVENT_JKTIPS_FADE_FINISH,
                                 [this, _fsm](const ObjectArrayPtr&) { OnFadeFinish(_fsm); });
    m_entered = false;
}

void VESKYXJKTipsState::OnUpdate(Boot::BootFsm* _fsm, float _elapseSeconds, float _realElapseSeconds) {
    BootState::OnUpdate(_fsm, _elapseSeconds, _realElapseSeconds);
    if (m_entered) return;
    m_entered = true;
    Boot::BootStep("health advice");
    auto* panel = dynamic_cast<UIHealthAdvice*>(
        ResourcesUIManager::instance()->ShowUI("UIHealthAdvice", MakeObjectArray()));
    if (!panel) {
        LogUtils::LogError("UIHealthAdvice panel is missing.");
        return;
    }
    std::weak_ptr<EventReceiver> receiver = m_eventReceiver;
    panel->m_fadeAction = [receiver] {
        if (auto r = receiver.lock()) r->OnBroadcast(EventNames::CSE_EVENT_JKTIPS_FADE_FINISH);
    };
}

void VESKYXJKTipsState::OnFadeFinish(Boot::BootFsm* _fsm) {
    if (!m_eventReceiver) return;
    m_eventReceiver->OnUnSubscribeAllEvent();
    m_eventReceiver->Destroy();
    m_eventReceiver.reset();
    ChangeState<VESKUpdateState>(_fsm);
}

} // namespace Client::Library
