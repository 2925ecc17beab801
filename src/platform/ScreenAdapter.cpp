#include "platform/ScreenAdapter.h"

#include "core/LogUtils.h"
#include "platform/SystemConfig.h"

#include "engine/runtime/Application.h"

#include <cmath>

namespace Client::Library {

using VESKUtility::LogUtils;

int ScreenAdapter::GetHeight(GameQuality _quality) {
    return _quality == GameQuality::Low ? __LOW_HEIGHT : __HIGH_HEIGHT;
}

ScreenAdapter::GameQuality ScreenAdapter::GetMachineGameQuality() {
    auto config = SystemConfig::Instance();
    if (config->GameQuality() == GameQuality::None) {
        LogUtils::Log("默认设置.");
        config->SetGameQuality(GameQuality::Low);
        return GameQuality::Low;
    }
    return config->GameQuality();
}

glm::vec2 ScreenAdapter::CalculateResolution(float _width, float _height, float _designHeight) {
    float ratio = _width / _height;
    float h = _designHeight > _height ? _height : _designHeight;
    float w = h * ratio;
    if (w > _width) {
        w = _width;
        h = _height;
    }
    w = std::trunc(w);
    h = std::trunc(h);
    // The width's parity always flips.
    w = std::fmod(w, 2.0f) == 0.0f ? w + 1.0f : w - 1.0f;
    return {w, h};
}

void ScreenAdapter::SetDesignContentScale(bool _force) {
    if (_force || (m_scaleWidth == 0 && m_scaleHeight == 0)) {
        if (m_originalWidth == 0 && m_originalHeight == 0) {
            m_originalWidth = engine::Screen::displayWidth();
            m_originalHeight = engine::Screen::displayHeight();
        }
        float w = static_cast<float>(engine::Screen::displayWidth());
        float h = static_cast<float>(engine::Screen::displayHeight());
        if (_force && m_originalWidth != 0 && m_originalHeight != 0) {
            w = static_cast<float>(m_originalWidth);
            h = static_cast<float>(m_originalHeight);
        }
        glm::vec2 r = CalculateResolution(w, h, static_cast<float>(GetHeight(GetMachineGameQuality())));
        m_scaleWidth = static_cast<int>(r.x);
        m_scaleHeight = static_cast<int>(r.y);
    }
    if (m_scaleWidth > 0 && m_scaleHeight > 0) engine::Screen::setResolution(m_scaleWidth, m_scaleHeight, true);
}

void ScreenAdapter::ResetForTests() {
    m_originalWidth = m_originalHeight = 0;
    m_scaleWidth = m_scaleHeight = 0;
}

} // namespace Client::Library
