/*
 * Exposes Scrollbar to Lua as Engine.UI.Scrollbar through its C++ accessors, so script changes
 * also move the handle. Assigning value notifies listeners if the reading changes, while
 * SetValueWithoutNotify moves the handle silently.
 */
#include "engine/ui/controls/Scrollbar.h"

#include "engine/lua/Lua.h"
#include "engine/ui/UiEventLua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIScrollbar) {
    using namespace engine::ui;
    using D = Scrollbar::Direction;
    // Slider's onValueChanged uses this same UiEvent<float> type and its bindings don't bind it
    // themselves, so slider scripts depend on this call too.
    bindUiEvent<float>(lua, "Engine.UI.UIEventFloat");
    lua.bindClass<Scrollbar>("Engine.UI.Scrollbar")
        .base<Selectable>()
        .enumeration<D>("Direction", {{"LeftToRight", D::LeftToRight},
                                      {"RightToLeft", D::RightToLeft},
                                      {"BottomToTop", D::BottomToTop},
                                      {"TopToBottom", D::TopToBottom}})
        .property("handleRect", &Scrollbar::handleRect, &Scrollbar::setHandleRect)
        .property("direction", &Scrollbar::direction, &Scrollbar::setDirection)
        .property("value", &Scrollbar::value, &Scrollbar::setValue)
        .property("size", &Scrollbar::size, &Scrollbar::setSize)
        .property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::setNumberOfSteps)
        .property("onValueChanged", &Scrollbar::onValueChanged)
        .method("SetValueWithoutNotify", &Scrollbar::setValueWithoutNotify);
}
} // namespace
