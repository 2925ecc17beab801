// The "pb.slice" module: reading wire-format bytes through a stack of views.
#include "engine/pb/PbLua.h"
#include "engine/pb/PbModules.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace engine::pb {

namespace {

LuaSlice* anySlice(lua_State* L, int idx) { return static_cast<LuaSlice*>(luaL_checkudata(L, idx, kSliceMeta)); }

// A slice whose finaliser has not run (its methods refuse a finalised one:
// nothing would free what they allocate).
LuaSlice* checkSlice(lua_State* L, int idx) {
    LuaSlice* s = anySlice(L, idx);
    if (s->finalised) luaL_error(L, "pb.slice: the slice was finalised");
    return s;
}

void freeViews(LuaSlice* s) {
    if (s->views != s->inlineViews) std::free(s->views);
    s->views = s->inlineViews;
    s->cap = static_cast<int>(sizeof(s->inlineViews) / sizeof(s->inlineViews[0]));
}

// Points the slice at the string at dataIdx, range [i, j] from iIdx on.
void setSource(lua_State* L, LuaSlice* s, int sliceIdx, int dataIdx) {
    size_t n;
    const char* p = luaL_checklstring(L, dataIdx, &n);
    size_t from, to;
    subRange(L, dataIdx + 1, n, &from, &to);
    lua_pushvalue(L, dataIdx);
    lua_setiuservalue(L, sliceIdx, 1);
    s->base = p;
    s->size = n;
    s->depth = 1;
    s->views[0] = SliceView{from, from, to};
}

void setEmpty(lua_State* L, LuaSlice* s, int sliceIdx) {
    lua_pushnil(L);
    lua_setiuservalue(L, sliceIdx, 1);
    s->base = nullptr;
    s->size = 0;
    s->depth = 1;
    s->views[0] = SliceView{0, 0, 0};
}

// slice.new(data[, i[, j]])
int sliceNew(lua_State* L) {
    luaL_checkstring(L, 1);
    lua_settop(L, 3);
    pushSliceMeta(L);
    auto* s = static_cast<LuaSlice*>(lua_newuserdatauv(L, sizeof(LuaSlice), 1));
    s->base = nullptr;
    s->size = 0;
    s->views = s->inlineViews;
    s->cap = static_cast<int>(sizeof(s->inlineViews) / sizeof(s->inlineViews[0]));
    s->depth = 1;
    s->finalised = false;
    s->views[0] = SliceView{0, 0, 0};
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    const int idx = lua_gettop(L);
    setSource(L, s, idx, 1);
    return 1;
}

void pushView(lua_State* L, LuaSlice* s, SliceView v) {
    if (s->depth == s->cap) {
        const int cap = s->cap * 2;
        SliceView* views;
        if (s->views == s->inlineViews) {
            views = static_cast<SliceView*>(std::malloc(sizeof(SliceView) * static_cast<size_t>(cap)));
            if (views) std::memcpy(views, s->inlineViews, sizeof(s->inlineViews));
        } else {
            views = static_cast<SliceView*>(std::realloc(s->views, sizeof(SliceView) * static_cast<size_t>(cap)));
        }
        if (!views) luaL_error(L, "pb.slice: not enough memory");
        s->views = views;
        s->cap = cap;
    }
    s->views[s->depth++] = v;
}

// s:enter() enters the length-delimited value at the position;
// s:enter(i[, j]) enters a range of the current view. -> s
int sliceEnter(lua_State* L) {
    LuaSlice* s = checkSlice(L, 1);
    SliceView& top = sliceTop(s);
    if (lua_isnoneornil(L, 2)) {
        if (!s->base) return luaL_error(L, "pb.slice.enter: the slice is empty");
        uint64_t len;
        const char* p = s->base + top.pos;
        const char* end = s->base + top.end;
        const char* q = readVarint(p, end, &len);
        if (!q)
            return luaL_error(L, "pb.slice.enter: truncated or invalid length at position %d",
                              static_cast<int>(top.pos - top.start + 1));
        if (len > static_cast<uint64_t>(end - q))
            return luaL_error(L, "pb.slice.enter: length %I past the end at position %d", static_cast<lua_Integer>(len),
                              static_cast<int>(top.pos - top.start + 1));
        const auto start = static_cast<size_t>(q - s->base);
        const SliceView v{start, start, start + static_cast<size_t>(len)};
        top.pos = v.end;
        pushView(L, s, v);
    } else {
        size_t from, to;
        subRange(L, 2, top.end - top.start, &from, &to);
        const SliceView v{top.start + from, top.start + from, top.start + (to > from ? to : from)};
        pushView(L, s, v);
    }
    lua_settop(L, 1);
    return 1;
}

// s:leave([n]) -> s, level. Without n one level is left, if any (at the
// first level nothing changes); n levels that were not entered raise.
int sliceLeave(lua_State* L) {
    LuaSlice* s = checkSlice(L, 1);
    const bool given = !lua_isnoneornil(L, 2);
    const lua_Integer n = given ? luaL_checkinteger(L, 2) : (s->depth > 1 ? 1 : 0);
    if (n < 0 || n >= s->depth)
        return luaL_error(L, "pb.slice.leave: cannot leave %I level(s) from level %d", n, s->depth);
    s->depth -= static_cast<int>(n);
    lua_settop(L, 1);
    lua_pushinteger(L, s->depth);
    return 2;
}

// s:level() -> depth; s:level(n) -> position, start, end of level n
int sliceLevel(lua_State* L) {
    LuaSlice* s = checkSlice(L, 1);
    if (lua_isnoneornil(L, 2)) {
        lua_pushinteger(L, s->depth);
        return 1;
    }
    lua_Integer n = luaL_checkinteger(L, 2);
    if (n < 0) n += s->depth + 1;
    if (n < 1 || n > s->depth) {
        lua_pushnil(L);
        return 1;
    }
    const SliceView& v = s->views[n - 1];
    lua_pushinteger(L, static_cast<lua_Integer>(v.pos + 1));
    lua_pushinteger(L, static_cast<lua_Integer>(v.start + 1));
    lua_pushinteger(L, static_cast<lua_Integer>(v.end));
    return 3;
}

int sliceLen(lua_State* L) {
    LuaSlice* s = anySlice(L, 1);
    const SliceView& v = sliceTop(s);
    lua_pushinteger(L, static_cast<lua_Integer>(v.end - v.pos));
    return 1;
}

// s:result([i[, j]]) -> the remaining bytes (or a range of them)
int sliceResult(lua_State* L) {
    LuaSlice* s = checkSlice(L, 1);
    const SliceView& v = sliceTop(s);
    size_t from, to;
    subRange(L, 2, v.end - v.pos, &from, &to);
    lua_pushlstring(L, s->base ? s->base + v.pos + from : "", to - from);
    return 1;
}

// s:reset([data[, i[, j]]]) -> s
int sliceReset(lua_State* L) {
    LuaSlice* s = checkSlice(L, 1);
    lua_settop(L, 4);
    if (lua_isnil(L, 2)) setEmpty(L, s, 1);
    else setSource(L, s, 1, 2);
    lua_settop(L, 1);
    return 1;
}

// s:delete()
int sliceDelete(lua_State* L) {
    LuaSlice* s = checkSlice(L, 1);
    freeViews(s);
    setEmpty(L, s, 1);
    return 0;
}

// A finalised slice (reachable again from a resurrecting finaliser) is empty.
int sliceGc(lua_State* L) {
    LuaSlice* s = anySlice(L, 1);
    s->finalised = true;
    freeViews(s);
    s->base = nullptr;
    s->size = 0;
    s->depth = 1;
    s->views[0] = SliceView{0, 0, 0};
    return 0;
}

int sliceToString(lua_State* L) {
    lua_pushfstring(L, "pb.Slice: %p", static_cast<void*>(anySlice(L, 1)));
    return 1;
}

[[noreturn]] void unpackError(lua_State* L, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    lua_pushstring(L, "pb.slice.unpack: ");
    lua_pushvfstring(L, fmt, args);
    va_end(args);
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

// Position within the current view, 1-based, for messages.
inline int viewPos(const LuaSlice* s) {
    return static_cast<int>(s->views[s->depth - 1].pos - s->views[s->depth - 1].start + 1);
}

// Takes n bytes from the current view (the slice is read afresh each time:
// Lua code such as a finaliser may have changed it meanwhile).
const char* take(lua_State* L, LuaSlice* s, size_t n, const char* what) {
    SliceView& v = sliceTop(s);
    if (!s->base || v.end - v.pos < n) unpackError(L, "%s past the end at position %d", what, viewPos(s));
    const char* p = s->base + v.pos;
    v.pos += n;
    return p;
}

uint64_t takeVarint(lua_State* L, LuaSlice* s) {
    SliceView& v = sliceTop(s);
    uint64_t out = 0;
    const char* p = s->base ? s->base + v.pos : nullptr;
    const char* q = p ? readVarint(p, s->base + v.end, &out) : nullptr;
    if (!q) unpackError(L, "truncated or invalid varint at position %d", viewPos(s));
    v.pos += static_cast<size_t>(q - p);
    return out;
}

lua_Integer argInteger(lua_State* L, int idx, char letter) {
    int ok = 0;
    const lua_Integer v = lua_tointegerx(L, idx, &ok);
    if (!ok) unpackError(L, "integer expected for '%c' (argument #%d), got %s", letter, idx - 1, luaL_typename(L, idx));
    return v;
}

// The 64-bit option of the current pb state (the default when none was made).
Int64Mode currentInt64Mode(lua_State* L) {
    pushCurrentStateOrNil(L);
    const PbState* S = lua_type(L, -1) == LUA_TUSERDATA ? stateAt(L, -1) : nullptr;
    lua_pop(L, 1);
    return S ? S->options.int64Mode : Int64Mode::Number;
}

// Letters that read a value from the view (not the cursor letters).
bool readsValue(char ch) { return ch != 0 && std::strchr("vdqstcbfFijuxyIJUXY", ch) != nullptr; }

bool atEnd(const LuaSlice* s) {
    const SliceView& v = s->views[s->depth - 1];
    return !s->base || v.pos >= v.end;
}

// 'c' with a count of 0 reads an empty string, even at the end.
bool zeroCount(lua_State* L, int arg, int nargs) {
    return arg <= nargs && lua_isinteger(L, arg) && lua_tointeger(L, arg) == 0;
}

// Protected part of s:unpack: 1 slice, 2 format, 3.. arguments.
int unpackImpl(lua_State* L) {
    auto* s = static_cast<LuaSlice*>(lua_touserdata(L, 1));
    const Int64Mode mode = currentInt64Mode(L);
    size_t fmtLen;
    const char* fmt = lua_tolstring(L, 2, &fmtLen);
    const int nargs = lua_gettop(L);
    lua_getiuservalue(L, 1, 1); // keeps the source alive while values are made
    int arg = 3;
    int results = 0;
    for (size_t k = 0; k < fmtLen; ++k) {
        const char ch = fmt[k];
        if (ch == ' ') continue;
        luaL_checkstack(L, 2, "pb.slice.unpack: too many results");
        if (readsValue(ch) && atEnd(s) && !(ch == 'c' && zeroCount(L, arg, nargs))) {
            // A read that starts at the end of the view: the clean end of data.
            if (ch == 'c') ++arg;
            lua_pushnil(L);
            ++results;
            continue;
        }
        switch (ch) {
        case 'v': pushInt64(L, takeVarint(L, s), true, mode); break;
        case 'd':
        case 'x': lua_pushinteger(L, loadFixed32(take(L, s, 4, "fixed32"))); break;
        case 'y': lua_pushinteger(L, static_cast<int32_t>(loadFixed32(take(L, s, 4, "fixed32")))); break;
        case 'q':
        case 'X':
        case 'Y': pushInt64(L, loadFixed64(take(L, s, 8, "fixed64")), ch != 'Y', mode); break;
        case 's':
        case 't': {
            const uint64_t n = takeVarint(L, s);
            const SliceView& v = sliceTop(s);
            if (n > v.end - v.pos)
                unpackError(L, "length %I past the end at position %d", static_cast<lua_Integer>(n), viewPos(s));
            const char* p = take(L, s, static_cast<size_t>(n), "bytes");
            lua_pushlstring(L, p, static_cast<size_t>(n));
            break;
        }
        case 'c': {
            if (arg > nargs) unpackError(L, "missing count for 'c'");
            const lua_Integer n = argInteger(L, arg++, ch);
            if (n < 0) unpackError(L, "negative count %I for 'c'", n);
            const char* p = take(L, s, static_cast<size_t>(n), "bytes");
            lua_pushlstring(L, p, static_cast<size_t>(n));
            break;
        }
        case 'b': lua_pushboolean(L, takeVarint(L, s) != 0); break;
        case 'f': lua_pushnumber(L, bitsFloat(loadFixed32(take(L, s, 4, "float")))); break;
        case 'F': lua_pushnumber(L, bitsDouble(loadFixed64(take(L, s, 8, "double")))); break;
        case 'i': lua_pushinteger(L, static_cast<int32_t>(takeVarint(L, s))); break;
        case 'j': lua_pushinteger(L, unzigzag32(static_cast<uint32_t>(takeVarint(L, s)))); break;
        case 'u': lua_pushinteger(L, static_cast<uint32_t>(takeVarint(L, s))); break;
        case 'I':
        case 'U': pushInt64(L, takeVarint(L, s), ch == 'U', mode); break;
        case 'J': pushInt64(L, static_cast<uint64_t>(unzigzag64(takeVarint(L, s))), false, mode); break;
        case '@': {
            const SliceView& v = sliceTop(s);
            lua_pushinteger(L, static_cast<lua_Integer>(v.pos - v.start + 1));
            break;
        }
        case '*':
        case '+': {
            if (arg > nargs) unpackError(L, "missing argument for '%c'", ch);
            const lua_Integer n = argInteger(L, arg++, ch);
            SliceView& v = sliceTop(s);
            const auto len = static_cast<lua_Integer>(v.end - v.start);
            const lua_Integer cur = static_cast<lua_Integer>(v.pos - v.start);
            // Bounds first: adding a huge n could overflow.
            const bool inside = ch == '*' ? (n < 0 ? n >= -len : n >= 1 && n <= len + 1)
                                          : (n >= -cur && n <= len - cur);
            if (!inside) {
                if (ch == '*') unpackError(L, "position %I out of the view (1 to %I)", n, len + 1);
                unpackError(L, "move by %I out of the view (position %I, 1 to %I)", n, cur + 1, len + 1);
            }
            const lua_Integer to = ch == '*' ? (n < 0 ? len + n + 1 : n) - 1 : cur + n;
            v.pos = v.start + static_cast<size_t>(to);
            continue;
        }
        default: unpackError(L, "invalid format letter '%c'", ch);
        }
        ++results;
    }
    return results;
}

// s:unpack(fmt, ...) -> values; slice.unpack(data, fmt, ...) reads a string.
int sliceUnpack(lua_State* L) {
    if (!testSlice(L, 1)) {
        luaL_checkstring(L, 1);
        lua_pushcfunction(L, sliceNew);
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        lua_replace(L, 1);
    }
    LuaSlice* s = checkSlice(L, 1);
    luaL_checkstring(L, 2);
    const int top = lua_gettop(L);
    const int depth = s->depth;
    const size_t pos = sliceTop(s).pos;
    luaL_checkstack(L, top + 2, "pb.slice.unpack: too many arguments");
    lua_pushcfunction(L, unpackImpl);
    for (int i = 1; i <= top; ++i) lua_pushvalue(L, i);
    if (lua_pcall(L, top, LUA_MULTRET, 0) != LUA_OK) {
        if (s->depth == depth && pos <= sliceTop(s).end)
            sliceTop(s).pos = pos; // a failed read leaves the position as it was
        return lua_error(L);
    }
    return lua_gettop(L) - top;
}

// s:tohex([i[, j]]) -> hex of the remaining bytes (or a range of them)
int sliceTohex(lua_State* L) {
    sliceResult(L);
    size_t n;
    const char* p = lua_tolstring(L, -1, &n);
    if (n == 0) return 1;
    luaL_Buffer out;
    char* o = luaL_buffinitsize(L, &out, n * 3);
    luaL_pushresultsize(&out, formatHex(o, p, n));
    return 1;
}

// slice(data, ...): the module called as slice.new
int sliceCall(lua_State* L) {
    lua_remove(L, 1);
    return sliceNew(L);
}

const luaL_Reg kMethods[] = {
    {"new", sliceNew},       {"tohex", sliceTohex},   {"enter", sliceEnter}, {"leave", sliceLeave},
    {"level", sliceLevel},   {"result", sliceResult}, {"reset", sliceReset}, {"delete", sliceDelete},
    {"unpack", sliceUnpack}, {nullptr, nullptr},
};

} // namespace

void pushSliceMeta(lua_State* L) {
    pushUserdataMeta(L, kSliceMeta, sliceGc, sliceLen, sliceToString, kMethods, sliceCall);
}

} // namespace engine::pb

extern "C" int luaopen_pb_slice(lua_State* L) {
    engine::pb::pushSliceMeta(L);
    lua_getfield(L, -1, "__index");
    return 1;
}
