#pragma once
// The leave-game transition panel: the enabled or the disabled background,
// by the device's update-enabled flag read once at creation, and the text
// "__STR_LOGOUT_TEXT".
#include "core/UIBase.h"

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Client::Library {

class UISwitch : public UIBase {
public:
    engine::Ref<engine::ui::RawImage> m_BackgroundRawImage;
    engine::Ref<engine::ui::RawImage> m_DisableUpdateRawImage;
    engine::Ref<engine::ui::RawImage> m_enableBg;
    engine::Ref<engine::ui::RawImage> m_disableBg;
    engine::Ref<engine::ui::Text> m_logoutText;

    void OnInit() override;
};

// A panel template with no behaviour of its own.
class UISplashLogo : public UIBase {};

} // namespace Client::Library
