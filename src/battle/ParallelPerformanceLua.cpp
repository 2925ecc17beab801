/*
 * Makes ParallelPerformance constructible from Lua as a derived IPerformanceBase; scripts fill a
 * group through Add, the one method bound here.
 */
#include "battle/ParallelPerformance.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindParallelPerformance) {
    using Client::Library::ParallelPerformance;
    lua.bindClass<ParallelPerformance>("Client.Library.ParallelPerformance")
        .base<Client::Library::IPerformanceBase>()
        .constructor<>()
        .method("Add", &ParallelPerformance::Add);
}
} // namespace
