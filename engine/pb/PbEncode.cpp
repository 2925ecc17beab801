// Encoding Lua tables into the wire format (pb.encode, pb.pack).
//
// The work runs inside a protected call (see luaEncode): errors are raised
// with lua_error from plain frames (no destructors), hooks may run any Lua
// code, and the entry function restores the state's bookkeeping before
// passing an error on.
#include "engine/pb/PbCodec.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace engine::pb {

namespace {


// Array elements popped together.
constexpr int kElementBatch = 32;
// Up to this many fields a message is encoded by looking each field up; a
// bigger one by walking the table's entries.
constexpr int kFieldWalkLimit = 24;

struct EncodeCtx {
    lua_State* L;
    PbOptions opt;
    ByteBuf* b;
    int refs;
    int depth;
    int stackEnd = 0; // stack slots up to this index are known to exist (the encode runs in one C frame)
};

// Makes sure of n free stack slots above the top; asks Lua for them in
// chunks, so that most messages need no call.
inline void needStack(EncodeCtx& c, int n) {
    const int top = lua_gettop(c.L);
    if (top + n <= c.stackEnd) [[likely]]
        return;
    constexpr int kChunk = 256;
    luaL_checkstack(c.L, n + kChunk, "pb.encode: message nesting too deep");
    c.stackEnd = top + n + kChunk;
}

inline void reserve(EncodeCtx& c, size_t n) {
    if (!byteBufReserve(c.b, n)) raise(c.L, "pb.encode: not enough memory");
}

inline void putVar(EncodeCtx& c, uint64_t v) {
    reserve(c, kMaxVarintBytes);
    c.b->len = static_cast<size_t>(putVarint(c.b->data + c.b->len, v) - c.b->data);
}

inline void putTag(EncodeCtx& c, int32_t number, uint32_t wire) {
    putVar(c, (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 3) | wire);
}

// A tag (when `tagged`) and a varint value, with one check for room.
inline void putTagged(EncodeCtx& c, bool tagged, int32_t number, uint32_t wire, uint64_t v) {
    reserve(c, 2 * kMaxVarintBytes);
    char* p = c.b->data + c.b->len;
    if (tagged) p = putVarint(p, (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 3) | wire);
    c.b->len = static_cast<size_t>(putVarint(p, v) - c.b->data);
}

// A tag (when `tagged`) and n fixed bytes.
inline void putTaggedFixed(EncodeCtx& c, bool tagged, int32_t number, uint32_t wire, const void* bytes, size_t n) {
    reserve(c, kMaxVarintBytes + 8);
    char* p = c.b->data + c.b->len;
    if (tagged) p = putVarint(p, (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 3) | wire);
    std::memcpy(p, bytes, n);
    c.b->len = static_cast<size_t>(p + n - c.b->data);
}

inline void putRaw(EncodeCtx& c, const void* p, size_t n) {
    reserve(c, n);
    if (n) std::memcpy(c.b->data + c.b->len, p, n);
    c.b->len += n;
}

inline size_t beginLength(EncodeCtx& c) {
    reserve(c, 1);
    const size_t at = c.b->len;
    c.b->data[c.b->len++] = 0;
    return at;
}

inline void endLength(EncodeCtx& c, size_t at) {
    const size_t n = c.b->len - at - 1;
    if (n < 0x80) {
        c.b->data[at] = static_cast<char>(n);
        return;
    }
    const int size = varintSize(n);
    reserve(c, static_cast<size_t>(size - 1));
    char* d = c.b->data;
    std::memmove(d + at + size, d + at + 1, n);
    putVarint(d + at, n);
    c.b->len += static_cast<size_t>(size - 1);
}

[[noreturn]] void badValue(EncodeCtx& c, const PbType* owner, const PbField* f, int idx, const char* expected) {
    raise(c.L, "pb.encode: %s expected for field '%s', got %s (%s field of %s)", expected, f->name.c_str(),
          luaL_typename(c.L, idx), fieldTypeName(f->ftype), owner->name.c_str());
}

[[noreturn, gnu::noinline, gnu::cold]] void outOfRange(EncodeCtx& c, const PbType* owner, const PbField* f,
                                                       uint64_t v) {
    raise(c.L, "pb.encode: integer %I out of range for field '%s' (%s) of %s", static_cast<lua_Integer>(v),
          f->name.c_str(), fieldTypeName(f->ftype), owner->name.c_str());
}

// An integer for field f, in the range of the field's own kind (32-bit
// kinds: signed or unsigned 32 bits; enums: int32).
uint64_t getInteger(EncodeCtx& c, const PbType* owner, const PbField* f, int idx) {
    uint64_t v;
    int ok = 0;
    const lua_Integer i = lua_tointegerx(c.L, idx, &ok);
    if (ok) v = static_cast<uint64_t>(i);
    else if (!toInt64(c.L, idx, &v)) badValue(c, owner, f, idx, "integer");
    const auto s = static_cast<int64_t>(v);
    switch (f->ftype) {
    case kTypeInt32:
    case kTypeSInt32:
    case kTypeSFixed32:
    case kTypeEnum:
        if (s < INT32_MIN || s > INT32_MAX) outOfRange(c, owner, f, v);
        break;
    case kTypeUInt32:
    case kTypeFixed32:
        if (v > UINT32_MAX) outOfRange(c, owner, f, v);
        break;
    default: break;
    }
    return v;
}

double getNumber(EncodeCtx& c, const PbType* owner, const PbField* f, int idx) {
    int ok = 0;
    const lua_Number v = lua_tonumberx(c.L, idx, &ok);
    if (!ok) badValue(c, owner, f, idx, "number");
    return v;
}

bool getBool(EncodeCtx& c, const PbType* owner, const PbField* f, int idx) {
    switch (lua_type(c.L, idx)) {
    case LUA_TBOOLEAN: return lua_toboolean(c.L, idx) != 0;
    case LUA_TNUMBER: return lua_tonumber(c.L, idx) != 0;
    default: badValue(c, owner, f, idx, "boolean");
    }
}

int32_t getEnum(EncodeCtx& c, const PbType* owner, const PbField* f, int idx) {
    lua_State* L = c.L;
    const int lt = lua_type(L, idx);
    if (lt == LUA_TSTRING) {
        size_t n;
        const char* s = lua_tolstring(L, idx, &n);
        const PbType* e = f->type;
        if (e && e->defined) {
            if (const PbEnumValue* ev = e->valueByName(std::string_view(s, n))) return ev->number;
        }
        uint64_t v;
        if (!toInt64(L, idx, &v))
            raise(L, "pb.encode: unknown value '%s' of enum %s for field '%s' of %s", s, e ? e->name.c_str() : "?",
                  f->name.c_str(), owner->name.c_str());
    } else if (lt != LUA_TNUMBER) {
        badValue(c, owner, f, idx, "enum name or integer");
    }
    return static_cast<int32_t>(static_cast<int64_t>(getInteger(c, owner, f, idx)));
}

// nameBase: 0, or the stack index of the first of the type's field names
// pushed by the caller (for the elements of an array of messages).
void encodeMessage(EncodeCtx& c, PbType* t, int idx, int nameBase = 0);

// Runs the encode hook of type t on the value at idx; returns the index of
// the value to encode (the hook's result is pushed when it gave one).
int applyEncodeHook(EncodeCtx& c, PbType* t, int idx, bool* pushed) {
    *pushed = false;
    if (!c.opt.encodeHooks || t->encodeHook == LUA_NOREF) return idx;
    lua_State* L = c.L;
    lua_rawgeti(L, c.refs, t->encodeHook);
    lua_pushvalue(L, idx);
    lua_pushlstring(L, t->name.data(), t->name.size());
    lua_call(L, 2, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return idx;
    }
    *pushed = true;
    return lua_gettop(L);
}

// A message or group value at idx, whose Lua type is `type`.
[[gnu::noinline]] void encodeSubMessage(EncodeCtx& c, const PbType* owner, const PbField* f, int idx, int type,
                                        int nameBase = 0) {
    PbType* sub = f->type;
    if (!sub || !sub->defined)
        raise(c.L, "pb.encode: type %s of field '%s' of %s is not loaded", sub ? sub->name.c_str() : "?",
              f->name.c_str(), owner->name.c_str());
    bool pushed = false;
    if (c.opt.encodeHooks && sub->encodeHook != LUA_NOREF) {
        idx = applyEncodeHook(c, sub, idx, &pushed);
        type = lua_type(c.L, idx);
    }
    if (type != LUA_TTABLE) badValue(c, owner, f, idx, "table");
    if (f->ftype == kTypeGroup) {
        putTag(c, f->number, kWireStartGroup);
        encodeMessage(c, sub, idx, nameBase);
        putTag(c, f->number, kWireEndGroup);
    } else {
        // The tag and a one-byte length, widened by endLength when needed.
        reserve(c, kMaxVarintBytes + 1);
        char* p = putVarint(c.b->data + c.b->len,
                            (static_cast<uint64_t>(static_cast<uint32_t>(f->number)) << 3) | kWireBytes);
        const auto at = static_cast<size_t>(p - c.b->data);
        *p = 0;
        c.b->len = at + 1;
        encodeMessage(c, sub, idx, nameBase);
        endLength(c, at);
    }
    if (pushed) lua_pop(c.L, 1);
}

// The string at idx with its tag and length; nothing for "" when `skipZero`.
inline void putString(EncodeCtx& c, const PbField* f, int idx, bool skipZero) {
    size_t n;
    const char* s = lua_tolstring(c.L, idx, &n);
    if (skipZero && n == 0) return;
    putTagged(c, true, f->number, kWireBytes, n);
    putRaw(c, s, n);
}

// Writes one scalar value (tag first when `tagged`); skips zero values when `skipZero`.
[[gnu::noinline]] void encodeScalar(EncodeCtx& c, const PbType* owner, const PbField* f, int idx, bool tagged,
                                    bool skipZero) {
    lua_State* L = c.L;
    uint64_t v;
    switch (f->ftype) {
    case kTypeInt32: v = getInteger(c, owner, f, idx); break; // int32 range: the sign-extended varint
    case kTypeUInt32: v = getInteger(c, owner, f, idx); break;
    case kTypeSInt32: v = zigzag32(static_cast<int32_t>(static_cast<int64_t>(getInteger(c, owner, f, idx)))); break;
    case kTypeInt64:
    case kTypeUInt64: v = getInteger(c, owner, f, idx); break;
    case kTypeSInt64: v = zigzag64(static_cast<int64_t>(getInteger(c, owner, f, idx))); break;
    case kTypeBool: v = getBool(c, owner, f, idx) ? 1 : 0; break;
    case kTypeEnum: {
        // Encode hooks run for enum types too.
        bool pushed = false;
        const int at = f->type && f->type->encodeHook != LUA_NOREF ? applyEncodeHook(c, f->type, idx, &pushed) : idx;
        v = static_cast<uint64_t>(static_cast<int64_t>(getEnum(c, owner, f, at)));
        if (pushed) lua_pop(L, 1);
        break;
    }
    case kTypeFixed32:
    case kTypeSFixed32:
    case kTypeFloat: {
        uint32_t u = f->ftype == kTypeFloat ? floatBits(static_cast<float>(getNumber(c, owner, f, idx)))
                                            : static_cast<uint32_t>(getInteger(c, owner, f, idx));
        if (skipZero && u == 0) return;
        putTaggedFixed(c, tagged, f->number, kWireFixed32, &u, 4);
        return;
    }
    case kTypeFixed64:
    case kTypeSFixed64:
    case kTypeDouble: {
        uint64_t u = f->ftype == kTypeDouble ? doubleBits(getNumber(c, owner, f, idx)) : getInteger(c, owner, f, idx);
        if (skipZero && u == 0) return;
        putTaggedFixed(c, tagged, f->number, kWireFixed64, &u, 8);
        return;
    }
    case kTypeString:
    case kTypeBytes:
        if (lua_type(L, idx) != LUA_TSTRING) badValue(c, owner, f, idx, "string"); // a number is not turned into text
        putString(c, f, idx, skipZero);
        return;
    case kTypeMessage:
    case kTypeGroup: encodeSubMessage(c, owner, f, idx, lua_type(L, idx)); return;
    default: raise(L, "pb.encode: field '%s' of %s has no type", f->name.c_str(), owner->name.c_str());
    }
    if (skipZero && v == 0) return;
    putTagged(c, tagged, f->number, kWireVarint, v);
}

// The common kinds with plain values (integers, booleans, strings) written
// straight away; everything else, conversions and errors go through
// encodeScalar.
[[gnu::always_inline]] inline void encodeValue(EncodeCtx& c, const PbType* owner, const PbField* f, int idx, int type,
                                               bool tagged, bool skipZero) {
    lua_State* L = c.L;
    switch (f->ftype) {
    case kTypeMessage: encodeSubMessage(c, owner, f, idx, type); return;
    case kTypeInt32:
    case kTypeInt64:
    case kTypeUInt32:
    case kTypeUInt64: {
        int ok = 0;
        const auto v = static_cast<uint64_t>(lua_tointegerx(L, idx, &ok));
        if (!ok || type != LUA_TNUMBER) break; // strings and the "#" forms: encodeScalar
        const auto s = static_cast<int64_t>(v);
        if ((f->ftype == kTypeInt32 && (s < INT32_MIN || s > INT32_MAX)) || (f->ftype == kTypeUInt32 && v > UINT32_MAX))
            break; // encodeScalar reports it
        if (skipZero && v == 0) return;
        putTagged(c, tagged, f->number, kWireVarint, v);
        return;
    }
    case kTypeBool: {
        if (type != LUA_TBOOLEAN) break;
        const bool b = lua_toboolean(L, idx) != 0;
        if (skipZero && !b) return;
        putTagged(c, tagged, f->number, kWireVarint, b ? 1 : 0);
        return;
    }
    case kTypeString:
    case kTypeBytes:
        if (type != LUA_TSTRING) break;
        putString(c, f, idx, skipZero);
        return;
    default: break;
    }
    encodeScalar(c, owner, f, idx, tagged, skipZero);
}

// One map entry: the key at key, the value at value.
void encodeMapEntry(EncodeCtx& c, const PbType* et, const PbField* kf, const PbField* vf, int number, int key,
                    int value) {
    lua_State* L = c.L;
    if ((kf->ftype == kTypeString || kf->ftype == kTypeBytes) && lua_type(L, key) != LUA_TSTRING)
        badValue(c, et, kf, key, "string"); // a number key is not turned into text
    putTag(c, number, kWireBytes);
    const size_t at = beginLength(c);
    lua_pushvalue(L, key); // a copy: converting it must not disturb the key
    encodeScalar(c, et, kf, lua_gettop(L), true, false);
    lua_pop(L, 1);
    encodeScalar(c, et, vf, value, true, false);
    endLength(c, at);
}

// A map key as it sorts: integers by their kind's order, strings bytewise.
struct SortKey {
    uint64_t n;
    const char* s;
    size_t len;
    lua_Integer slot; // position in the key table
};

int compareKeys(const SortKey& a, const SortKey& b, uint8_t ftype) {
    switch (ftype) {
    case kTypeString:
    case kTypeBytes: {
        const int r = std::memcmp(a.s, b.s, a.len < b.len ? a.len : b.len);
        return r ? r : (a.len < b.len ? -1 : a.len > b.len ? 1 : 0);
    }
    case kTypeInt32:
    case kTypeInt64:
    case kTypeSInt32:
    case kTypeSInt64:
    case kTypeSFixed32:
    case kTypeSFixed64: {
        const auto x = static_cast<int64_t>(a.n), y = static_cast<int64_t>(b.n);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default: return a.n < b.n ? -1 : a.n > b.n ? 1 : 0;
    }
}

// encode_order: entries in key order, so that equal maps give equal bytes.
void encodeMapSorted(EncodeCtx& c, const PbType* et, const PbField* kf, const PbField* vf, int number, int idx) {
    lua_State* L = c.L;
    lua_Integer n = 0;
    lua_newtable(L); // the keys, kept alive while sorting
    const int keys = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawseti(L, keys, ++n);
    }
    if (n == 0) {
        lua_pop(L, 1);
        return;
    }
    if (static_cast<size_t>(n) > SIZE_MAX / sizeof(SortKey)) raise(L, "pb.encode: map too large");
    auto* sorted = static_cast<SortKey*>(lua_newuserdatauv(L, sizeof(SortKey) * static_cast<size_t>(n), 0));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, keys, i);
        const int k = lua_gettop(L);
        SortKey& e = sorted[i - 1];
        e = SortKey{0, nullptr, 0, i};
        switch (kf->ftype) {
        case kTypeString:
        case kTypeBytes:
            if (lua_type(L, k) != LUA_TSTRING) badValue(c, et, kf, k, "string");
            e.s = lua_tolstring(L, k, &e.len); // the string stays in the key table
            break;
        case kTypeBool: e.n = getBool(c, et, kf, k) ? 1 : 0; break;
        default: e.n = getInteger(c, et, kf, k); break;
        }
        lua_pop(L, 1);
    }
    const uint8_t kt = kf->ftype;
    std::sort(sorted, sorted + n, [kt](const SortKey& a, const SortKey& b) { return compareKeys(a, b, kt) < 0; });
    for (lua_Integer i = 0; i < n; ++i) {
        lua_rawgeti(L, keys, sorted[i].slot);
        lua_pushvalue(L, -1);
        lua_rawget(L, idx);
        const int value = lua_gettop(L);
        encodeMapEntry(c, et, kf, vf, number, value - 1, value);
        lua_pop(L, 2);
    }
    lua_pop(L, 2);
}

