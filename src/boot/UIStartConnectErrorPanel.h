#pragma once
// The start-up connection error panel: the text "__STR_CONNECT_ERROR", retry
// (args[0] of the show) clickable at once, cancel sends "Exit" and quits.
#include "core/Delegates.h"
#include "core/UIBase.h"

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Client::Library {

class UIStartConnectErrorPanel : public UIBase {
public:
    engine::Ref<engine::ui::Button> m_retryBtn;
    engine::Ref<engine::ui::Button> m_cancelBtn;
    engine::Ref<engine::ui::Text> m_noticeText;
    ActionDelegate m_action;

    void OnInit() override;
    void OnShow(const ObjectArrayPtr& args) override;
    void OnRetryBtnClicked();
    void OnCancelBtnClicked();
};

} // namespace Client::Library
