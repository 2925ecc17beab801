/*
 * Exposes LayoutElement to Lua so that scripts can override the sizes an object offers to its
 * parent's layout.
 */
#include "engine/ui/layout/LayoutElement.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUILayoutElement) {
    using engine::ui::LayoutElement;
    // The setters skip equal values and otherwise mark the layout, so a script need not ask for a
    // rebuild after a write. Writing a negative size returns it to "not set".
    lua.bindClass<LayoutElement>("Engine.UI.LayoutElement")
        .base<engine::ui::UIBehaviour>()
        .property("ignoreLayout", &LayoutElement::ignoreLayout, &LayoutElement::setIgnoreLayout)
        .property("minWidth", &LayoutElement::minWidth, &LayoutElement::setMinWidth)
        .property("minHeight", &LayoutElement::minHeight, &LayoutElement::setMinHeight)
        .property("preferredWidth", &LayoutElement::preferredWidth, &LayoutElement::setPreferredWidth)
        .property("preferredHeight", &LayoutElement::preferredHeight, &LayoutElement::setPreferredHeight)
        .property("flexibleWidth", &LayoutElement::flexibleWidth, &LayoutElement::setFlexibleWidth)
        .property("flexibleHeight", &LayoutElement::flexibleHeight, &LayoutElement::setFlexibleHeight)
        .property("layoutPriority", &LayoutElement::layoutPriority, &LayoutElement::setLayoutPriority);
}
} // namespace
