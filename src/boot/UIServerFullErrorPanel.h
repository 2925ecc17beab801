#pragma once
// The server-full panel (code 503): retry is greyed and counts down five
// seconds of scaled game time before it can be clicked; cancel tells the SDK
// "Exit" and quits. args[0] of the show is the retry callback.
#include "core/Delegates.h"
#include "core/UIBase.h"

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <memory>

namespace Client::Library {

// The retry callback in args[0]; empty when absent or of another type.
ActionDelegate RetryActionOf(const ObjectArrayPtr& _args);
// Closes the panel without destroying it, sends "Exit" and quits.
void CancelStartupPanel(const std::string& _uiName);

class UIServerFullErrorPanel : public UIBase {
public:
    static constexpr const char* RETRY_COUNTDOWN = "{0}秒后重试";
    static constexpr const char* RETRY = "Retry";

    engine::Ref<engine::ui::Image> m_retryImage;
    engine::Ref<engine::ui::Text> m_retryText;
    engine::Ref<engine::ui::Button> m_retryBtn;
    engine::Ref<engine::ui::Button> m_cancelBtn;
    std::shared_ptr<engine::Material> m_grayMaterial;
    ActionDelegate m_action;
    float m_waitTime = 0;
    std::int32_t m_waitCount = 5;

    void OnInit() override;
    void OnShow(const ObjectArrayPtr& args) override;
    void update() override;
    void OnRetryBtnClicked();
    void OnCancelBtnClicked();
};

} // namespace Client::Library