void encodeMap(EncodeCtx& c, const PbType* owner, const PbField* f, int idx) {
    lua_State* L = c.L;
    PbType* et = f->type;
    if (!et || !et->defined)
        raise(L, "pb.encode: map type of field '%s' of %s is not loaded", f->name.c_str(), owner->name.c_str());
    const PbField* kf = et->fieldByNumber(1);
    const PbField* vf = et->fieldByNumber(2);
    if (!kf || !vf) raise(L, "pb.encode: map entry type %s lacks key or value", et->name.c_str());
    if (c.opt.encodeOrder) {
        encodeMapSorted(c, et, kf, vf, f->number, idx);
        return;
    }
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        const int value = lua_gettop(L);
        encodeMapEntry(c, et, kf, vf, f->number, value - 1, value);
        lua_pop(L, 1);
    }
}

// The elements of the array at idx, up to the first nil; they are popped
// in batches (the caller made room for kElementBatch + 1 values).
void encodeElements(EncodeCtx& c, const PbType* owner, const PbField* f, int idx, bool tagged) {
    constexpr int kBatch = kElementBatch;
    lua_State* L = c.L;
    const int start = lua_gettop(L);
    // Messages of a type looked up field by field: its names pushed once for all.
    int nameBase = 0;
    PbType* sub = f->ftype == kTypeMessage ? f->type : nullptr;
    if (sub && sub->defined && sub->fields.size() <= static_cast<size_t>(kFieldWalkLimit) && lua_rawlen(L, idx) > 1) {
        const int n = static_cast<int>(sub->fields.size());
        needStack(c, n + kElementBatch + 2);
        pushFieldNames(L, sub, c.refs);
        const int names = lua_gettop(L);
        for (int k = 1; k <= n; ++k) lua_rawgeti(L, names, k);
        nameBase = names + 1;
    }
    const int base = lua_gettop(L);
    int held = 0;
    for (lua_Integer i = 1;; ++i) {
        const int type = lua_rawgeti(L, idx, i);
        if (type == LUA_TNIL) break;
        if (nameBase) encodeSubMessage(c, owner, f, base + held + 1, type, nameBase);
        else encodeValue(c, owner, f, base + held + 1, type, tagged, false);
        if (++held == kBatch) {
            lua_settop(L, base);
            held = 0;
        }
    }
    lua_settop(L, start);
}

