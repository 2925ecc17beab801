/*
 * Exposes the circle layout to Lua as properties instead of raw fields, so that each assignment
 * from a script runs its setter and marks the layout dirty.
 */
#include "ui/views/CircleLayoutGroup.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindCircleLayoutGroup) {
    using Client::UI::CircleLayoutGroup;
    lua.bindClass<CircleLayoutGroup>("Client.UI.CircleLayoutGroup")
        .base<engine::ui::LayoutGroupBase>()
        .property("Radius", &CircleLayoutGroup::Radius, &CircleLayoutGroup::SetRadius)
        .property("Clockwise", &CircleLayoutGroup::Clockwise, &CircleLayoutGroup::SetClockwise)
        .property("RotateOffset", &CircleLayoutGroup::RotateOffset, &CircleLayoutGroup::SetRotateOffset);
}
} // namespace
