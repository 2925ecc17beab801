#pragma once
// The update screen: the built-in panel "UIUpdate" (template
// resources/builtin/Prefabs/UI/UIUpdate.prefab). It shows the update
// manager's message boxes with one or two buttons, two status lines (blank
// while updates are disabled) and the progress area, and switches between
// the backgrounds of the enabled and the disabled look. The progress
// widgets, the slider hooks and the video hooks are left to the panel.
#include "update/IUpdateUI.h"

#include "core/UIBase.h"
#include "ui/controls/ButtonZuzeva.h"

#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Client::Library {

class UIUpdate : public UIBase, public DownLoader::IUpdateUI {
public:
    using ETextType = DownLoader::ETextType;

    // ---- wired on the panel ----
    engine::Ref<engine::SceneObject> m_messageBox;
    engine::Ref<engine::ui::Text> m_messageContent;
    engine::Ref<Client::UI::ButtonZuzeva> m_cancelBtn;
    engine::Ref<Client::UI::ButtonZuzeva> m_confirmBtn;
    engine::Ref<Client::UI::ButtonZuzeva> m_okBtn;
    engine::Ref<engine::SceneObject> m_processBarObject;
    engine::Ref<engine::ui::Text> m_mainProgressBarText;
    engine::Ref<engine::ui::Text> m_subProgressBarText;
    std::vector<engine::Ref<engine::ui::Text>> m_texts = std::vector<engine::Ref<engine::ui::Text>>(3);
    engine::Ref<engine::SceneObject> m_loadingAnimation; // may be missing
    engine::Ref<engine::SceneObject> m_videoGameObj;
    engine::Ref<engine::ui::RawImage> m_videoBlackMask;
    engine::Ref<engine::ui::RawImage> m_BackgroundRawImage;
    engine::Ref<engine::ui::RawImage> m_DisableUpdateRawImage;
    engine::Ref<engine::ui::RawImage> m_enableBg;
    engine::Ref<engine::ui::RawImage> m_disableBg;
    engine::Ref<engine::ui::Text> m_loadingText;
    bool m_showVideo = false;

    void OnInit() override;

    // ---- IUpdateUI ----
    std::int32_t m_showType() const override { return m_showTypeValue; }
    void Setm_showType(std::int32_t _value) override { m_showTypeValue = _value; }
    void SetMessageBoxCallBack(const DownLoader::CMessageBoxInfoPtr& _info) override;
    void SetStartCallBack(ActionDelegate _action, const std::string& _content) override;
    void SetMainSlider(float) override {}
    void SetSubSlider(float) override {}
    void SetIsEnableUpdate() override;
    void SetText(ETextType _textType, const std::string& _text) override;
    void DisableVideo() override {}
    void SetStartDownloadUI() override {}
    void ShowDownLoadUI() override;
    void CheckShowVideo(std::int64_t, bool) override {}
    void SetDownLoadFinishUI() override {}

    // Puts the picture platform folder/sources/product/loginbg/<imgName>
    // into img when it is there; img is enabled in any case.
    engine::async::Task<void> LoadBackgroudImage(std::string imgName, engine::Ref<engine::ui::RawImage> img);

private:
    std::int32_t m_showTypeValue = 0;
};

} // namespace Client::Library