[[gnu::noinline]] void encodeRepeated(EncodeCtx& c, const PbType* owner, const PbField* f, int idx, int type) {
    lua_State* L = c.L;
    if (type != LUA_TTABLE) badValue(c, owner, f, idx, "table");
    if (f->isMap) {
        encodeMap(c, owner, f, idx);
        return;
    }
    if (f->packed) {
        if (lua_rawgeti(L, idx, 1) == LUA_TNIL) {
            lua_pop(L, 1);
            return;
        }
        lua_pop(L, 1);
        putTag(c, f->number, kWireBytes);
        const size_t at = beginLength(c);
        encodeElements(c, owner, f, idx, false);
        endLength(c, at);
        return;
    }
    encodeElements(c, owner, f, idx, true);
}

// Stack room a message's own work needs besides its fields' values: maps,
// hooks, the element batches of arrays.
constexpr int kMessageRoom = 16 + kElementBatch;

// A field's value at idx, whose Lua type is `type`.
[[gnu::always_inline]] inline void encodeField(EncodeCtx& c, const PbType* owner, const PbField* f, int idx, int type) {
    if (f->label != kLabelRepeated) encodeValue(c, owner, f, idx, type, true, !f->presence && !c.opt.encodeDefaults);
    else encodeRepeated(c, owner, f, idx, type);
}

