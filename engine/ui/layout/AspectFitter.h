#pragma once
// AspectFitter: sizes its own rectangle to an aspect ratio (width /
// height). Modes:
//   0 None: leaves the rectangle alone;
//   1 WidthControlsHeight: height = width / aspectRatio;
//   2 HeightControlsWidth: width = height * aspectRatio;
//   3 FitInParent: the largest rectangle of the ratio inside the parent,
//     centred on it (anchors 0..1, the size beyond the parent's shared
//     around the centre whatever the pivot);
//   4 EnvelopeParent: the smallest rectangle of the ratio covering the
//     parent, centred likewise.
// It runs as a self driver in the layout pass: a change of its settings,
// of its rectangle or (for modes 3 and 4) of its parent's marks it.
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine::ui {

class RectTransform;

class AspectFitter : public UIBehaviour, public SelfLayoutDriver {
public:
    enum class Mode { None = 0, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectFitter() = default;
    AspectFitter(const AspectFitter& o)
        : UIBehaviour(o), SelfLayoutDriver(o), m_mode(o.m_mode), m_aspectRatio(o.m_aspectRatio) {}

    Mode aspectMode() const { return m_mode; }
    void setAspectMode(Mode m);
    float aspectRatio() const { return m_aspectRatio; }
    // Ratios at or below 0 are refused (kept at the smallest positive float).
    void setAspectRatio(float r);

    void setLayoutHorizontal() override { fit(); }
    void setLayoutVertical() override {}
    // Applies the mode now.
    void fit();

    void onEnable() override { setDirty(); }
    void onDisable() override;
    void onRectTransformDimensionsChange() override;
    void onTransformParentChanged() override { setDirty(); }
    void onValidate() override { setDirty(); }

private:
    void setDirty();
    Mode m_mode = Mode::None;
    float m_aspectRatio = 1.0f;
    bool m_fitting = false;
};

} // namespace engine::ui
