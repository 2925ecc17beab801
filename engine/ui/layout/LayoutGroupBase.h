#pragma once
// LayoutGroupBase: the base of components that place their children
// (horizontal, vertical and grid layouts, and the framework's own groups).
//
// - Rect children: the rect-transform children that are active in the
//   hierarchy and do not ignore layout, in sibling order; gathered at the
//   start of each horizontal input step.
// - Padding: inner margins; child alignment 0..8 picks where leftover room
//   goes: column = alignment % 3 (left, centre, right), row = alignment / 3
//   (upper, middle, lower), as fractions 0, 0.5, 1 of the leftover room.
// - The layout pass calls, for each group, calculateLayoutInputHorizontal,
//   then setLayoutHorizontal, then calculateLayoutInputVertical, then
//   setLayoutVertical (see LayoutRebuild.h for the order across groups).
// - setDirty() marks the group for the next layout pass; a change of a
//   setting, of the children, of the group's rectangle (outside a layout
//   pass), enabling, disabling and (in edit mode) onValidate do so.
//
// Placing a child drives it: its anchors on that axis go to the upper left
// corner of the group (x 0, y 1) and its anchored position is set so that
// its rectangle starts `pos` units from the group's left (x) or top (y)
// edge, whatever its pivot.
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/LayoutInterfaces.h"

#include <vector>

namespace engine::ui {

class RectTransform;

enum class ChildAlignment {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class LayoutGroupBase : public UIBehaviour, public LayoutSizeSource, public LayoutDriver {
public:
    LayoutGroupBase() = default;
    LayoutGroupBase(const LayoutGroupBase& o)
        : UIBehaviour(o), LayoutSizeSource(o), LayoutDriver(o), m_padding(o.m_padding),
          m_childAlignment(o.m_childAlignment) {}

    LayoutPadding padding() const { return m_padding; }
    void setPadding(const LayoutPadding& p) { setProperty(m_padding, p); }
    ChildAlignment childAlignment() const { return m_childAlignment; }
    void setChildAlignment(ChildAlignment a);

    const std::vector<RectTransform*>& rectChildren() const { return m_rectChildren; }
    RectTransform* rectTransform() const;

    // Gathers the rect children (derived classes call it first).
    void calculateLayoutInputHorizontal() override;
    float minWidth() const override { return m_totalMin[0]; }
    float preferredWidth() const override { return m_totalPreferred[0]; }
    float flexibleWidth() const override { return m_totalFlexible[0]; }
    float minHeight() const override { return m_totalMin[1]; }
    float preferredHeight() const override { return m_totalPreferred[1]; }
    float flexibleHeight() const override { return m_totalFlexible[1]; }
    int layoutPriority() const override { return 0; }

    // Marks this group for the next layout pass (nothing while inactive).
    void setDirty();

    // Fraction of the leftover room that goes before the children on an axis.
    float alignmentOnAxis(int axis) const;
    // Where content of `requiredSpace` starts on an axis: the left or top
    // padding plus the aligned share of the room left inside the padding.
    float startOffset(int axis, float requiredSpace) const;

    // Places a child on one axis at `pos` from the left or top edge, with the given size.
    static void setChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    // The same, keeping the child's size.
    static void setChildAlongAxis(RectTransform* child, int axis, float pos);

    void onEnable() override;
    void onDisable() override;
    void onRectTransformDimensionsChange() override;
    void onTransformChildrenChanged() override { setDirty(); }
    void onTransformParentChanged() override { setDirty(); }
    void onValidate() override { setDirty(); }

protected:
    void setLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    template <typename T>
    void setProperty(T& field, const T& value) {
        if (field == value) return;
        field = value;
        setDirty();
    }

    LayoutPadding m_padding;
    ChildAlignment m_childAlignment = ChildAlignment::UpperLeft;

private:
    std::vector<RectTransform*> m_rectChildren;
    float m_totalMin[2] = {0, 0};
    float m_totalPreferred[2] = {0, 0};
    float m_totalFlexible[2] = {0, 0};
};

} // namespace engine::ui
