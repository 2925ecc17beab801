/*
 * Lets Lua set the item count, start an eased scroll and install the three callbacks; each setter
 * replaces the function held before, which UpdatePosition or update() would have called.
 */
#include "ui/views/ScrollPositionController.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindScrollPositionController) {
    using Client::UI::ScrollPositionController;
    lua.bindClass<ScrollPositionController>("Client.UI.ScrollPositionController")
        .base<engine::ui::UIBehaviour>()
        .method("OnUpdatePosition", &ScrollPositionController::OnUpdatePosition)
        .method("OnItemSelected", &ScrollPositionController::OnItemSelected)
        .method("OnScrollEnd", &ScrollPositionController::OnScrollEnd)
        .method("SetDataCount", &ScrollPositionController::SetDataCount)
        .method("ScrollTo", &ScrollPositionController::ScrollTo);
}
} // namespace
