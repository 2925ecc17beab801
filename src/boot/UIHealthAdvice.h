#pragma once
// The health-advice notice of the first boot state: shows its text for two
// seconds of scaled game time, then calls m_fadeAction.
#include "core/Delegates.h"
#include "core/UIBase.h"

#include "engine/async/Routine.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace Client::Library {

class UIHealthAdvice : public UIBase {
public:
    static constexpr const char* HEALTH_TEXT =
        "健康游戏忠告\n\n\n   抵制不良游戏，拒绝盗版游戏。\n   注意自我保护，谨防受骗上当。\n"
        "   适度游戏益脑，沉迷游戏伤身。\n   合理安排时间，享受健康生活。";

    engine::Ref<engine::ui::CanvasGroup> m_canvasGroup;
    ActionDelegate m_fadeAction;
    engine::Ref<engine::ui::Text> m_health;

    void start() override;
    void OnUnInit() override;

private:
    engine::async::Routine ShowNotice();
};

} // namespace Client::Library
