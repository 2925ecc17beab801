/*
 * Exposes the cell base class to Lua under the engine's component type, so scripts can reach a
 * cell's row index and its content, position and visibility methods.
 */
#include "ui/views/MagicianScrollViewCell.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindMagicianScrollViewCell) {
    using Client::UI::MagicianScrollViewCell;
    lua.bindClass<MagicianScrollViewCell>("Client.UI.MagicianScrollViewCell")
        .base<engine::Component>()
        .method("UpdateContent", &MagicianScrollViewCell::UpdateContent)
        .method("UpdatePosition", &MagicianScrollViewCell::UpdatePosition)
        .method("SetVisible", &MagicianScrollViewCell::SetVisible)
        .field("DataIndex", &MagicianScrollViewCell::DataIndex);
}
} // namespace
