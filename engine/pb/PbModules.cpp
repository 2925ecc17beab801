/*
 * Puts the loaders of the pb modules into Lua's preload table and keeps the path check in the
 * registry. The registration runs under lua_pcall, so a Lua error arrives as a status and leaves
 * as a C++ exception.
 */
#include "engine/pb/PbModules.h"

#include "engine/pb/PbLua.h"

#include <stdexcept>
#include <string>

namespace engine::pb {

namespace {

int preloadImpl(lua_State* L) {
    static const luaL_Reg modules[] = {
        {"pb", luaopen_pb},
        {"pb.io", luaopen_pb_io},
        {"pb.conv", luaopen_pb_conv},
        {"pb.buffer", luaopen_pb_buffer},
        {"pb.slice", luaopen_pb_slice},
    };
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    for (const luaL_Reg& m : modules) {
        lua_pushcfunction(L, m.func);
        lua_setfield(L, -2, m.name);
    }
    return 0;
}

} // namespace

void setPathCheck(lua_State* L, lua_CFunction check) {
    if (check) lua_pushcfunction(L, check);
    else lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kPathCheckKey);
}

void preloadModules(lua_State* L) {
    lua_pushcfunction(L, preloadImpl);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        const char* msg = lua_tostring(L, -1);
        // Copied before the pop, because Lua may collect the message once it is off the stack.
        std::string text = msg ? msg : "unknown error";
        lua_pop(L, 1);
        throw std::runtime_error("pb: cannot register the modules: " + text);
    }
}

} // namespace engine::pb
