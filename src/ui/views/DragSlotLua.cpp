/*
 * Exposes DragSlot to Lua; the misspelt method name SetLocalPositon is the one scripts must call,
 * as it is bound unchanged.
 */
#include "ui/views/DragSlot.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindDragSlot) {
    using Client::Library::DragSlot;
    lua.bindClass<DragSlot>("Client.Library.DragSlot")
        .base<engine::Component>()
        .property("rectTransform", &DragSlot::rectTransform, &DragSlot::setRectTransform)
        .field("velocityRate", &DragSlot::velocityRate)
        .method("SetLocalPositon", &DragSlot::SetLocalPositon);
}
} // namespace
