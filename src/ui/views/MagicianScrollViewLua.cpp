#include "ui/views/MagicianScrollView.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindMagicianScrollView) {
    using Row = Client::UI::MagicianScrollView::UIScrollData;
    // The view offers Lua nothing itself; its rows reach Lua through the cells.
    lua.bindClass<Row>("Client.UI.MagicianScrollView.UIScrollData").field("m_objects", &Row::m_objects);
}
} // namespace
