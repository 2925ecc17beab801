/*
 * Keeps the current type database in the Lua registry and converts values between Lua and C++.
 * pushState finds the state userdata under the registry key or builds one, and pushRefs hands out
 * the table kept as that userdata's user value. The argument helpers turn strings, slices,
 * buffers, ranges and 64-bit integers into plain C++ values. pushUserdataMeta builds the
 * metatables that the test functions and newBuffer rely on.
 */
#include "engine/pb/PbLua.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace engine::pb {

namespace {

// Registry key of the current state.
const char kCurrentStateKey = 0;

int stateGc(lua_State* L) {
    auto* box = static_cast<StateBox*>(luaL_checkudata(L, 1, kStateMeta));
    // A state in use is still referenced from the stack, so a real
    // finalisation never sees busy > 0; a hand-made __gc call must not free it.
    if (box->state && box->state->busy == 0) {
        delete box->state;
        // The null marks the box as finalised: a second __gc call does nothing, and pushState
        // reports it instead of using a deleted state.
        box->state = nullptr;
    }
    return 0;
}

int stateToString(lua_State* L) {
    lua_pushfstring(L, "pb.State: %p", lua_touserdata(L, 1));
    return 1;
}

// st:setdefault() -> previous: makes st the current state (as pb.state(st)).
int stateSetDefault(lua_State* L) {
    luaL_checkudata(L, 1, kStateMeta);
    // The previous state is pushed before the registry entry is overwritten, and setCurrentState
    // leaves the stack balanced, so it is still on top as the result.
    pushCurrentStateOrNil(L);
    setCurrentState(L, 1);
    return 1;
}

// Turns a C++ exception into null, so that none travels through Lua's C frames; pushState then
// raises the Lua error.
PbState* makeState() noexcept {
    try {
        return new PbState();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

PbState* pushState(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCurrentStateKey) == LUA_TUSERDATA) {
        if (PbState* s = stateAt(L, -1)) return s;
        luaL_error(L, "pb: the current state has been finalised");
    }
    lua_pop(L, 1);
    if (luaL_newmetatable(L, kStateMeta)) {
        lua_pushcfunction(L, stateGc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, stateToString);
        lua_setfield(L, -2, "__tostring");
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, stateSetDefault);
        lua_setfield(L, -2, "setdefault");
        lua_setfield(L, -2, "__index");
    }
    auto* box = static_cast<StateBox*>(lua_newuserdatauv(L, sizeof(StateBox), 1));
    // Cleared before the metatable is attached: if a later step raises, __gc finds null rather
    // than uninitialised memory.
    box->state = nullptr;
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    lua_newtable(L);
    lua_setiuservalue(L, -2, 1);
    box->state = makeState();
    if (!box->state) luaL_error(L, "pb: not enough memory");
    // Only a complete state reaches the registry; the second copy is the one left on the stack for
    // the caller.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kCurrentStateKey);
    return box->state;
}

void setCurrentState(lua_State* L, int idx) {
    lua_pushvalue(L, idx);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kCurrentStateKey);
}

void pushCurrentStateOrNil(lua_State* L) { lua_rawgetp(L, LUA_REGISTRYINDEX, &kCurrentStateKey); }

void pushRefs(lua_State* L, int stateIdx) { lua_getiuservalue(L, stateIdx, 1); }

DataView checkData(lua_State* L, int idx) {
    DataView d;
    // A relative index would point at another slot once the string copy is pushed, and lua_replace
    // needs the original one.
    idx = lua_absindex(L, idx);
    const int t = lua_type(L, idx);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
        d.p = lua_tolstring(L, idx, &d.n);
        return d;
    }
    if (LuaSlice* s = t == LUA_TUSERDATA ? testSlice(L, idx) : nullptr) {
        const SliceView& v = sliceTop(s);
        if (s->base) lua_pushlstring(L, s->base + v.pos, v.end - v.pos);
        else lua_pushliteral(L, "");
    } else if (LuaBuffer* b = t == LUA_TUSERDATA ? testBuffer(L, idx) : nullptr) {
        lua_pushlstring(L, b->buf.data ? b->buf.data : "", b->buf.len);
    } else {
        luaL_typeerror(L, idx, "string, slice or buffer");
    }
    lua_replace(L, idx);
    d.p = lua_tolstring(L, idx, &d.n);
    return d;
}

