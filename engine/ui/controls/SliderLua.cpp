/*
 * Exposes Slider to Lua as Engine.UI.Slider through its C++ accessors, so script changes are
 * clamped and redrawn like native ones.
 */
#include "engine/ui/controls/Slider.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUISlider) {
    using namespace engine::ui;
    using D = Slider::Direction;
    // Assigning value or normalizedValue notifies listeners when the stored value changes;
    // SetValueWithoutNotify is the silent way, useful when a listener itself writes the slider.
    // normalizedValue works in fractions of the range, so 0.5 on a range of 0 to 10 sets 5.
    lua.bindClass<Slider>("Engine.UI.Slider")
        .base<Selectable>()
        .enumeration<D>("Direction", {{"LeftToRight", D::LeftToRight},
                                      {"RightToLeft", D::RightToLeft},
                                      {"BottomToTop", D::BottomToTop},
                                      {"TopToBottom", D::TopToBottom}})
        .property("fillRect", &Slider::fillRect, &Slider::setFillRect)
        .property("handleRect", &Slider::handleRect, &Slider::setHandleRect)
        .property("direction", &Slider::direction, &Slider::setDirection)
        .property("minValue", &Slider::minValue, &Slider::setMinValue)
        .property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .property("value", &Slider::value, &Slider::setValue)
        .property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue)
        .property("onValueChanged", &Slider::onValueChanged)
        .method("SetValueWithoutNotify", &Slider::setValueWithoutNotify);
}
} // namespace
