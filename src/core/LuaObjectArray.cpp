#include "core/LuaObjectArray.h"

#include <cstdint>
#include <string>

namespace Client::Library::detail {

void pushAny(lua_State* L, const std::any& v) {
    if (!v.has_value()) return lua_pushnil(L);
    const std::type_info& t = v.type();
    if (t == typeid(bool)) return lua_pushboolean(L, std::any_cast<bool>(v));
    if (t == typeid(int)) return lua_pushinteger(L, std::any_cast<int>(v));
    if (t == typeid(unsigned)) return lua_pushinteger(L, std::any_cast<unsigned>(v));
    if (t == typeid(long)) return lua_pushinteger(L, std::any_cast<long>(v));
    if (t == typeid(long long)) return lua_pushinteger(L, std::any_cast<long long>(v));
    if (t == typeid(unsigned long))
        return lua_pushinteger(L, static_cast<lua_Integer>(std::any_cast<unsigned long>(v)));
    if (t == typeid(float)) return lua_pushnumber(L, std::any_cast<float>(v));
    if (t == typeid(double)) return lua_pushnumber(L, std::any_cast<double>(v));
    if (t == typeid(std::string)) {
        const auto& s = std::any_cast<const std::string&>(v);
        return static_cast<void>(lua_pushlstring(L, s.data(), s.size()));
    }
    if (t == typeid(const char*)) return static_cast<void>(lua_pushstring(L, std::any_cast<const char*>(v)));
    if (t == typeid(engine::lua::LuaRef)) return std::any_cast<const engine::lua::LuaRef&>(v).push(L);
    if (t == typeid(engine::lua::LuaTable)) return std::any_cast<const engine::lua::LuaTable&>(v).push(L);
    if (t == typeid(engine::lua::LuaFunction)) return std::any_cast<const engine::lua::LuaFunction&>(v).push(L);
    lua_pushnil(L);
}

std::any anyAt(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
    case LUA_TNIL:
    case LUA_TNONE: return {};
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER:
        if (lua_isinteger(L, idx)) return static_cast<std::int64_t>(lua_tointeger(L, idx));
        return static_cast<double>(lua_tonumber(L, idx));
    case LUA_TSTRING: {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
    default: return engine::lua::LuaRef(L, idx);
    }
}

void pushObjectArray(lua_State* L, const ObjectArrayPtr& args) {
    if (!args) return lua_pushnil(L);
    lua_createtable(L, static_cast<int>(args->size()), 0);
    lua_Integer i = 0;
    for (const auto& v : *args) {
        pushAny(L, v);
        lua_rawseti(L, -2, ++i);
    }
}

ObjectArrayPtr objectArrayAt(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    if (!lua_istable(L, idx))
        throw engine::lua::ConversionError(std::string("table expected, got ") + luaL_typename(L, idx));
    idx = lua_absindex(L, idx);
    auto out = std::make_shared<ObjectArray>();
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    out->reserve(static_cast<std::size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, i);
        out->push_back(anyAt(L, -1));
        lua_pop(L, 1);
    }
    return out;
}

} // namespace Client::Library::detail
