// The "pb.buffer" module: building wire-format bytes by format letters.
#include "engine/pb/PbLua.h"
#include "engine/pb/PbModules.h"

#include <climits>
#include <cstdarg>
#include <cstring>

namespace engine::pb {

namespace {

// Exposes a growable byte buffer to Lua as userdata and appends wire-format bytes to it as
// directed by format letters. bufPack copies its arguments into a protected call of packImpl,
// which writes through putVar, putRaw and closeLength and raises failures with packError. A
// PackUndo record in bufPack's frame is shared with packImpl, so a failed call has its inserts and
// appended bytes taken out before the error goes on. One function table serves both b:method() and
// module calls, so pack and tohex test whether argument 1 is a buffer.
LuaBuffer* checkBuffer(lua_State* L, int idx) { return static_cast<LuaBuffer*>(luaL_checkudata(L, idx, kBufferMeta)); }

// Sets the content to the concatenation of the arguments from `first` on.
void fill(lua_State* L, LuaBuffer* b, int first) {
    const int top = lua_gettop(L);
    for (int i = first; i <= top; ++i) checkData(L, i); // all checked (and made strings) before anything changes
    // Without arguments this is all that happens: the content becomes empty while the storage
    // stays for reuse.
    b->buf.len = 0;
    for (int i = first; i <= top; ++i) {
        size_t n;
        const char* p = lua_tolstring(L, i, &n);
        appendBytes(L, &b->buf, p, n);
    }
}

// buffer.new([...])
int bufNew(lua_State* L) {
    // Counted before newBuffer pushes the userdata; the insert then moves the arguments up to 2..,
    // where fill starts.
    const int top = lua_gettop(L);
    LuaBuffer* b = newBuffer(L);
    lua_insert(L, 1);
    if (top) fill(L, b, 2);
    lua_settop(L, 1);
    return 1;
}

// b:reset([...]) -> b
int bufReset(lua_State* L) {
    LuaBuffer* b = checkBuffer(L, 1);
    fill(L, b, 2);
    lua_settop(L, 1);
    return 1;
}

// Runs at collection even after b:delete() has freed the same storage, so byteBufFree must
// tolerate a second call.
int bufGc(lua_State* L) {
    byteBufFree(&checkBuffer(L, 1)->buf);
    return 0;
}

// b:delete()
int bufDelete(lua_State* L) {
    byteBufFree(&checkBuffer(L, 1)->buf);
    return 0;
}

int bufLen(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(checkBuffer(L, 1)->buf.len));
    return 1;
}

int bufToString(lua_State* L) {
    lua_pushfstring(L, "pb.Buffer: %p", static_cast<void*>(checkBuffer(L, 1)));
    return 1;
}

// b:result([i[, j]])
int bufResult(lua_State* L) {
    LuaBuffer* b = checkBuffer(L, 1);
    size_t from, to;
    subRange(L, 2, b->buf.len, &from, &to);
    // data may be null in a buffer that holds nothing, hence the literal instead of arithmetic on
    // a null pointer.
    lua_pushlstring(L, b->buf.data ? b->buf.data + from : "", to - from);
    return 1;
}

// b:tohex([i[, j]]); buffer.tohex(data[, i[, j]]) of a string
int bufTohex(lua_State* L) {
    const char* data;
    size_t len;
    if (LuaBuffer* b = testBuffer(L, 1)) {
        data = b->buf.data ? b->buf.data : "";
        len = b->buf.len;
    } else {
        data = luaL_checklstring(L, 1, &len);
    }
    size_t from, to;
    subRange(L, 2, len, &from, &to);
    // The selected bytes become a Lua string that stays on the stack, which keeps p valid while
    // the output buffer allocates.
    lua_pushlstring(L, data + from, to - from);
    size_t n;
    const char* p = lua_tolstring(L, -1, &n);
    // The empty string just pushed already is the result.
    if (n == 0) return 1;
    luaL_Buffer out;
    // Room for three characters per input byte; formatHex returns how many it used.
    char* o = luaL_buffinitsize(L, &out, n * 3);
    luaL_pushresultsize(&out, formatHex(o, p, n));
    return 1;
}

// Inserts done by one pack call, so that a failed call can be undone.
struct PackUndo {
    // Buffer length before the call; what lies past it once the inserts are removed was appended
    // by the call.
    size_t savedLen;
    int count;
    // Offset and byte count of each '#' prefix, in the order inserted. The 32 entries match the
    // limit packImpl checks.
    size_t at[32];
    size_t size[32];
};

[[noreturn]] void packError(lua_State* L, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    lua_pushstring(L, "pb.buffer.pack: ");
    lua_pushvfstring(L, fmt, args);
    va_end(args);
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

// Ensures room for n more bytes after len. Call it before forming pointers into b->data, since
// growing can move the storage.
inline void need(lua_State* L, ByteBuf* b, size_t n) {
    if (!byteBufReserve(b, n)) packError(L, "not enough memory");
}

// Reserves the longest varint, then takes the new length from the end pointer: 300 is written as
// AC 02 and len grows by 2.
inline void putVar(lua_State* L, ByteBuf* b, uint64_t v) {
    need(L, b, kMaxVarintBytes);
    b->len = static_cast<size_t>(putVarint(b->data + b->len, v) - b->data);
}

// Copies in host byte order, so the fixed-width letters yield the little-endian wire form on a
// little-endian machine.
inline void putRaw(lua_State* L, ByteBuf* b, const void* p, size_t n) {
    need(L, b, n);
    if (n) std::memcpy(b->data + b->len, p, n);
    b->len += n;
}

// The range an integer letter takes: 64 bits, or 32 raw bits (either
// reading: INT32_MIN .. UINT32_MAX).
enum class Range { Any, Bits32 };

// Returns the 64-bit pattern of the value at idx. Values start at stack index 4, so messages
// number them idx - 3.
uint64_t argInt(lua_State* L, int idx, char letter, Range range) {
    uint64_t v;
    if (lua_isnone(L, idx)) packError(L, "missing value #%d for '%c'", idx - 3, letter);
    if (!toInt64(L, idx, &v))
        packError(L, "integer expected for '%c' (value #%d), got %s", letter, idx - 3, luaL_typename(L, idx));
    const auto s = static_cast<int64_t>(v);
    bool inside = true;
    const char* what = "";
    switch (range) {
    case Range::Any: break;
    case Range::Bits32:
        // Compared as signed 64 bits: -1 and 4294967295 both pass and share their low 32 bits,
        // while 4294967296 is refused.
        inside = s >= INT32_MIN && s <= static_cast<int64_t>(UINT32_MAX);
        what = "32-bit";
        break;
    }
    if (!inside) packError(L, "integer %I out of %s range for '%c'", static_cast<lua_Integer>(s), what, letter);
    return v;
}

// 32 raw bits of an integer argument.
uint32_t bits32(lua_State* L, int idx, char letter) {
    return static_cast<uint32_t>(argInt(L, idx, letter, Range::Bits32));
}

// Numeric strings are converted too; ok tells a real 0 from a failed conversion.
double argNumber(lua_State* L, int idx, char letter) {
    int ok = 0;
    const lua_Number v = lua_tonumberx(L, idx, &ok);
    if (!ok) packError(L, "number expected for '%c' (value #%d), got %s", letter, idx - 3, luaL_typename(L, idx));
    return v;
}

// Replaces the one-byte placeholder at `at` with the length of what follows it. For 300 bytes the
// varint takes 2, so the content moves up by one, AC 02 is written and len grows by 1. Up to 127
// bytes nothing moves.
void closeLength(lua_State* L, ByteBuf* b, size_t at) {
    const size_t n = b->len - at - 1;
    if (n < 0x80) {
        b->data[at] = static_cast<char>(n);
        return;
    }
    const int size = varintSize(n);
    need(L, b, static_cast<size_t>(size - 1));
    std::memmove(b->data + at + size, b->data + at + 1, n);
    putVarint(b->data + at, n);
    b->len += static_cast<size_t>(size - 1);
}

// Protected part of b:pack: 1 buffer, 2 undo log, 3 format, 4.. values.
int packImpl(lua_State* L) {
    ByteBuf* b = &static_cast<LuaBuffer*>(lua_touserdata(L, 1))->buf;
    auto* undo = static_cast<PackUndo*>(lua_touserdata(L, 2));
    size_t fmtLen;
    const char* fmt = lua_tolstring(L, 3, &fmtLen);
    int arg = 4;
    // Offsets of the open length placeholders, not pointers, because the storage can move as it
    // grows. Groups close innermost first, so a shift in closeLength leaves the outer offsets
    // valid.
    size_t open[kMaxDepth];
    int depth = 0;
    for (size_t k = 0; k < fmtLen; ++k) {
        const char ch = fmt[k];
        switch (ch) {
        case ' ': break;
        case 'v': putVar(L, b, argInt(L, arg++, ch, Range::Any)); break;
        case 'd':
        case 'x':
        case 'y': {
            const auto u = static_cast<uint32_t>(argInt(L, arg++, ch, Range::Bits32));
            putRaw(L, b, &u, 4);
            break;
        }
        case 'q':
        case 'X':
        case 'Y': {
            const uint64_t u = argInt(L, arg++, ch, Range::Any);
            putRaw(L, b, &u, 8);
            break;
        }
        case 's':
        case 'c': {
            if (lua_isnone(L, arg)) packError(L, "missing value #%d for '%c'", arg - 3, ch);
            const DataView d = checkData(L, arg++);
            // 's' is length-delimited; 'c' writes the same bytes with no prefix.
            if (ch == 's') putVar(L, b, d.n);
            putRaw(L, b, d.p, d.n);
            break;
        }
        case 'b': {
            const int t = lua_type(L, arg);
            if (t != LUA_TBOOLEAN && t != LUA_TNUMBER)
                packError(L, "boolean expected for 'b' (value #%d), got %s", arg - 3, luaL_typename(L, arg));
            // Numbers count as true unless zero, so 2 writes 1 and 0.0 writes 0.
            putVar(L, b, t == LUA_TBOOLEAN ? lua_toboolean(L, arg) : lua_tonumber(L, arg) != 0);
            ++arg;
            break;
        }
        case 'f': {
            const uint32_t u = floatBits(static_cast<float>(argNumber(L, arg++, ch)));
            putRaw(L, b, &u, 4);
            break;
        }
        case 'F': {
            const uint64_t u = doubleBits(argNumber(L, arg++, ch));
            putRaw(L, b, &u, 8);
            break;
        }
        // The 32-bit letters take either reading of 32 bits (a bit pattern):
        // 'i' writes it sign-extended, 'j' zig-zagged, 'u' as unsigned.
        case 'i':
            // Both -1 and 4294967295 become int32 -1 and take ten bytes here; 'j' writes either as
            // 1, and 'u' as 4294967295 in five bytes.
            putVar(L, b, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits32(L, arg++, ch)))));
            break;
        case 'j': putVar(L, b, zigzag32(static_cast<int32_t>(bits32(L, arg++, ch)))); break;
        case 'u': putVar(L, b, bits32(L, arg++, ch)); break;
        case 'I':
        case 'U': putVar(L, b, argInt(L, arg++, ch, Range::Any)); break;
        case 'J': putVar(L, b, zigzag64(static_cast<int64_t>(argInt(L, arg++, ch, Range::Any)))); break;
        case '(':
            if (depth == kMaxDepth) packError(L, "too many nested '('");
            need(L, b, 1);
            open[depth++] = b->len;
            b->data[b->len++] = 0;
            break;
        case ')':
            if (depth == 0) packError(L, "unmatched ')'");
            closeLength(L, b, open[--depth]);
            break;
        case '#': {
            // An insert at an earlier offset would shift the placeholders whose positions are held
            // in `open`.
            if (depth) packError(L, "'#' inside '(' ... ')'");
            // Checked before inserting, so that no insert goes unrecorded.
            if (undo->count == 32) packError(L, "too many '#' in one format");
            // The number of bytes before the prefix (#b taken before the
            // value was written); the prefix counts the bytes after it.
            const uint64_t off = argInt(L, arg++, ch, Range::Any);
            // off is unsigned, so a negative argument turns into a huge value and fails this test
            // as well.
            if (off > b->len)
                packError(L, "offset %I out of range for '#' (0 to %I)", static_cast<lua_Integer>(off),
                          static_cast<lua_Integer>(b->len));
            const auto at = static_cast<size_t>(off);
            char v[kMaxVarintBytes];
            // Encoded before the insert changes len. With 10 bytes in the buffer and offset 4, the
            // prefix is 06 and lands at offset 4.
            const auto size = static_cast<size_t>(putVarint(v, b->len - at) - v);
            if (!byteBufInsert(b, at, v, size)) packError(L, "not enough memory");
            undo->at[undo->count] = at;
            undo->size[undo->count] = size;
            ++undo->count;
            break;
        }
        default: packError(L, "invalid format letter '%c'", ch);
        }
    }
    if (depth) packError(L, "unmatched '('");
    return 0;
}

