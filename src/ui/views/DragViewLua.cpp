/*
 * Exposes DragView to Lua as Client.Library.DragView, on top of the UIBehaviour binding. Scripts
 * can read and set the slot list, content, viewport, deceleration rate and velocity, and can call
 * the virtual drag methods that the engine's handle functions forward to.
 */
#include "ui/views/DragView.h"

#include "engine/lua/Lua.h"

#include <vector>

namespace {
VESK_LUA_BINDINGS(bindDragView) {
    using Client::Library::DragSlot;
    using Client::Library::DragView;
    lua.bindClass<DragView>("Client.Library.DragView")
        .base<engine::ui::UIBehaviour>()
        .property(
            "dragSlots",
            [](const DragView& v) {
                // A read builds a new list of plain pointers, so a script that edits the returned
                // list has to assign it back to change the view's slots; that assignment replaces
                // the whole list.
                std::vector<DragSlot*> out;
                for (const auto& s : v.dragSlots) out.push_back(s.get());
                return out;
            },
            [](DragView& v, std::vector<DragSlot*> slots) {
                v.dragSlots.clear();
                for (DragSlot* s : slots) v.dragSlots.emplace_back(s);
            })
        .property("content", &DragView::content, &DragView::setContent)
        .property("decelerationRate", &DragView::decelerationRate, &DragView::setDecelerationRate)
        .property("viewport", &DragView::viewport, &DragView::setViewport)
        .property("velocity", &DragView::velocity, &DragView::setVelocity)
        .method("StopMovement", &DragView::StopMovement)
        .method("IsActive", &DragView::IsActive)
        .method("LayoutComplete", &DragView::LayoutComplete)
        .method("GraphicUpdateComplete", &DragView::GraphicUpdateComplete)
        .method("OnInitializePotentialDrag", &DragView::OnInitializePotentialDrag)
        .method("OnBeginDrag", &DragView::OnBeginDrag)
        .method("OnDrag", &DragView::OnDrag)
        .method("OnEndDrag", &DragView::OnEndDrag);
}
} // namespace
