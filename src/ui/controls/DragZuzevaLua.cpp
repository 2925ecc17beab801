/*
 * Exposes the drag slot to Lua: scripts assign the callback fields, set the slot's numbers and
 * ghost, and may call the event steps themselves. The steps keep their own checks when called this
 * way, so OnDrag does nothing while the ghost is inactive.
 */
#include "ui/controls/DragZuzeva.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindDragZuzeva) {
    using Client::UI::DragZuzeva;
    // The ghost is a property because scripts deal in plain object pointers while the slot stores
    // a Ref; the setter wraps the pointer. OnEndDrag takes a pointer, since that step also runs
    // without an event.
    lua.bindClass<DragZuzeva>("Client.UI.DragZuzeva")
        .base<engine::ui::UIBehaviour>()
        .field("DragStart", &DragZuzeva::DragStart)
        .field("Draging", &DragZuzeva::Draging)
        .field("DragEnd", &DragZuzeva::DragEnd)
        .field("Drop", &DragZuzeva::Drop)
        .field("PointerEnter", &DragZuzeva::PointerEnter)
        .field("PointerExit", &DragZuzeva::PointerExit)
        .field("index", &DragZuzeva::index)
        .field("siteIndex", &DragZuzeva::siteIndex)
        .field("isMove", &DragZuzeva::isMove)
        .property(
            "m_dragObject", [](const DragZuzeva& d) { return d.m_dragObject.get(); },
            [](DragZuzeva& d, engine::SceneObject* o) { d.m_dragObject = engine::Ref<engine::SceneObject>(o); })
        .method("OnBeginDrag", &DragZuzeva::OnBeginDrag)
        .method("OnDrag", &DragZuzeva::OnDrag)
        .method("OnEndDrag", [](DragZuzeva& d, engine::ui::PointerEventData* e) { d.OnEndDrag(e); })
        .method("OnDrop", &DragZuzeva::OnDrop)
        .method("OnPointerEnter", &DragZuzeva::OnPointerEnter)
        .method("OnPointerExit", &DragZuzeva::OnPointerExit);
}
} // namespace
