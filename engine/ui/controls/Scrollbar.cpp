/*
 * Turns a value and a size into handle anchors, and pointer drags back into a value. The setters
 * store their field and then call updateVisuals, so the handle follows at once. The stored value
 * is clamped but not snapped; steps are applied whenever it is read. A drag needs handleBeginDrag
 * first, which records where the handle was gripped, and then handleDrag feeds set, which tells
 * listeners only if the snapped value changed.
 */
#include "engine/ui/controls/Scrollbar.h"

#include "engine/core/Serialized.h"
#include "engine/ui/RectGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

Scrollbar::Scrollbar(const Scrollbar& o)
    : Selectable(o), m_handleRect(o.m_handleRect), m_direction(o.m_direction), m_value(o.m_value), m_size(o.m_size),
      m_numberOfSteps(o.m_numberOfSteps), m_onValueChanged(std::make_shared<ValueChangedEvent>()) {}

void Scrollbar::setHandleRect(RectTransform* r) {
    m_handleRect = Ref<RectTransform>(r);
    updateVisuals();
}

void Scrollbar::setDirection(Direction d) {
    m_direction = d;
    updateVisuals();
}

float Scrollbar::stepped(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    // Five steps give stops 0.25 apart: 0.6 * 4 = 2.4 rounds to 2, which reads as 0.5. Counts of 0
    // and 1 mean no snapping, which also avoids dividing by zero for 1.
    if (m_numberOfSteps > 1) v = std::round(v * (m_numberOfSteps - 1)) / (m_numberOfSteps - 1);
    return v;
}

float Scrollbar::value() const { return stepped(m_value); }

void Scrollbar::set(float v, bool notify) {
    // Snapped values are compared, so with five steps a move from 0.5 to 0.6 updates m_value but
    // tells nobody.
    const float before = value();
    m_value = std::clamp(v, 0.0f, 1.0f);
    const float now = value();
    updateVisuals();
    if (notify && now != before) m_onValueChanged->invoke(now);
}

void Scrollbar::setSize(float s) {
    m_size = std::clamp(s, 0.0f, 1.0f);
    updateVisuals();
}

void Scrollbar::setNumberOfSteps(int n) {
    // A new step count can change what value() reads although m_value stays put: a stored 0.6
    // reads 0.5 once there are five steps, and listeners hear of it.
    const float before = value();
    m_numberOfSteps = std::max(n, 0);
    updateVisuals();
    if (value() != before) m_onValueChanged->invoke(value());
}

void Scrollbar::updateVisuals() {
    RectTransform* h = m_handleRect.get();
    if (!h) return;
    glm::vec2 lo(0.0f), hi(1.0f);
    const int a = axis();
    // The handle can travel only the part it doesn't cover. Value 0.25 with size 0.2 gives 0.25 *
    // 0.8 = 0.2, so anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed. The other axis stays
    // stretched over 0 to 1.
    const float movement = value() * (1 - m_size);
    if (reversed()) {
        lo[a] = 1 - movement - m_size;
        hi[a] = 1 - movement;
    } else {
        lo[a] = movement;
        hi[a] = movement + m_size;
    }
    h->setAnchorMin(lo);
    h->setAnchorMax(hi);
}

void Scrollbar::onEnable() {
    Selectable::onEnable();
    updateVisuals();
}

void Scrollbar::handleInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Scrollbar::handleBeginDrag(PointerEventData& e) {
    // Cleared before any early return, so a press outside the handle leaves no old grip behind;
    // the handle's centre then goes to the pointer.
    m_pressOffset = {0, 0};
    if (e.button != PointerButton::Left || !isActive() || !isInteractable()) return;
    RectTransform* h = m_handleRect.get();
    if (!h) return;
    if (RectGeometry::rectangleContainsScreenPoint(*h, e.pressPosition, e.pressEventCamera()))
        if (auto p = RectGeometry::screenPointToLocalPointInRectangle(*h, e.pressPosition, e.pressEventCamera()))
            m_pressOffset = *p - h->rect().center();
}

void Scrollbar::handleDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActive() || !isInteractable()) return;
    RectTransform* h = m_handleRect.get();
    RectTransform* box = h ? h->parentRectTransform() : nullptr;
    if (!box) return;
    auto local = RectGeometry::screenPointToLocalPointInRectangle(*box, e.position, e.pressEventCamera());
    if (!local) return;
    const int a = axis();
    const Rect r = box->rect();
    const float length = r.size()[a] * (1 - m_size);
    // A handle of size 1 has no room to move, and the division below needs a positive length.
    if (length <= 0) return;
    // The handle's start edge follows the pointer, less where it held the handle.
    const float handleStart = (*local)[a] - m_pressOffset[a] - r.min()[a] - r.size()[a] * m_size * 0.5f;
    // For a container from -100 to 100 and size 0.2, length is 160; a pointer at 0 with no grip
    // offset gives a start of 80, so 0.5.
    float v = std::clamp(handleStart / length, 0.0f, 1.0f);
    if (reversed()) v = 1 - v;
    set(v, true);
}

} // namespace engine::ui

using engine::ui::Scrollbar;

// Loading the value uses the silent setter, so listeners aren't told; saving writes the snapped
// reading, not the raw m_value.
VESK_SERIALIZED_COMPONENT(engine::ui::Scrollbar, "Engine.UI.Scrollbar", engine::ui::Selectable) {
    using D = Scrollbar::Direction;
    fields.add("handleRect", &Scrollbar::handleRect, &Scrollbar::setHandleRect)
        .enumeration("direction", &Scrollbar::direction, &Scrollbar::setDirection,
                     {{"LeftToRight", D::LeftToRight},
                      {"RightToLeft", D::RightToLeft},
                      {"BottomToTop", D::BottomToTop},
                      {"TopToBottom", D::TopToBottom}})
        .add("value", &Scrollbar::value, &Scrollbar::setValueWithoutNotify)
        .add("size", &Scrollbar::size, &Scrollbar::setSize)
        .add("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::setNumberOfSteps);
}
