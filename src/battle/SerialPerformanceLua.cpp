/*
 * Lets Lua construct a SerialPerformance and queue members with Add; Start, IsCompleted and the
 * rest are not bound here.
 */
#include "battle/SerialPerformance.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindSerialPerformance) {
    using Client::Library::SerialPerformance;
    lua.bindClass<SerialPerformance>("Client.Library.SerialPerformance")
        .base<Client::Library::IPerformanceBase>()
        .constructor<>()
        .method("Add", &SerialPerformance::Add);
}
} // namespace
