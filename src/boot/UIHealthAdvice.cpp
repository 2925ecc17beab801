/*
 * Shows the health notice, waits two seconds in a routine and then runs m_fadeAction if one is
 * set.
 */
#include "boot/UIHealthAdvice.h"

#include "engine/async/Async.h"
#include "engine/core/Serialized.h"

namespace Client::Library {

void UIHealthAdvice::start() { engine::async::startRoutine(this, ShowNotice()); }

engine::async::Routine UIHealthAdvice::ShowNotice() {
    // A missing text component skips the text alone; the wait and the action still follow.
    if (auto* text = m_health.get()) text->setText(HEALTH_TEXT);
    co_await engine::async::WaitForSeconds{2.0};
    if (m_fadeAction) {
        // The local copy keeps the callable alive while it runs, even if it replaces m_fadeAction
        // or destroys the panel.
        auto action = m_fadeAction;
        action();
    }
}

void UIHealthAdvice::OnUnInit() {
    UIBase::OnUnInit();
    m_canvasGroup = nullptr;
}


} // namespace Client::Library

using Client::Library::UIHealthAdvice;
VESK_SERIALIZED_COMPONENT(Client::Library::UIHealthAdvice, "Client.Library.UIHealthAdvice", Client::Library::UIBase) {
    fields.add("m_canvasGroup", &UIHealthAdvice::m_canvasGroup).add("m_health", &UIHealthAdvice::m_health);
}
