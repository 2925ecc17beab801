// Field reads of LuaTable as script records are read (Value.h): ordinary
// indexing in protected mode, with a raw read where ordinary indexing could
// reach no metamethod.
#include "engine/lua/Function.h"

namespace engine::lua {

namespace {

// True when the value at idx has a metatable with the field (raw) name.
bool hasMetafield(lua_State* L, int idx, const char* name) {
    if (!lua_getmetatable(L, idx)) return false;
    lua_pushstring(L, name);
    const bool has = lua_rawget(L, -2) != LUA_TNIL;
    lua_pop(L, 2);
    return has;
}

// Pushes t[key] for the table at index t: the raw value when it is not nil
// or when the table has no __index, else ordinary indexing in protected mode.
void pushField(detail::Call& call, int t, std::string_view key) {
    lua_State* L = call.L;
    lua_pushlstring(L, key.data(), key.size());
    lua_pushvalue(L, -1);
    if (lua_rawget(L, t) != LUA_TNIL || !hasMetafield(L, t, "__index")) {
        lua_remove(L, -2); // the key
        return;
    }
    lua_pop(L, 1);
    lua_pushcfunction(L, &detail::indexThunk);
    lua_pushvalue(L, t);
    lua_pushvalue(L, -3);
    call.pcall(2, 1);
    lua_remove(L, -2); // the key
}

// (t) -> t[1], ..., t[#t] with ordinary length and indexing.
int elementsThunk(lua_State* L) {
    const lua_Integer n = luaL_len(L, 1);
    if (n <= 0) return 0;
    if (n > 1000000) return luaL_error(L, "sequence of %I elements is too long", static_cast<LUAI_UACINT>(n));
    luaL_checkstack(L, static_cast<int>(n), "too many elements");
    for (lua_Integer i = 1; i <= n; ++i) lua_geti(L, 1, i);
    return static_cast<int>(n);
}

} // namespace

lua_Integer LuaTable::readInteger(std::string_view key) const {
    if (!m_cell) throw LuaError("attempt to index a nil table");
    detail::Call call(*m_cell->anchor);
    push(call.L);
    pushField(call, lua_gettop(call.L), key);
    int ok = 0;
    const lua_Integer v = lua_tointegerx(call.L, -1, &ok);
    return ok ? v : 0;
}

bool LuaTable::readBoolean(std::string_view key) const {
    if (!m_cell) throw LuaError("attempt to index a nil table");
    detail::Call call(*m_cell->anchor);
    push(call.L);
    pushField(call, lua_gettop(call.L), key);
    return lua_toboolean(call.L, -1) != 0;
}

std::optional<std::string> LuaTable::readText(std::string_view key) const {
    if (!m_cell) throw LuaError("attempt to index a nil table");
    detail::Call call(*m_cell->anchor);
    push(call.L);
    pushField(call, lua_gettop(call.L), key);
    const int t = lua_type(call.L, -1);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return std::nullopt;
    std::size_t n = 0;
    const char* s = lua_tolstring(call.L, -1, &n); // converts the pushed copy only
    return std::string(s, n);
}

LuaRef LuaTable::readSequence(std::string_view key, std::vector<LuaRef>& elements) const {
    if (!m_cell) throw LuaError("attempt to index a nil table");
    elements.clear();
    detail::Call call(*m_cell->anchor);
    lua_State* L = call.L;
    push(L);
    pushField(call, lua_gettop(L), key);
    const int v = lua_gettop(L);
    LuaRef value(L, v);
    if (!lua_istable(L, v)) return value;
    if (!lua_getmetatable(L, v)) {
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, v));
        elements.reserve(static_cast<std::size_t>(n));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, v, i);
            elements.emplace_back(L, -1);
            lua_pop(L, 1);
        }
        return value;
    }
    lua_pop(L, 1);
    lua_pushcfunction(L, &elementsThunk);
    lua_pushvalue(L, v);
    call.pcall(1, LUA_MULTRET);
    const int top = lua_gettop(L);
    elements.reserve(static_cast<std::size_t>(top - v));
    for (int i = v + 1; i <= top; ++i) elements.emplace_back(L, i);
    return value;
}

} // namespace engine::lua
