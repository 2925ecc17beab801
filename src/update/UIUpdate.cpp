#include "update/UIUpdate.h"

#include "platform/FileTools.h"

#include "platform/NativeDataWrapper.h"

#include "engine/core/Serialized.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Texture.h"

#include <filesystem>
#include <system_error>

namespace Client::Library {

using DownLoader::CMessageBoxInfo;
using DownLoader::CMessageBoxInfoPtr;

namespace {

void setActive(engine::SceneObject* obj, bool active) {
    if (obj) obj->setActive(active);
}

template <typename C>
void setActive(const engine::Ref<C>& c, bool active) {
    if (c) c->sceneObject()->setActive(active);
}

void setLabel(const engine::Ref<Client::UI::ButtonZuzeva>& button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->NameText()) label->setText(text);
}

// A release handler of one button of the box: hides the box, then runs that
// button's action once.
Client::Library::BoolAction handler(const engine::Ref<engine::SceneObject>& box, const CMessageBoxInfoPtr& info,
                                    ActionDelegate CMessageBoxInfo::*action) {
    return [box, info, action](bool) {
        if (box) box->setActive(false);
        ActionDelegate run = std::move((*info).*action);
        (*info).*action = nullptr;
        if (run) run();
    };
}

} // namespace

void UIUpdate::OnInit() {
    UIBase::OnInit();
    setActive(m_processBarObject.get(), false);
    SetText(ETextType::EDownText_1, "");
    SetText(ETextType::EDownText_2, "");
    if (m_videoBlackMask) m_videoBlackMask->setColor(engine::Color(1, 1, 1, 0));
    m_showVideo = false;
}

void UIUpdate::SetMessageBoxCallBack(const CMessageBoxInfoPtr& _info) {
    if (!_info) return;
    setActive(m_messageBox.get(), true);
    if (m_messageContent) m_messageContent->setText(_info->m_content);
    if (_info->m_showType == 0) {
        setActive(m_confirmBtn, false);
        setActive(m_okBtn, true);
        setLabel(m_okBtn, _info->m_textOk);
        if (m_okBtn) m_okBtn->PointerUp = handler(m_messageBox, _info, &CMessageBoxInfo::m_actionOk);
        setActive(m_cancelBtn, true);
        setLabel(m_cancelBtn, _info->m_textCancel);
        if (m_cancelBtn) m_cancelBtn->PointerUp = handler(m_messageBox, _info, &CMessageBoxInfo::m_actionCancel);
    } else if (_info->m_showType == 1) {
        setActive(m_okBtn, false);
        setActive(m_cancelBtn, false);
        setActive(m_confirmBtn, true);
        setLabel(m_confirmBtn, _info->m_textCenter);
        if (m_confirmBtn) m_confirmBtn->PointerUp = handler(m_messageBox, _info, &CMessageBoxInfo::m_actionCenter);
    }
}

void UIUpdate::SetStartCallBack(ActionDelegate _action, const std::string& _content) {
    auto info = std::make_shared<CMessageBoxInfo>();
    info->m_showType = 1;
    info->m_content = _content;
    info->m_actionCenter = [action = std::move(_action)] {
        if (action) action();
    };
    SetMessageBoxCallBack(info);
}

void UIUpdate::SetIsEnableUpdate() {
    const bool enabled = NativeDataWrapper::IsEnableUpdate();
    setActive(m_loadingAnimation.get(), enabled);
    setActive(m_BackgroundRawImage, enabled);
    setActive(m_enableBg, enabled);
    setActive(m_DisableUpdateRawImage, !enabled);
    setActive(m_disableBg, !enabled);
}

void UIUpdate::SetText(ETextType _textType, const std::string& _text) {
    const int index = static_cast<int>(_textType);
    if (index < 0 || index >= static_cast<int>(m_texts.size())) return;
    if (auto& text = m_texts[static_cast<std::size_t>(index)])
        text->setText(NativeDataWrapper::IsEnableUpdate() ? _text : std::string());
}

void UIUpdate::ShowDownLoadUI() {
    if (m_processBarObject && !m_processBarObject->activeSelf()) m_processBarObject->setActive(true);
}

engine::async::Task<void> UIUpdate::LoadBackgroudImage(std::string imgName, engine::Ref<engine::ui::RawImage> img) {
    const std::string folder = VESKUtility::FileTools::GetPlatformPath() + "/sources/product/loginbg/";
    std::error_code ec;
    if (std::filesystem::exists(folder + imgName, ec)) {
        auto req = engine::net::WebRequest::get("file://" + folder + imgName);
        auto sent = req->send();
        co_await sent;
        if (req->result() == engine::net::WebResult::Success && img) {
            auto texture = std::make_shared<engine::Texture2D>(2, 2);
            const std::string& data = req->data();
            if (texture->loadImage(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())) {
                texture->setWrapMode(engine::TextureWrapMode::Clamp);
                img->setTexture(texture);
            }
        }
    }
    if (img) img->setEnabled(true);
}

} // namespace Client::Library

VESK_SERIALIZED_COMPONENT(Client::Library::UIUpdate, "Client.Library.UIUpdate", Client::Library::UIBase) {
    using U = Client::Library::UIUpdate;
    fields.add("m_messageBox", &U::m_messageBox)
        .add("m_messageContent", &U::m_messageContent)
        .add("m_cancelBtn", &U::m_cancelBtn)
        .add("m_confirmBtn", &U::m_confirmBtn)
        .add("m_okBtn", &U::m_okBtn)
        .add("m_processBarObject", &U::m_processBarObject)
        .add("m_mainProgressBarText", &U::m_mainProgressBarText)
        .add("m_subProgressBarText", &U::m_subProgressBarText)
        .add("m_texts", &U::m_texts)
        .add("m_loadingAnimation", &U::m_loadingAnimation)
        .add("m_showType", &U::m_showType, &U::Setm_showType)
        .add("m_videoGameObj", &U::m_videoGameObj)
        .add("m_videoBlackMask", &U::m_videoBlackMask)
        .add("m_BackgroundRawImage", &U::m_BackgroundRawImage)
        .add("m_DisableUpdateRawImage", &U::m_DisableUpdateRawImage)
        .add("m_enableBg", &U::m_enableBg)
        .add("m_disableBg", &U::m_disableBg)
        .add("m_loadingText", &U::m_loadingText)
        .add("m_showVideo", &U::m_showVideo);
}
