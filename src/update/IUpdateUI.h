#pragma once
// The contract between the update manager and the update screen: message
// boxes with one or two buttons, two status lines, progress values, the look
// for enabled or disabled updates, and hooks for start, finish and video.
#include "core/Delegates.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Client::Library::DownLoader {

enum class ETextType { EDownText_1 = 0, EDownText_2 = 1, EStartText = 2, ECount = 3 };

// A message box: its text, the actions of its buttons (each run at most
// once), the button labels and its form (0: OK and Cancel, 1: one centre button).
class CMessageBoxInfo {
public:
    static constexpr const char* __BUTTON_TEXT_OK = "OK";
    static constexpr const char* __BUTTON_TEXT_CANCEL = "Cancel";

    std::string m_content;
    ActionDelegate m_actionOk;
    ActionDelegate m_actionCancel;
    ActionDelegate m_actionCenter;
    std::string m_textOk = __BUTTON_TEXT_OK;
    std::string m_textCancel = __BUTTON_TEXT_CANCEL;
    std::string m_textCenter = __BUTTON_TEXT_OK;
    std::int32_t m_showType = 0;
};
using CMessageBoxInfoPtr = std::shared_ptr<CMessageBoxInfo>;

class IUpdateUI {
public:
    virtual ~IUpdateUI() = default;

    virtual std::int32_t m_showType() const = 0;
    virtual void Setm_showType(std::int32_t _value) = 0;
    virtual void SetMessageBoxCallBack(const CMessageBoxInfoPtr& _info) = 0;
    virtual void SetStartCallBack(ActionDelegate _action, const std::string& _content) = 0;
    virtual void SetMainSlider(float _value) = 0;
    virtual void SetSubSlider(float _value) = 0;
    virtual void SetIsEnableUpdate() = 0;
    virtual void SetText(ETextType _textType, const std::string& _text) = 0;
    virtual void DisableVideo() = 0;
    virtual void SetStartDownloadUI() = 0;
    virtual void ShowDownLoadUI() = 0;
    virtual void CheckShowVideo(std::int64_t totalLength, bool firstDownload) = 0;
    virtual void SetDownLoadFinishUI() = 0;
};
using IUpdateUIPtr = std::shared_ptr<IUpdateUI>;

} // namespace Client::Library::DownLoader
