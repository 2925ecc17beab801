#pragma once
// BoxLayout: the base of the horizontal and vertical layouts: children one
// after another along the main axis, `spacing` apart.
//
// For each axis and each child: when the group controls the child's size
// on that axis (childControlWidth / childControlHeight) the child offers
// its layout sizes (LayoutSizes), otherwise its current size as minimum and
// preferred, flexible 0; with force expand on that axis its flexible size
// is at least 1.
//
// Main axis: the group's totals are the padding plus the sum of the
// children's sizes plus one spacing between each two. Laying out: when the
// rectangle is smaller than the preferred total, each child gets
// lerp(min, preferred, t) with t = (size - totalMin) / (totalPreferred -
// totalMin) clamped to 0..1; room beyond the preferred total goes to the
// children in proportion to their flexible sizes, or, when none is
// flexible, the row as a whole is placed by the child alignment.
// Cross axis: totals are the padding plus the largest child; each child
// gets the inner size clamped to its min..(preferred, or the whole size
// when flexible) and is placed in the inner room by the child alignment.
// A child whose size is not controlled keeps it and sits aligned in the
// room it would have had.
#include "engine/ui/layout/LayoutGroupBase.h"

namespace engine::ui {

class BoxLayout : public LayoutGroupBase {
public:
    BoxLayout() = default;
    BoxLayout(const BoxLayout&) = default;

    float spacing() const { return m_spacing; }
    void setSpacing(float v) { setProperty(m_spacing, v); }
    bool childControlWidth() const { return m_control[0]; }
    void setChildControlWidth(bool v) { setProperty(m_control[0], v); }
    bool childControlHeight() const { return m_control[1]; }
    void setChildControlHeight(bool v) { setProperty(m_control[1], v); }
    bool childForceExpandWidth() const { return m_expand[0]; }
    void setChildForceExpandWidth(bool v) { setProperty(m_expand[0], v); }
    bool childForceExpandHeight() const { return m_expand[1]; }
    void setChildForceExpandHeight(bool v) { setProperty(m_expand[1], v); }

protected:
    // isVertical: the main axis is y.
    void calcAlongAxis(int axis, bool isVertical);
    void setChildrenAlongAxis(int axis, bool isVertical);

private:
    void placeInCell(RectTransform* child, int axis, float pos, float cell, float align) const;
    void childSizes(const RectTransform* child, int axis, float& min, float& preferred, float& flexible) const;

    float m_spacing = 0;
    bool m_control[2] = {false, false};
    bool m_expand[2] = {true, true};
};

class HorizontalLayout : public BoxLayout {
public:
    void calculateLayoutInputHorizontal() override {
        LayoutGroupBase::calculateLayoutInputHorizontal();
        calcAlongAxis(0, false);
    }
    void calculateLayoutInputVertical() override { calcAlongAxis(1, false); }
    void setLayoutHorizontal() override { setChildrenAlongAxis(0, false); }
    void setLayoutVertical() override { setChildrenAlongAxis(1, false); }
};

class VerticalLayout : public BoxLayout {
public:
    void calculateLayoutInputHorizontal() override {
        LayoutGroupBase::calculateLayoutInputHorizontal();
        calcAlongAxis(0, true);
    }
    void calculateLayoutInputVertical() override { calcAlongAxis(1, true); }
    void setLayoutHorizontal() override { setChildrenAlongAxis(0, true); }
    void setLayoutVertical() override { setChildrenAlongAxis(1, true); }
};

} // namespace engine::ui
