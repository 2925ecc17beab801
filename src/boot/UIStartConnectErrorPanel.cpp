/*
 * Shows a fixed error text with two buttons and keeps the retry callback of the latest show in
 * m_action. Reading that callback and the cancel road are shared with UIServerFullErrorPanel.
 */
#include "boot/UIStartConnectErrorPanel.h"

#include "boot/UIServerFullErrorPanel.h"
#include "resources/LocalResManager.h"
#include "resources/ResourcesUIManager.h"

#include "engine/core/Serialized.h"

namespace Client::Library {

void UIStartConnectErrorPanel::OnInit() {
    UIBase::OnInit();
    if (auto* b = m_retryBtn.get()) b->onClick()->addListener([this] { OnRetryBtnClicked(); });
    if (auto* b = m_cancelBtn.get()) b->onClick()->addListener([this] { OnCancelBtnClicked(); });
}

void UIStartConnectErrorPanel::OnShow(const ObjectArrayPtr& args) {
    UIBase::OnShow(args);
    // Written on each show, since VESKInitState::Fail replaces this text after ShowUI; without it
    // a later connection error would keep the init error's words.
    if (auto* t = m_noticeText.get()) t->setText(LocalResManager::Instance()->TryGetLangStr("__STR_CONNECT_ERROR"));
    m_action = RetryActionOf(args);
}

void UIStartConnectErrorPanel::OnRetryBtnClicked() {
    ResourcesUIManager::instance()->CloseUI(m_uiName, false);
    if (m_action) {
        // The copy outlives a new OnShow, which overwrites m_action if the retry fails before it
        // returns.
        auto action = m_action;
        action();
    }
}

void UIStartConnectErrorPanel::OnCancelBtnClicked() { CancelStartupPanel(m_uiName); }


} // namespace Client::Library

using Client::Library::UIStartConnectErrorPanel;
VESK_SERIALIZED_COMPONENT(Client::Library::UIStartConnectErrorPanel, "Client.Library.UIStartConnectErrorPanel",
                          Client::Library::UIBase) {
    fields.add("m_retryBtn", &UIStartConnectErrorPanel::m_retryBtn)
        .add("m_cancelBtn", &UIStartConnectErrorPanel::m_cancelBtn)
        .add("m_noticeText", &UIStartConnectErrorPanel::m_noticeText);
}
