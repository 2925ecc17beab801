#include "engine/lua/Function.h"

namespace engine::lua {

namespace {
int tostringThunk(lua_State* L) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
}
} // namespace

LuaRef::LuaRef(lua_State* L, int idx) {
    const int t = lua_type(L, idx);
    if (t == LUA_TNIL || t == LUA_TNONE) return;
    detail::StateData* d = detail::dataOf(L);
    lua_pushvalue(L, idx);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    m_cell = std::make_shared<detail::RefCell>(d->anchor, ref, t);
}

const char* LuaRef::typeName() const { return lua_typename(nullptr, type()); }

bool LuaRef::belongsTo(lua_State* L) const {
    return m_cell && m_cell->anchor->L && detail::dataOf(L)->anchor.get() == m_cell->anchor.get();
}

void LuaRef::push(lua_State* L) const {
    if (!m_cell) {
        lua_pushnil(L);
        return;
    }
    if (!m_cell->anchor->L) throw LuaError("the Lua state is closed");
    if (!belongsTo(L)) throw LuaError("the value belongs to another Lua state");
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_cell->ref);
}

std::optional<std::type_index> LuaRef::boundClassType() const {
    if (!m_cell || m_cell->type != LUA_TTABLE) return std::nullopt;
    detail::Call call(*m_cell->anchor);
    push(call.L);
    const detail::ClassInfo* cls = detail::classOfTable(call.L, -1);
    if (!cls) return std::nullopt;
    return cls->type;
}

lua_Integer LuaRef::toInteger(lua_Integer fallback) const {
    if (!m_cell) return fallback;
    detail::Call call(*m_cell->anchor);
    push(call.L);
    int ok = 0;
    lua_Integer v = lua_tointegerx(call.L, -1, &ok);
    return ok ? v : fallback;
}

lua_Number LuaRef::toNumber(lua_Number fallback) const {
    if (!m_cell) return fallback;
    detail::Call call(*m_cell->anchor);
    push(call.L);
    int ok = 0;
    lua_Number v = lua_tonumberx(call.L, -1, &ok);
    return ok ? v : fallback;
}

bool LuaRef::toBoolean() const {
    if (!m_cell) return false;
    if (m_cell->type == LUA_TBOOLEAN) {
        detail::Call call(*m_cell->anchor);
        push(call.L);
        return lua_toboolean(call.L, -1) != 0;
    }
    return true;
}

std::optional<std::string> LuaRef::toText() const {
    if (!m_cell || (m_cell->type != LUA_TSTRING && m_cell->type != LUA_TNUMBER)) return std::nullopt;
    detail::Call call(*m_cell->anchor);
    push(call.L);
    std::size_t n = 0;
    const char* s = lua_tolstring(call.L, -1, &n); // converts the pushed copy only
    return std::string(s, n);
}

std::string LuaRef::toString() const {
    if (!m_cell) return "nil";
    detail::Call call(*m_cell->anchor);
    lua_pushcfunction(call.L, &tostringThunk);
    push(call.L);
    call.pcall(1, 1);
    std::size_t n = 0;
    const char* s = lua_tolstring(call.L, -1, &n);
    return s ? std::string(s, n) : std::string();
}

LuaTable LuaRef::asTable() const { return LuaTable(*this); }
LuaFunction LuaRef::asFunction() const { return LuaFunction(*this); }

bool operator==(const LuaRef& a, const LuaRef& b) {
    if (!a.m_cell || !b.m_cell) return !a.m_cell && !b.m_cell;
    if (a.m_cell == b.m_cell) return true;
    if (a.m_cell->anchor != b.m_cell->anchor || a.m_cell->type != b.m_cell->type) return false;
    detail::Call call(*a.m_cell->anchor);
    a.push(call.L);
    b.push(call.L);
    return lua_rawequal(call.L, -1, -2) != 0;
}

LuaTable::LuaTable(LuaRef ref) {
    if (!ref.isNil() && !ref.isTable()) throw ConversionError(std::string("table expected, got ") + ref.typeName());
    static_cast<LuaRef&>(*this) = std::move(ref);
}

LuaTable LuaTable::metatable() const {
    if (!m_cell) return {};
    detail::Call call(*m_cell->anchor);
    push(call.L);
    if (!lua_getmetatable(call.L, -1)) return {};
    return LuaTable(call.L, -1);
}

void LuaTable::setMetatable(const LuaTable& mt) const {
    if (!m_cell) throw LuaError("attempt to set the metatable of a nil table");
    detail::Call call(*m_cell->anchor);
    push(call.L);
    mt.push(call.L);
    lua_setmetatable(call.L, -2);
}

lua_Integer LuaTable::length() const {
    if (!m_cell) return 0;
    detail::Call call(*m_cell->anchor);
    push(call.L);
    return static_cast<lua_Integer>(lua_rawlen(call.L, -1));
}

LuaFunction::LuaFunction(LuaRef ref) {
    if (!ref.isNil() && !ref.isFunction())
        throw ConversionError(std::string("function expected, got ") + ref.typeName());
    static_cast<LuaRef&>(*this) = std::move(ref);
}

} // namespace engine::lua
