#pragma once
// StencilMask: masks everything below it by the shape of the graphic on
// its object, as a stencil would. State, set by the clipping pass each
// canvas update: a mask with a graphic and active is at depth d = 1 + the
// number of such masks above it; its own graphic writes level d (the draw
// record's maskShape, shapeVisible = showMaskGraphic); every maskable
// graphic below it draws only where the stencil holds its depth
// (stencilDepth = the depth of the nearest mask above). A graphic that
// leaves every mask goes back to depth 0. Without a graphic the mask masks
// nothing. No pixel is drawn: the depths are the state a draw would use.
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class StencilMask : public UIBehaviour {
public:
    StencilMask() = default;
    StencilMask(const StencilMask& o) : UIBehaviour(o), m_showMaskGraphic(o.m_showMaskGraphic) {}

    bool showMaskGraphic() const { return m_showMaskGraphic; }
    void setShowMaskGraphic(bool v) { m_showMaskGraphic = v; }
    // The shape: the graphic on the same object (null when none).
    Graphic* graphic() const;
    // Active, enabled and with a graphic.
    bool maskEnabled() const;
    // The depth this mask writes (0 when it masks nothing).
    int depth() const;

    void onEnable() override;
    void onDisable() override;

private:
    bool m_showMaskGraphic = true;
};

} // namespace engine::ui
