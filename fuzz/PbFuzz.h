#pragma once
// Lua states with the pb modules for the pb targets: a chunk defines the
// global function `fuzz(bytes)`, run once per input in a protected call.
// A Lua error raised by `fuzz` is a failed check (the chunk catches the
// errors the input may cause itself).
#include "FuzzSupport.h"

#include "engine/pb/PbModules.h"

#include <lua.hpp>

namespace vesk::fuzz {

class PbLua {
public:
    explicit PbLua(const char* chunk) {
        engine::Log::setConsoleEnabled(false);
        L = luaL_newstate();
        luaL_openlibs(L);
        engine::pb::preloadModules(L);
        lua_pushstring(L, VESK_FUZZ_SCHEMA);
        lua_setglobal(L, "SCHEMA_PATH");
        if (luaL_dostring(L, chunk) != LUA_OK) fail(std::string("fuzz chunk: ") + lua_tostring(L, -1));
    }
    ~PbLua() { lua_close(L); }
    void run(const std::uint8_t* data, std::size_t size) {
        lua_getglobal(L, "fuzz");
        lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) fail(std::string("fuzz check: ") + lua_tostring(L, -1));
        lua_gc(L, LUA_GCSTEP, 0);
    }

private:
    lua_State* L;
};

} // namespace vesk::fuzz