void encodeMessage(EncodeCtx& c, PbType* t, int idx, int nameBase) {
    lua_State* L = c.L;
    if (++c.depth > kMaxDepth)
        raise(L, "pb.encode: message nesting too deep (a table that contains itself?) in %s", t->name.c_str());
    const int nfields = static_cast<int>(t->fields.size());
    const bool keep = nfields <= kFieldWalkLimit;
    needStack(c, kMessageRoom + (keep ? nfields : 0));
    if (c.opt.encodeOrder || nfields <= kFieldWalkLimit) {
        // Field by field: a raw lookup per field with its name as a Lua string.
        // Up to kFieldWalkLimit values stay on the stack until the end.
        const int base = lua_gettop(L);
        if (!nameBase) pushFieldNames(L, t, c.refs);
        const int names = lua_gettop(L);
        const PbField* fields = t->fields.data();
        int at = names + 1;
        for (int k = 0; k < nfields; ++k) {
            if (nameBase) lua_pushvalue(L, nameBase + k);
            else lua_rawgeti(L, names, k + 1);
            const int type = lua_rawget(L, idx);
            if (type != LUA_TNIL) encodeField(c, t, &fields[k], at, type);
            if (keep) ++at;
            else lua_settop(L, names);
        }
        lua_settop(L, base);
    } else {
        // Many fields, likely few of them set: the table's own entries.
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            if (lua_type(L, -2) == LUA_TSTRING) {
                size_t n;
                const char* k = lua_tolstring(L, -2, &n);
                if (const PbField* f = t->fieldByName(std::string_view(k, n)))
                    encodeField(c, t, f, lua_gettop(L), lua_type(L, -1));
            }
            lua_pop(L, 1);
        }
    }
    --c.depth;
}

