#pragma once
// CircleLayoutGroup: a layout group that places its laid-out children
// evenly on a circle around its own pivot. With n children, step = 2π / n
// and offset = rotateOffset in radians, child i (layout order) gets the
// anchored position (radius · sin(s·θ), radius · cos(s·θ)) with θ = i ·
// step + offset and s = +1 clockwise, -1 counter-clockwise: the first child
// straight up (offset 0), the next to the right when clockwise, to the left
// otherwise. Sizes, rotations and scales of the children are left alone, as
// are their anchors. The horizontal layout step and the vertical input step
// do nothing; the circle is placed in the vertical layout step. A group
// without laid-out children places nothing. Setting Radius, Clockwise or
// RotateOffset marks the layout for the next pass.
#include "engine/ui/layout/LayoutGroupBase.h"

namespace Client::UI {

class CircleLayoutGroup : public engine::ui::LayoutGroupBase {
public:
    int radius = 0;
    bool clockwise = false;
    float rotateOffset = 0; // degrees

    int Radius() const { return radius; }
    void SetRadius(int v);
    bool Clockwise() const { return clockwise; }
    void SetClockwise(bool v);
    float RotateOffset() const { return rotateOffset; }
    void SetRotateOffset(float v);

    void calculateLayoutInputVertical() override {}
    void setLayoutHorizontal() override {}
    void setLayoutVertical() override;
};

} // namespace Client::UI
