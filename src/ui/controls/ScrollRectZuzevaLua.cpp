/*
 * Exposes the scroll view to Lua.
 */
#include "ui/controls/ScrollRectZuzeva.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindScrollRectZuzeva) {
    using Client::UI::ScrollRectZuzeva;
    // The drag handlers are bound under capitalised names; calling one runs the view's step and
    // then the script callback, as a real event does.
    lua.bindClass<ScrollRectZuzeva>("Client.UI.ScrollRectZuzeva")
        .base<engine::ui::ScrollView>()
        .field("DragAction", &ScrollRectZuzeva::DragAction)
        .field("DragEndAction", &ScrollRectZuzeva::DragEndAction)
        .method("OnBeginDrag", &ScrollRectZuzeva::onBeginDrag)
        .method("OnDrag", &ScrollRectZuzeva::onDrag)
        .method("OnEndDrag", &ScrollRectZuzeva::onEndDrag);
}
} // namespace