struct EncodeArgs {
    PbType* type;
    ByteBuf* out;
    int count; // pb.pack: number of values
};

// Protected part of pb.encode: 1 state, 2 args, 3 value.
int encodeImpl(lua_State* L) {
    auto* a = static_cast<EncodeArgs*>(lua_touserdata(L, 2));
    pushRefs(L, 1);
    EncodeCtx c{L, stateAt(L, 1)->options, a->out, lua_gettop(L), 0};
    bool pushed;
    const int idx = applyEncodeHook(c, a->type, 3, &pushed);
    if (!lua_istable(L, idx))
        raise(L, "pb.encode: table expected for %s, got %s", a->type->name.c_str(), luaL_typename(L, idx));
    encodeMessage(c, a->type, idx);
    return 0;
}

// Protected part of pb.pack: 1 state, 2 args, 3.. the values in field order.
int packImpl(lua_State* L) {
    auto* a = static_cast<EncodeArgs*>(lua_touserdata(L, 2));
    const int first = 3;
    pushRefs(L, 1);
    luaL_checkstack(L, kMessageRoom, "pb.pack: too many values");
    EncodeCtx c{L, stateAt(L, 1)->options, a->out, lua_gettop(L), 0};
    const PbType* t = a->type;
    for (int i = 0; i < a->count && i < static_cast<int>(t->fields.size()); ++i) {
        if (!lua_isnil(L, first + i)) encodeField(c, t, &t->fields[i], first + i, lua_type(L, first + i));
    }
    return 0;
}


