/*
 * Places children evenly on a circle during the vertical layout step; the setters store a value
 * and mark the layout dirty, which a direct write to the public fields does not do.
 */
#include "ui/views/CircleLayoutGroup.h"

#include "engine/core/Serialized.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace Client::UI {

void CircleLayoutGroup::SetRadius(int v) {
    radius = v;
    setDirty();
}

void CircleLayoutGroup::SetClockwise(bool v) {
    clockwise = v;
    setDirty();
}

void CircleLayoutGroup::SetRotateOffset(float v) {
    rotateOffset = v;
    setDirty();
}

void CircleLayoutGroup::setLayoutVertical() {
    const auto& kids = rectChildren();
    const int n = static_cast<int>(kids.size());
    // No children: no step to compute (2π / 0), nothing to place.
    if (n == 0) return;
    const float step = 6.2831855f / static_cast<float>(n);
    const float offset = rotateOffset * 0.017453292f;
    const float s = clockwise ? 1.0f : -1.0f;
    const float r = static_cast<float>(radius);
    for (int i = 0; i < n; ++i) {
        const float theta = static_cast<float>(i) * step + offset;
        // With 4 children, radius 100 and no offset, child 1 has θ = π/2 and lands at (100, 0)
        // clockwise or (-100, 0) otherwise. The sign changes only the sine, so the direction,
        // offset included, is mirrored left to right.
        kids[static_cast<std::size_t>(i)]->setAnchoredPosition({r * std::sin(s * theta), r * std::cos(s * theta)});
    }
}

} // namespace Client::UI

using Client::UI::CircleLayoutGroup;

VESK_SERIALIZED_COMPONENT(Client::UI::CircleLayoutGroup, "Client.UI.CircleLayoutGroup") {
    fields.add("radius", &CircleLayoutGroup::radius)
        .add("clockwise", &CircleLayoutGroup::clockwise)
        .add("rotateOffset", &CircleLayoutGroup::rotateOffset);
}
