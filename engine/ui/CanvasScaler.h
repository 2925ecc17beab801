#pragma once
// CanvasScaler: sets the scale factor of the root canvas on its object.
// Constant pixel size uses scaleFactor as it is; scale with screen size
// compares the canvas's pixel size with the reference resolution: matching
// width or height blends the two axes' scales in log space by
// matchWidthOrHeight (0 width, 1 height), expand takes the smaller scale and
// shrink the larger; constant physical size uses the screen's dots per inch
// over defaultSpriteDPI. Applied by the canvas update.
#include "engine/ui/UIBehaviour.h"

#include <glm/glm.hpp>

namespace engine::ui {

class CanvasScaler : public UIBehaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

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
    float fallbackScreenDPI() const { return m_fallbackScreenDPI; }
    void setFallbackScreenDPI(float v) { m_fallbackScreenDPI = v > 1 ? v : 1; }

    // The scale the current screen gets (what handle() gives the canvas).
    float computeScaleFactor() const;
    // Applies the scale to the canvas on the same object (root screen-space canvases only).
    void handle();

private:
    ScaleMode m_mode = ScaleMode::ConstantPixelSize;
    float m_scaleFactor = 1.0f;
    glm::vec2 m_reference{800.0f, 600.0f};
    ScreenMatchMode m_match = ScreenMatchMode::MatchWidthOrHeight;
    float m_matchWidthOrHeight = 0.0f;
    float m_referencePixelsPerUnit = 100.0f;
    float m_defaultSpriteDPI = 96.0f;
    float m_fallbackScreenDPI = 96.0f;
};

} // namespace engine::ui