constexpr size_t kScratchKeep = 1 << 20;

// Runs an encode step protected; the encoded bytes end up in a string or buffer.
int runEncode(lua_State* L, lua_CFunction impl, EncodeArgs* a, int stateIdx, int firstValue, int count,
              LuaBuffer* target, int targetIdx) {
    auto* S = stateAt(L, stateIdx);
    const bool useScratch = !S->scratchInUse;
    if (useScratch) {
        a->out = &S->scratch;
        a->out->len = 0;
    } else {
        a->out = &newBuffer(L)->buf; // nested encode (from a hook): its own buffer
    }
    luaL_checkstack(L, count + 4, "pb: too many values");
    lua_pushcfunction(L, impl);
    lua_pushvalue(L, stateIdx);
    lua_pushlightuserdata(L, a);
    for (int i = 0; i < count; ++i) lua_pushvalue(L, firstValue + i);
    ++S->busy;
    if (useScratch) S->scratchInUse = true;
    const int status = lua_pcall(L, 2 + count, 0, 0);
    --S->busy;
    if (useScratch) S->scratchInUse = false;
    if (status != LUA_OK) return lua_error(L);
    if (target) {
        appendBytes(L, &target->buf, a->out->data, a->out->len);
        lua_pushvalue(L, targetIdx);
    } else {
        lua_pushlstring(L, a->out->data, a->out->len);
    }
    if (useScratch && S->scratch.cap > kScratchKeep) byteBufFree(&S->scratch);
    return 1;
}

