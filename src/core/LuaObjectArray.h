#pragma once
// The untyped argument arrays of events and panels as Lua sees them: a
// table of the values in order, nil for an absent array.
//
// To Lua: bool, integers, floats and texts become Lua values, a Lua value
// carried along (engine::lua::LuaRef) goes back as itself; an empty element
// or a value of another kind arrives as nil.
// From Lua: a table's elements 1..#t become bool, std::int64_t (integers),
// double (other numbers), std::string, or the Lua value itself
// (engine::lua::LuaRef) for tables, functions and userdata; nil elements
// stay empty.
#include "core/ObjectArray.h"

#include "engine/lua/Lua.h"

namespace Client::Library {

// Marks an argument array for the Lua conversion above.
struct LuaObjectArray {
    ObjectArrayPtr args;
};

// One untyped value with the element conversion above.
struct LuaAnyValue {
    std::any value;
};

namespace detail {
void pushObjectArray(lua_State* L, const ObjectArrayPtr& args);
ObjectArrayPtr objectArrayAt(lua_State* L, int idx);
void pushAny(lua_State* L, const std::any& v);
std::any anyAt(lua_State* L, int idx);
} // namespace detail

} // namespace Client::Library

template <>
struct engine::lua::Stack<Client::Library::LuaObjectArray> {
    static void push(lua_State* L, const Client::Library::LuaObjectArray& v) {
        Client::Library::detail::pushObjectArray(L, v.args);
    }
    static Client::Library::LuaObjectArray get(lua_State* L, int idx) {
        return {Client::Library::detail::objectArrayAt(L, idx)};
    }
    static int match(lua_State* L, int idx) { return lua_istable(L, idx) ? 2 : lua_isnoneornil(L, idx) ? 1 : 0; }
};

template <>
struct engine::lua::Stack<Client::Library::LuaAnyValue> {
    static void push(lua_State* L, const Client::Library::LuaAnyValue& v) {
        Client::Library::detail::pushAny(L, v.value);
    }
    static Client::Library::LuaAnyValue get(lua_State* L, int idx) { return {Client::Library::detail::anyAt(L, idx)}; }
    static int match(lua_State*, int) { return 1; }
};
