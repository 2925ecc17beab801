/*
 * Exposes the button to Lua; the base binding supplies its pointer callbacks, and NameText is
 * read-write.
 */
#include "ui/controls/ButtonZuzeva.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindButtonZuzeva) {
    using Client::UI::ButtonZuzeva;
    lua.bindClass<ButtonZuzeva>("Client.UI.ButtonZuzeva")
        .base<Client::UI::SelectableZuzeva>()
        .property("NameText", &ButtonZuzeva::NameText, &ButtonZuzeva::SetNameText);
}
} // namespace
