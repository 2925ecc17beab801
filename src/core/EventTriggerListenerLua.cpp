#include "core/EventTriggerListener.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::EventTriggerListener;
VESK_LUA_BINDINGS(bindEventTriggerListener) {
    lua.bindClass<EventTriggerListener>("Client.Library.EventTriggerListener")
        .base<engine::ui::EventTrigger>()
        .staticFunction("Get", &EventTriggerListener::Get)
        .field("onPointerClick", &EventTriggerListener::onPointerClick)
        .field("onPointerUp", &EventTriggerListener::onPointerUp)
        .field("onPointerDown", &EventTriggerListener::onPointerDown);
}
} // namespace