// With len 5, [-3, -1] becomes i = 3, j = 5 and so offsets [2, 5). Positions beyond either end are
// clipped, and a range that ends up reversed, such as [7, 9], gives the empty [0, 0).
void subRange(lua_State* L, int iIdx, size_t len, size_t* from, size_t* to) {
    lua_Integer i = luaL_optinteger(L, iIdx, 1);
    lua_Integer j = luaL_optinteger(L, iIdx + 1, -1);
    const auto n = static_cast<lua_Integer>(len);
    if (i < 0) i = i < -n ? 1 : n + i + 1;
    else if (i == 0) i = 1;
    if (j < 0) j = j < -n ? 0 : n + j + 1;
    else if (j > n) j = n;
    if (i > j) {
        *from = *to = 0;
        return;
    }
    *from = static_cast<size_t>(i - 1);
    *to = static_cast<size_t>(j);
}

LuaBuffer* testBuffer(lua_State* L, int idx) { return static_cast<LuaBuffer*>(luaL_testudata(L, idx, kBufferMeta)); }

LuaSlice* testSlice(lua_State* L, int idx) { return static_cast<LuaSlice*>(luaL_testudata(L, idx, kSliceMeta)); }

LuaBuffer* newBuffer(lua_State* L) {
    pushBufferMeta(L);
    auto* b = static_cast<LuaBuffer*>(lua_newuserdatauv(L, sizeof(LuaBuffer), 0));
    byteBufInit(&b->buf);
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    return b;
}

void appendBytes(lua_State* L, ByteBuf* b, const char* p, size_t n) {
    if (n == 0) return;
    // The bytes may come from this very buffer.
    const bool inside = b->data && p >= b->data && p < b->data + b->len;
    // Reserving may move the block, so the source is remembered as an offset and p is rebuilt from
    // the new data pointer.
    const size_t offset = inside ? static_cast<size_t>(p - b->data) : 0;
    if (!byteBufReserve(b, n)) luaL_error(L, "pb: not enough memory");
    if (inside) p = b->data + offset;
    std::memmove(b->data + b->len, p, n);
    b->len += n;
}

// Negative values are stored as their two's complement pattern, so -1 gives the largest uint64_t.
// A Lua number that is not integral, such as 3.5, leaves *out unset.
bool toInt64(lua_State* L, int idx, uint64_t* out) {
    int ok = 0;
    switch (lua_type(L, idx)) {
    case LUA_TNUMBER: {
        const lua_Integer v = lua_tointegerx(L, idx, &ok);
        if (ok) *out = static_cast<uint64_t>(v);
        return ok != 0;
    }
    case LUA_TSTRING: {
        size_t n;
        const char* s = lua_tolstring(L, idx, &n);
        if (n && s[0] == '#') return parseHashInt64(s, n, out);
        const lua_Integer v = lua_tointegerx(L, idx, &ok);
        if (ok) *out = static_cast<uint64_t>(v);
        return ok != 0;
    }
    default: return false;
    }
}

uint64_t checkInt64(lua_State* L, int idx, const char* what) {
    uint64_t v;
    if (!toInt64(L, idx, &v))
        luaL_error(L, "%s: integer expected for argument #%d, got %s", what, idx, luaL_typename(L, idx));
    return v;
}

void pushInt64(lua_State* L, uint64_t v, bool isUnsigned, Int64Mode mode) {
    if (mode != Int64Mode::Number) {
        const auto s = static_cast<int64_t>(v);
        // Values that fit in 32 bits stay integers even in the string modes: 4294967295 is pushed
        // as an integer, 4294967296 as text. Signed values may also go down to -2147483648.
        const bool small = isUnsigned ? v <= UINT32_MAX : (s >= INT32_MIN && s <= static_cast<int64_t>(UINT32_MAX));
        if (!small) {
            char buf[32];
            const int n = formatHashInt64(buf, v, isUnsigned, mode == Int64Mode::HexString);
            lua_pushlstring(L, buf, static_cast<size_t>(n));
            return;
        }
    }
    // In Number mode an unsigned value above the lua_Integer range keeps its bits and shows as
    // negative.
    lua_pushinteger(L, static_cast<lua_Integer>(v));
}

void pushUserdataMeta(lua_State* L, const char* name, lua_CFunction gc, lua_CFunction len, lua_CFunction tostring,
                      const luaL_Reg* methods, lua_CFunction call) {
    if (!luaL_newmetatable(L, name)) return;
    lua_pushcfunction(L, gc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, len);
    lua_setfield(L, -2, "__len");
    lua_pushcfunction(L, tostring);
    lua_setfield(L, -2, "__tostring");
    lua_newtable(L);
    luaL_setfuncs(L, methods, 0);
    // The methods table gets a metatable of its own, because __call on the userdata's metatable
    // would make the objects callable, not the module.
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, call);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "__index");
}

} // namespace engine::pb