// b:pack(fmt, ...) -> b; buffer.pack(fmt, ...) -> the bytes as a string
int bufPack(lua_State* L) {
    // String form: a temporary buffer goes in at index 1, which moves the format to 2, and the
    // call recurses as b:pack. If that raises, the collector frees the buffer.
    if (!testBuffer(L, 1)) {
        luaL_checkstring(L, 1);
        newBuffer(L);
        lua_insert(L, 1);
        bufPack(L);
        LuaBuffer* tmp = testBuffer(L, 1);
        lua_pushlstring(L, tmp->buf.data ? tmp->buf.data : "", tmp->buf.len);
        byteBufFree(&tmp->buf);
        return 1;
    }
    LuaBuffer* b = checkBuffer(L, 1);
    luaL_checkstring(L, 2);
    const int top = lua_gettop(L);
    PackUndo undo;
    undo.savedLen = b->buf.len;
    undo.count = 0;
    // Covers the function, the buffer, the undo pointer and the top - 1 arguments from the format
    // on.
    luaL_checkstack(L, top + 3, "pb.buffer.pack: too many arguments");
    lua_pushcfunction(L, packImpl);
    lua_pushvalue(L, 1);
    lua_pushlightuserdata(L, &undo);
    for (int i = 2; i <= top; ++i) lua_pushvalue(L, i);
    if (lua_pcall(L, top + 1, 0, 0) != LUA_OK) {
        ByteBuf* buf = &b->buf;
        // Newest first, because each offset was taken with the earlier inserts in place. After
        // inserts at 4 and then at 2, removing the one at 2 puts the first back at 4.
        for (int i = undo.count - 1; i >= 0; --i) {
            const size_t at = undo.at[i], size = undo.size[i];
            std::memmove(buf->data + at, buf->data + at + size, buf->len - at - size);
            buf->len -= size;
        }
        if (buf->len > undo.savedLen) buf->len = undo.savedLen;
        return lua_error(L);
    }
    lua_settop(L, 1);
    return 1;
}

// buffer(...): the module called as buffer.new
int bufCall(lua_State* L) {
    // __call passes the called object first; without it the arguments start at 1, as bufNew
    // expects.
    lua_remove(L, 1);
    return bufNew(L);
}

const luaL_Reg kMethods[] = {
    {"new", bufNew},     {"reset", bufReset},   {"pack", bufPack},  {"result", bufResult},
    {"tohex", bufTohex}, {"delete", bufDelete}, {nullptr, nullptr},
};

} // namespace

void pushBufferMeta(lua_State* L) { pushUserdataMeta(L, kBufferMeta, bufGc, bufLen, bufToString, kMethods, bufCall); }

} // namespace engine::pb

extern "C" int luaopen_pb_buffer(lua_State* L) {
    engine::pb::pushBufferMeta(L);
    // The methods table doubles as the module table.
    lua_getfield(L, -1, "__index");
    return 1;
}
