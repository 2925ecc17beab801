/*
 * Exposes the box layouts to Lua: the shared settings are bound once on BoxLayout, and the two
 * concrete classes build on it.
 */
#include "engine/ui/layout/BoxLayout.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIBoxLayout) {
    using engine::ui::BoxLayout;
    lua.bindClass<BoxLayout>("Engine.UI.BoxLayout")
        .base<engine::ui::LayoutGroupBase>()
        .property("spacing", &BoxLayout::spacing, &BoxLayout::setSpacing)
        .property("childControlWidth", &BoxLayout::childControlWidth, &BoxLayout::setChildControlWidth)
        .property("childControlHeight", &BoxLayout::childControlHeight, &BoxLayout::setChildControlHeight)
        .property("childForceExpandWidth", &BoxLayout::childForceExpandWidth, &BoxLayout::setChildForceExpandWidth)
        .property("childForceExpandHeight", &BoxLayout::childForceExpandHeight, &BoxLayout::setChildForceExpandHeight);
    // The concrete classes differ only in the axis they pass to BoxLayout, so they add no
    // properties of their own and name BoxLayout as their base.
    lua.bindClass<engine::ui::HorizontalLayout>("Engine.UI.HorizontalLayout").base<BoxLayout>();
    lua.bindClass<engine::ui::VerticalLayout>("Engine.UI.VerticalLayout").base<BoxLayout>();
}
} // namespace
