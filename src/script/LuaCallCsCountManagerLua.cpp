#include "script/LuaCallCsCountManager.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindLuaCallCsCountManager) {
    using Client::Library::LuaCallCsCountManager;
    using M = LuaCallCsCountManager;
    lua.bindClass<M>("Client.Library.LuaCallCsCountManager")
        .base<engine::Component>()
        .staticProperty("instance", [] { return M::instance(); })
        .field("clear", &M::clear)
        .field("luaCallCs", &M::luaCallCs)
        .method("AddCount", &M::AddCount);
}
} // namespace
