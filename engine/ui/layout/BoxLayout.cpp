/*
 * Works out the sizes a row or column of children asks for, then shares the space it is given
 * among them. calcAlongAxis gathers the children's sizes through childSizes and stores the totals;
 * setChildrenAlongAxis reads those totals back on the main axis, so the calculation for an axis
 * has to run before its placement. The end of the file registers the serialized fields that the
 * horizontal and vertical layouts have in common.
 */
#include "engine/ui/layout/BoxLayout.h"

#include "engine/ui/layout/LayoutGroupFields.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/layout/LayoutSizes.h"

#include <algorithm>

namespace engine::ui {

// Both passes call this, so the totals and the final placement rest on the same sizes. Without
// control, min equals preferred, which makes the interpolation in setChildrenAlongAxis leave that
// child's share unshrunk.
void BoxLayout::childSizes(const RectTransform* child, int axis, float& min, float& preferred, float& flexible) const {
    if (!m_control[axis]) {
        min = preferred = child->sizeDelta()[axis];
        flexible = 0;
    } else {
        min = LayoutSizes::minSize(child, axis);
        preferred = LayoutSizes::preferredSize(child, axis);
        flexible = LayoutSizes::flexibleSize(child, axis);
    }
    if (m_expand[axis]) flexible = std::max(flexible, 1.0f);
}

void BoxLayout::placeInCell(RectTransform* child, int axis, float pos, float cell, float align) const {
    // A controlled child fills its cell; another keeps its size, aligned in it.
    if (m_control[axis]) setChildAlongAxis(child, axis, pos, cell);
    else setChildAlongAxis(child, axis, pos + (cell - child->sizeDelta()[axis]) * align);
}

void BoxLayout::calcAlongAxis(int axis, bool isVertical) {
    const float pad = static_cast<float>(axis == 0 ? m_padding.horizontal() : m_padding.vertical());
    // True on the cross axis: a row (isVertical false) on axis 1, or a column on axis 0.
    const bool alongOther = isVertical != (axis == 1);
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    const auto& kids = rectChildren();
    for (const RectTransform* child : kids) {
        float min, preferred, flexible;
        childSizes(child, axis, min, preferred, flexible);
        if (alongOther) {
            totalMin = std::max(min + pad, totalMin);
            totalPreferred = std::max(preferred + pad, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + m_spacing;
            totalPreferred += preferred + m_spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added one spacing per child, but n children have n - 1 gaps. An empty group has
    // none to take back and asks for its padding alone.
    if (!alongOther && !kids.empty()) {
        totalMin -= m_spacing;
        totalPreferred -= m_spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    setLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void BoxLayout::setChildrenAlongAxis(int axis, bool isVertical) {
    const RectTransform* self = rectTransform();
    if (!self) return;
    const float size = self->rect().size()[axis];
    const float pad = static_cast<float>(axis == 0 ? m_padding.horizontal() : m_padding.vertical());
    const bool alongOther = isVertical != (axis == 1);
    const float align = alignmentOnAxis(axis);
    const auto& kids = rectChildren();
    if (alongOther) {
        const float inner = size - pad;
        for (RectTransform* child : kids) {
            float min, preferred, flexible;
            childSizes(child, axis, min, preferred, flexible);
            // With size 200, padding 20, min 50 and preferred 120, a child that is not flexible
            // gets 120, while a flexible one gets the full inner 180.
            const float required = std::clamp(inner, min, flexible > 0 ? size : preferred);
            placeInCell(child, axis, startOffset(axis, required), required, align);
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? m_padding.left : m_padding.top);
    const float totalMin = axis == 0 ? minWidth() : minHeight();
    const float totalPreferred = axis == 0 ? preferredWidth() : preferredHeight();
    const float totalFlexible = axis == 0 ? flexibleWidth() : flexibleHeight();
    float flexMultiplier = 0;
    const float surplus = size - totalPreferred;
    if (surplus > 0) {
        // startOffset subtracts the padding itself, so it is taken out of the total here to avoid
        // counting it twice.
        if (totalFlexible == 0) pos = startOffset(axis, totalPreferred - pad);
        else flexMultiplier = surplus / totalFlexible;
    }
    float t = 0;
    // Equal totals would divide by zero, and t = 0 then already gives the minimum. Example: two
    // children of min 50 and preferred 100, spacing 10, no padding, make totals of 110 and 210. At
    // size 160, t is 0.5 and both get 75; at size 310 with flexible 1 each, the surplus of 100
    // adds 50 to both.
    if (totalMin != totalPreferred) t = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    for (RectTransform* child : kids) {
        float min, preferred, flexible;
        childSizes(child, axis, min, preferred, flexible);
        const float childSize = min + (preferred - min) * t + flexible * flexMultiplier;
        placeInCell(child, axis, pos, childSize, align);
        // Advances by the cell, not by the child's own size, so an uncontrolled child does not
        // shift its followers.
        pos += childSize + m_spacing;
    }
}

} // namespace engine::ui

namespace {
// T is the concrete layout, while the accessors belong to BoxLayout, so one list serves both
// components below.
template <typename T>
void boxFields(engine::FieldList<T>& fields) {
    using engine::ui::BoxLayout;
    engine::ui::addGroupFields(fields);
    fields.add("spacing", &BoxLayout::spacing, &BoxLayout::setSpacing)
        .add("childControlWidth", &BoxLayout::childControlWidth, &BoxLayout::setChildControlWidth)
        .add("childControlHeight", &BoxLayout::childControlHeight, &BoxLayout::setChildControlHeight)
        .add("childForceExpandWidth", &BoxLayout::childForceExpandWidth, &BoxLayout::setChildForceExpandWidth)
        .add("childForceExpandHeight", &BoxLayout::childForceExpandHeight, &BoxLayout::setChildForceExpandHeight);
}
} // namespace

VESK_SERIALIZED_COMPONENT(engine::ui::HorizontalLayout, "Engine.UI.HorizontalLayout") { boxFields(fields); }
VESK_SERIALIZED_COMPONENT(engine::ui::VerticalLayout, "Engine.UI.VerticalLayout") { boxFields(fields); }