// Reads the data argument of pb.decode / pb.unpack at idx; replaces it with a
// string that keeps the bytes alive while Lua code runs.

} // namespace


// pb.encode(type, table[, buffer])
int luaEncode(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkany(L, 2);
    LuaBuffer* target = nullptr;
    if (!lua_isnoneornil(L, 3) && !(target = testBuffer(L, 3))) luaL_typeerror(L, 3, kBufferMeta);
    lua_settop(L, 3);
    PbState* S = pushState(L);
    EncodeArgs a{checkMessageType(L, S, 1, "pb.encode"), nullptr, 0};
    return runEncode(L, encodeImpl, &a, 4, 2, 1, target, 3);
}

// pb.pack(type[, buffer], ...): with a buffer, appended to it and the buffer returned
int luaPack(lua_State* L) {
    luaL_checkstring(L, 1);
    LuaBuffer* target = lua_gettop(L) >= 2 ? testBuffer(L, 2) : nullptr;
    const int first = target ? 3 : 2;
    const int count = lua_gettop(L) - first + 1;
    PbState* S = pushState(L);
    const int stateIdx = lua_gettop(L);
    EncodeArgs a{checkMessageType(L, S, 1, "pb.pack"), nullptr, count};
    return runEncode(L, packImpl, &a, stateIdx, first, count, target, target ? 2 : 0);
}

// pb.decode(type[, data[, table]])

} // namespace engine::pb
