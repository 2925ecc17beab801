/*
 * Shows the panel locked and lets update() unlock the retry button, with m_waitCount telling the
 * two phases apart: above zero means locked, zero means open. The callback from the show arguments
 * waits in m_action until a click. UIStartConnectErrorPanel uses the same two free functions, so a
 * change to them alters both panels.
 */
#include "boot/UIServerFullErrorPanel.h"

#include "platform/SDKHelper.h"
#include "resources/ResourcesUIManager.h"

#include "engine/core/Format.h"
#include "engine/core/Serialized.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"

namespace Client::Library {

// The pointer form of any_cast gives null on a mismatch instead of throwing. The match is exact: a
// raw lambda in args[0] is not an ActionDelegate and yields an empty callback.
ActionDelegate RetryActionOf(const ObjectArrayPtr& _args) {
    if (!_args || _args->empty()) return {};
    const std::any& first = _args->front();
    if (const auto* a = std::any_cast<ActionDelegate>(&first)) return *a;
    return {};
}

void CancelStartupPanel(const std::string& _uiName) {
    ResourcesUIManager::instance()->CloseUI(_uiName, false);
    SDKHelper::Call("Exit", {});
    engine::Application::quit();
}

void UIServerFullErrorPanel::OnInit() {
    UIBase::OnInit();
    if (auto* b = m_retryBtn.get()) b->onClick()->addListener([this] { OnRetryBtnClicked(); });
    if (auto* b = m_cancelBtn.get()) b->onClick()->addListener([this] { OnCancelBtnClicked(); });
}

void UIServerFullErrorPanel::OnShow(const ObjectArrayPtr& args) {
    UIBase::OnShow(args);
    m_action = RetryActionOf(args);
    if (auto* img = m_retryImage.get()) img->setMaterial(m_grayMaterial);
    if (auto* b = m_retryBtn.get()) b->setInteractable(false);
    m_waitTime = static_cast<float>(engine::Time::time()) + 1.0f;
    m_waitCount = 5;
    // The count-down text from the first frame shown, not the template's label.
    if (auto* t = m_retryText.get()) t->setText(engine::format(RETRY_COUNTDOWN, m_waitCount));
}

void UIServerFullErrorPanel::update() {
    if (m_waitCount <= 0) return;
    if (auto* t = m_retryText.get()) t->setText(engine::format(RETRY_COUNTDOWN, m_waitCount));
    const float now = static_cast<float>(engine::Time::time());
    if (now > m_waitTime) {
        // The next deadline counts from now, so a long frame takes off one count, not several.
        // Shown at 10.0, the first frame past 11.0, say 11.02, makes the count 4 and the deadline
        // 12.02.
        m_waitTime = now + 1.0f;
        --m_waitCount;
        if (m_waitCount <= 0) {
            if (auto* t = m_retryText.get()) t->setText(RETRY);
            if (auto* img = m_retryImage.get()) img->setMaterial(nullptr);
            if (auto* b = m_retryBtn.get()) b->setInteractable(true);
        }
    }
}

void UIServerFullErrorPanel::OnRetryBtnClicked() {
    // Closing comes before the action, because a retry that fails at once shows this panel again
    // and a later close would hide it.
    ResourcesUIManager::instance()->CloseUI(m_uiName, false);
    if (m_action) {
        // A local copy is run because such a new show assigns m_action while the callback is still
        // executing.
        auto action = m_action;
        action();
    }
}

void UIServerFullErrorPanel::OnCancelBtnClicked() { CancelStartupPanel(m_uiName); }


} // namespace Client::Library

using Client::Library::UIServerFullErrorPanel;
VESK_SERIALIZED_COMPONENT(Client::Library::UIServerFullErrorPanel, "Client.Library.UIServerFullErrorPanel",
                          Client::Library::UIBase) {
    fields.add("m_retryImage", &UIServerFullErrorPanel::m_retryImage)
        .add("m_retryText", &UIServerFullErrorPanel::m_retryText)
        .add("m_retryBtn", &UIServerFullErrorPanel::m_retryBtn)
        .add("m_cancelBtn", &UIServerFullErrorPanel::m_cancelBtn)
        .add("m_grayMaterial", &UIServerFullErrorPanel::m_grayMaterial);
}
