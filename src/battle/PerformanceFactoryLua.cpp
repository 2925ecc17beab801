/*
 * Exposes the static factory to Lua with no constructor, so scripts call it on the class; Create
 * is bound twice, and the form taking just a type passes an empty reference as data.
 */
#include "battle/PerformanceFactory.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindPerformanceFactory) {
    using Client::Library::PerformanceFactory;
    lua.bindClass<PerformanceFactory>("Client.Library.PerformanceFactory")
        .constant("__LUA_ACTION_FACOTRY", PerformanceFactory::__LUA_ACTION_FACOTRY)
        .staticFunction("Create", &PerformanceFactory::Create)
        .staticFunction("Create",
                        [](Client::Library::PerformanceType type) { return PerformanceFactory::Create(type, {}); })
        .staticFunction("Destroy", &PerformanceFactory::Destroy);
}
} // namespace
