#include "platform/SystemConfig.h"

#include "core/EventReceiver.h"
#include "core/LogUtils.h"

#include "engine/core/SceneObject.h"
#include "engine/devices/SystemInfo.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Prefs.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <stdexcept>

namespace Client::Library {

using VESKUtility::LogUtils;
using Quality = ScreenAdapter::GameQuality;

void SystemConfig::Initialize() {
    m_curScreenType = GetScreenType();
    m_gameQuality = static_cast<Quality>(engine::Prefs::getInt(__SYSTEM_CONFIG_KEY, 3));
    m_uiScreenHeight = engine::Prefs::getFloat(__SYSTEM_UI_HEIGHT, 0.0f);
    if (engine::Prefs::getInt("LockFrame", -1) == -1) {
        engine::Application::setTargetFrameRate(200);
        engine::Prefs::setInt("LockFrame", engine::Application::targetFrameRate());
    }
}

void SystemConfig::SetGameQuality(Quality value) {
    m_gameQuality = value;
    engine::Prefs::setInt(__SYSTEM_CONFIG_KEY, static_cast<int>(value));
    ScreenAdapter::SetDesignContentScale(true);
}

void SystemConfig::ChangeQuality() {
    SetGameQuality(GameQuality() == Quality::Low ? Quality::High : Quality::Low);
    LogUtils::Log(static_cast<int>(GameQuality()));
}

void SystemConfig::SetUIScreenHeight(float value) {
    m_uiScreenHeight = value;
    engine::Prefs::setFloat(__SYSTEM_UI_HEIGHT, value);
    EventReceiver::OnBoardCast2All(EventNames::CHANGE_UI_TOP_HEIGHT, MakeObjectArray());
}

int SystemConfig::GetUITopMaxPixel() const {
    int d = engine::Screen::height() - (engine::Screen::width() / 9) * 16;
    return std::min(std::max(0, d), 100);
}

int SystemConfig::GetCurUITopPixel() const {
    return static_cast<int>(static_cast<float>(GetUITopMaxPixel()) * (1.0f - m_uiScreenHeight));
}

void SystemConfig::FitUIScreen(engine::SceneObject* uiObject) const {
    auto* rect = uiObject ? uiObject->getComponent<engine::ui::RectTransform>() : nullptr;
    if (!rect)
        throw std::runtime_error(
            "Object reference not set to an instance of an object: FitUIScreen needs a RectTransform");
    glm::vec2 offset = rect->offsetMax();
    if (m_curScreenType == ScreenTopType::IPhoneUnsafe) offset.y = -88.0f;
    else if (m_curScreenType == ScreenTopType::Android) offset.y = -static_cast<float>(GetCurUITopPixel());
    else return;
    rect->setOffsetMax(offset);
}

bool SystemConfig::IsSupportASTC() {
    using F = engine::devices::TextureFormat;
    static const F formats[] = {F::ASTC_4x4, F::ASTC_5x5, F::ASTC_6x6, F::ASTC_8x8,
                                F::ASTC_4x4, F::ASTC_5x5, F::ASTC_6x6, F::ASTC_8x8};
    for (F f : formats)
        if (!engine::devices::SystemInfo::supportsTextureFormat(f)) {
            LogUtils::Log("设备不支持ASTC.");
            return false;
        }
    return true;
}

} // namespace Client::Library
