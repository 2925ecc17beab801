#include "engine/ui/CanvasScaler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/runtime/Application.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float CanvasScaler::computeScaleFactor() const {
    switch (m_mode) {
    case ScaleMode::ConstantPixelSize: return m_scaleFactor;
    case ScaleMode::ConstantPhysicalSize: {
        float dpi = Screen::dpi();
        if (dpi <= 0) dpi = m_fallbackScreenDPI;
        return dpi / perInch(m_physicalUnit);
    }
    case ScaleMode::ScaleWithScreenSize: break;
    }
    const Canvas* canvas = getComponent<Canvas>();
    glm::vec2 screen = canvas ? canvas->pixelRect().size()
                              : glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (m_reference.x <= 0 || m_reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float sx = screen.x / m_reference.x, sy = screen.y / m_reference.y;
    switch (m_match) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    const float lw = std::log2(sx), lh = std::log2(sy);
    return std::exp2(lw + (lh - lw) * m_matchWidthOrHeight);
}

float CanvasScaler::perInch(Unit u) {
    switch (u) {
    case Unit::Centimeters: return 2.54f;
    case Unit::Millimeters: return 25.4f;
    case Unit::Inches: return 1.0f;
    case Unit::Points: return 72.0f;
    case Unit::Picas: return 6.0f;
    }
    return 72.0f;
}

float CanvasScaler::computeReferencePixelsPerUnit() const {
    if (m_mode != ScaleMode::ConstantPhysicalSize) return m_referencePixelsPerUnit;
    return m_referencePixelsPerUnit * perInch(m_physicalUnit) / m_defaultSpriteDPI;
}

void CanvasScaler::handle() {
    Canvas* canvas = getComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas() || canvas->renderMode() == RenderMode::WorldSpace) return;
    canvas->setScaleFactor(computeScaleFactor());
    canvas->setReferencePixelsPerUnit(computeReferencePixelsPerUnit());
}

} // namespace engine::ui

using engine::ui::CanvasScaler;

VESK_SERIALIZED_COMPONENT(engine::ui::CanvasScaler, "Engine.UI.CanvasScaler") {
    fields
        .enumeration("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::setUiScaleMode,
                     {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                      {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
                      {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}})
        .add("scaleFactor", &CanvasScaler::scaleFactor, &CanvasScaler::setScaleFactor)
        .add("referenceResolution", &CanvasScaler::referenceResolution, &CanvasScaler::setReferenceResolution)
        .enumeration("screenMatchMode", &CanvasScaler::screenMatchMode, &CanvasScaler::setScreenMatchMode,
                     {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                      {"Expand", CanvasScaler::ScreenMatchMode::Expand},
                      {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}})
        .add("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, &CanvasScaler::setMatchWidthOrHeight)
        .add("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit, &CanvasScaler::setReferencePixelsPerUnit)
        .enumeration("physicalUnit", &CanvasScaler::physicalUnit, &CanvasScaler::setPhysicalUnit,
                     {{"Centimeters", CanvasScaler::Unit::Centimeters},
                      {"Millimeters", CanvasScaler::Unit::Millimeters},
                      {"Inches", CanvasScaler::Unit::Inches},
                      {"Points", CanvasScaler::Unit::Points},
                      {"Picas", CanvasScaler::Unit::Picas}})
        .add("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI, &CanvasScaler::setDefaultSpriteDPI)
        .add("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI, &CanvasScaler::setFallbackScreenDPI);
}
