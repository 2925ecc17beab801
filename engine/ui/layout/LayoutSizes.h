#pragma once
// The sizes a rectangle offers to its parent's layout, read from the
// LayoutSizeSource components on its object (enabled ones only). For each
// axis and kind the source with the highest layoutPriority that gives a
// value (>= 0) wins; among sources of equal priority the largest value.
// Without a value: minimum 0, preferred 0, flexible 0. The preferred size
// is never below the minimum. An object whose layout ignorer says so
// offers nothing (all zero).
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class LayoutSizes {
public:
    enum class Kind { Min, Preferred, Flexible };
    // axis 0: width, 1: height.
    static float minSize(const RectTransform* rect, int axis);
    static float preferredSize(const RectTransform* rect, int axis);
    static float flexibleSize(const RectTransform* rect, int axis);
    // The winning value of one kind, or `fallback` when no source gives one.
    static float sourceValue(const RectTransform* rect, int axis, Kind kind, float fallback);
    // Whether the object takes no part in its parent's layout.
    static bool ignoresLayout(const RectTransform* rect);
};

} // namespace engine::ui
