/*
 * Keeps a value inside a range and mirrors it in the anchors of a fill and a handle, either of
 * which may be absent. Pointer presses and drags become a 0 to 1 fraction in updateDrag, which
 * setNormalizedValue maps onto the range; set then clamps, stores and redraws. Unlike a
 * display-only limit, the clamping is written back to m_value, so widening the range later does
 * not restore a value that was cut.
 */
#include "engine/ui/controls/Slider.h"

#include "engine/core/Serialized.h"
#include "engine/ui/RectGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// The copy gets a fresh event object; sharing the pointer would make both sliders call the same
// listeners.
Slider::Slider(const Slider& o)
    : Selectable(o), m_fillRect(o.m_fillRect), m_handleRect(o.m_handleRect), m_direction(o.m_direction),
      m_minValue(o.m_minValue), m_maxValue(o.m_maxValue), m_wholeNumbers(o.m_wholeNumbers), m_value(o.m_value),
      m_onValueChanged(std::make_shared<ValueChangedEvent>()) {}

void Slider::setFillRect(RectTransform* r) {
    m_fillRect = Ref<RectTransform>(r);
    updateVisuals();
}

void Slider::setHandleRect(RectTransform* r) {
    m_handleRect = Ref<RectTransform>(r);
    updateVisuals();
}

void Slider::setDirection(Direction d) {
    m_direction = d;
    updateVisuals();
}

void Slider::setMinValue(float v) {
    m_minValue = v;
    set(m_value, true);
}

void Slider::setMaxValue(float v) {
    m_maxValue = v;
    set(m_value, true);
}

void Slider::setWholeNumbers(bool v) {
    m_wholeNumbers = v;
    set(m_value, true);
}

float Slider::clampValue(float v) const {
    // std::clamp needs its lower bound first, so the limits are sorted here to allow a minValue
    // above maxValue.
    v = std::clamp(v, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
    if (m_wholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const { return clampValue(m_value); }

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. A swapped range still works: from 10 to 0, the value 7.5
    // gives -2.5 / -10 = 0.25.
    if (m_minValue == m_maxValue) return 0;
    return std::clamp((value() - m_minValue) / (m_maxValue - m_minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
    n = std::clamp(n, 0.0f, 1.0f);
    // With whole numbers from 0 to 10, 0.34 maps to 3.4 and is stored as 3, so the handle settles
    // at 0.3 rather than under the pointer.
    setValue(m_minValue + (m_maxValue - m_minValue) * n);
}

void Slider::set(float v, bool notify) {
    const float before = value();
    m_value = clampValue(v);
    updateVisuals();
    if (notify && m_value != before) m_onValueChanged->invoke(m_value);
}

void Slider::updateVisuals() {
    const int a = axis();
    const float n = normalizedValue();
    if (RectTransform* f = m_fillRect.get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        if (reversed()) lo[a] = 1 - n;
        else hi[a] = n;
        f->setAnchorMin(lo);
        f->setAnchorMax(hi);
    }
    if (RectTransform* h = m_handleRect.get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        // Both anchors meet at one point on the slide axis, so the handle keeps its own length
        // there while stretching across the other axis.
        lo[a] = hi[a] = reversed() ? 1 - n : n;
        h->setAnchorMin(lo);
        h->setAnchorMax(hi);
    }
}

void Slider::onEnable() {
    Selectable::onEnable();
    updateVisuals();
}

RectTransform* Slider::container() const {
    // A handle decides alone: if it is set, the fill's parent isn't tried, even when the handle
    // has no parent rectangle.
    if (RectTransform* h = m_handleRect.get()) return h->parentRectTransform();
    if (RectTransform* f = m_fillRect.get()) return f->parentRectTransform();
    return nullptr;
}

void Slider::updateDrag(PointerEventData& e) {
    RectTransform* box = container();
    if (!box) return;
    const int a = axis();
    const Rect r = box->rect();
    if (r.size()[a] <= 0) return;
    auto local = RectGeometry::screenPointToLocalPointInRectangle(*box, e.position, e.pressEventCamera());
    if (!local) return;
    // In a container from -100 to 100, a pointer at -50 gives 50 / 200 = 0.25, or 0.75 once
    // reversed.
    float n = std::clamp(((*local)[a] - r.min()[a]) / r.size()[a], 0.0f, 1.0f);
    if (reversed()) n = 1 - n;
    setNormalizedValue(n);
}

void Slider::handlePointerDown(PointerEventData& e) {
    // The base class sees every press, including those the slider ignores below.
    Selectable::handlePointerDown(e);
    if (e.button != PointerButton::Left || !isActive() || !isInteractable()) return;
    updateDrag(e);
}

void Slider::handleInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::handleDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActive() || !isInteractable()) return;
    updateDrag(e);
}

} // namespace engine::ui

using engine::ui::Slider;

// value is listed after the limits: applied before maxValue, a saved 50 would be cut to the
// default maximum of 1 and stay there. It loads without notifying.
VESK_SERIALIZED_COMPONENT(engine::ui::Slider, "Engine.UI.Slider", engine::ui::Selectable) {
    using D = Slider::Direction;
    fields.add("fillRect", &Slider::fillRect, &Slider::setFillRect)
        .add("handleRect", &Slider::handleRect, &Slider::setHandleRect)
        .enumeration("direction", &Slider::direction, &Slider::setDirection,
                     {{"LeftToRight", D::LeftToRight},
                      {"RightToLeft", D::RightToLeft},
                      {"BottomToTop", D::BottomToTop},
                      {"TopToBottom", D::TopToBottom}})
        .add("minValue", &Slider::minValue, &Slider::setMinValue)
        .add("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .add("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .add("value", &Slider::value, &Slider::setValueWithoutNotify);
}
