#pragma once
// CanvasScaler: sets the scale factor of the root canvas on its object.
// Constant pixel size uses scaleFactor as it is; scale with screen size
// compares the canvas's pixel size with the reference resolution: matching
// width or height blends the two axes' scales in log space by
// matchWidthOrHeight (0 width, 1 height), expand takes the smaller scale and
// shrink the larger; constant physical size makes one canvas unit one
// physicalUnit long on the display: the scale is the screen's dots per inch
// (fallbackScreenDPI when unknown) over the unit's count per inch, and the
// canvas's reference pixels per unit become referencePixelsPerUnit times
// that count over defaultSpriteDPI (sprites are drawn at defaultSpriteDPI).
// Applied by the canvas update.
#include "engine/ui/UIBehaviour.h"

#include <glm/glm.hpp>

namespace engine::ui {

class CanvasScaler : public UIBehaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };

    ScaleMode uiScaleMode() const { return m_mode; }
    void setUiScaleMode(ScaleMode m) { m_mode = m; }
    float scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(float s) { m_scaleFactor = s > 0.01f ? s : 0.01f; }
    glm::vec2 referenceResolution() const { return m_reference; }
    void setReferenceResolution(const glm::vec2& r) { m_reference = r; }
    ScreenMatchMode screenMatchMode() const { return m_match; }
    void setScreenMatchMode(ScreenMatchMode m) { m_match = m; }
    float matchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void setMatchWidthOrHeight(float v) { m_matchWidthOrHeight = v < 0 ? 0 : (v > 1 ? 1 : v); }
    float referencePixelsPerUnit() const { return m_referencePixelsPerUnit; }
    void setReferencePixelsPerUnit(float v) { m_referencePixelsPerUnit = v; }
    float defaultSpriteDPI() const { return m_defaultSpriteDPI; }
    void setDefaultSpriteDPI(float v) { m_defaultSpriteDPI = v > 1 ? v : 1; }
    Unit physicalUnit() const { return m_physicalUnit; }
    void setPhysicalUnit(Unit u) { m_physicalUnit = u; }
    float fallbackScreenDPI() const { return m_fallbackScreenDPI; }
    void setFallbackScreenDPI(float v) { m_fallbackScreenDPI = v > 1 ? v : 1; }

    // The scale the current screen gets (what handle() gives the canvas).
    float computeScaleFactor() const;
    // The reference pixels per unit handle() gives the canvas.
    float computeReferencePixelsPerUnit() const;
    // How many of a unit make an inch (72 points, 2.54 centimetres, ...).
    static float perInch(Unit u);
    // Applies the scale to the canvas on the same object (root screen-space canvases only).
    void handle();

private:
    ScaleMode m_mode = ScaleMode::ConstantPixelSize;
    float m_scaleFactor = 1.0f;
    glm::vec2 m_reference{800.0f, 600.0f};
    ScreenMatchMode m_match = ScreenMatchMode::MatchWidthOrHeight;
    float m_matchWidthOrHeight = 0.0f;
    float m_referencePixelsPerUnit = 100.0f;
    Unit m_physicalUnit = Unit::Points;
    float m_defaultSpriteDPI = 96.0f;
    float m_fallbackScreenDPI = 96.0f;
};

} // namespace engine::ui
