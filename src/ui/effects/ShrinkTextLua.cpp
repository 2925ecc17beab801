/*
 * Exposes ShrinkText to Lua, adding only VisibleLines to the base text.
 */
#include "ui/effects/ShrinkText.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindShrinkText) {
    lua.bindClass<ShrinkText>("ShrinkText").base<engine::ui::Text>().field("VisibleLines", &ShrinkText::VisibleLines);
}
} // namespace
