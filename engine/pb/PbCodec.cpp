// Encoding and decoding between the wire format and Lua tables.
//
// The work runs inside a protected call (see luaEncode / luaDecode): errors
// are raised with lua_error from plain frames (no destructors), hooks may run
// any Lua code, and the entry function restores the state's bookkeeping
// before passing an error on.
#include "engine/pb/PbLua.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace engine::pb {

namespace {

[[noreturn]] void raise(lua_State* L, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    lua_pushvfstring(L, fmt, args);
    va_end(args);
    lua_error(L);
    __builtin_unreachable();
}

const char* wireName(uint32_t wire)
{
    switch (wire) {
    case kWireVarint: return "varint";
    case kWireFixed64: return "fixed64";
    case kWireBytes: return "bytes";
    case kWireStartGroup: return "group";
    case kWireEndGroup: return "end group";
    case kWireFixed32: return "fixed32";
    default: return "invalid";
    }
}

DefaultsMode effectiveDefaults(const PbOptions& opt, const PbType* t)
{
    if (opt.defaults == DefaultsMode::Auto)
        return t->proto3 ? DefaultsMode::Copy : DefaultsMode::None;
    return opt.defaults;
}

// Pushes the default-value table of a message type (generating it when
// missing or made under other options).
void pushDefaultsTable(lua_State* L, PbType* t, int refs, const PbOptions& opt)
{
    if (t->defaults != LUA_NOREF && (t->defaultsFromUser || t->defaultsFlags == opt.valueFlags())) {
        lua_rawgeti(L, refs, t->defaults);
        return;
    }
    lua_createtable(L, 0, static_cast<int>(t->defaultable.size()) + 1);
    for (int32_t k : t->defaultable) {
        const PbField* f = &t->fields[k];
        pushFieldDefault(L, f, opt);
        lua_setfield(L, -2, f->name.c_str());
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -1);
    if (t->defaults == LUA_NOREF)
        t->defaults = luaL_ref(L, refs);
    else
        lua_rawseti(L, refs, t->defaults);
    t->defaultsFlags = opt.valueFlags();
    t->defaultsFromUser = false;
}

// ---------------------------------------------------------------------------
// Decoding

struct DecodeCtx {
    lua_State* L;
    PbOptions opt;
    const char* base;
    int refs;
    int depth;
    int arrayMeta;
    int mapMeta;
    int chainLen;
    bool topHook; // the outermost message goes through its hook too
    const PbType* chain[kMaxDepth];
};

inline int offsetOf(const DecodeCtx& c, const char* p) { return static_cast<int>(p - c.base); }

inline const char* getVarint(DecodeCtx& c, const char* p, const char* end, uint64_t* v)
{
    const char* q = readVarint(p, end, v);
    if (!q)
        raise(c.L, "pb.decode: truncated or invalid varint at offset %d", offsetOf(c, p));
    return q;
}

inline const char* getLength(DecodeCtx& c, const char* p, const char* end, uint64_t* n)
{
    const char* q = getVarint(c, p, end, n);
    if (*n > static_cast<uint64_t>(end - q))
        raise(c.L, "pb.decode: length %I past the end at offset %d (%d bytes left)", static_cast<lua_Integer>(*n),
            offsetOf(c, p), static_cast<int>(end - q));
    return q;
}

inline const char* need(DecodeCtx& c, const char* p, const char* end, int n)
{
    if (end - p < n)
        raise(c.L, "pb.decode: truncated fixed%d value at offset %d", n * 8, offsetOf(c, p));
    return p;
}

[[noreturn, gnu::noinline, gnu::cold]] void wireMismatch(DecodeCtx& c, const PbType* t, const PbField* f, uint32_t wire,
    const char* at)
{
    const uint32_t want = fieldWireType(f->ftype);
    raise(c.L, "pb.decode: wire type mismatch for field '%s' of %s at offset %d: %s expected for %s, got %s",
            f->name.c_str(), t->name.c_str(), offsetOf(c, at), wireName(want), fieldTypeName(f->ftype),
            wireName(wire));
}

inline void checkWire(DecodeCtx& c, const PbType* t, const PbField* f, uint32_t wire, const char* at)
{
    if (wire != fieldWireType(f->ftype)) [[unlikely]]
        wireMismatch(c, t, f, wire, at);
}

void enter(DecodeCtx& c, const char* at)
{
    if (++c.depth > kMaxDepth)
        raise(c.L, "pb.decode: message nesting too deep at offset %d", offsetOf(c, at));
    luaL_checkstack(c.L, 12, "pb.decode: message nesting too deep");
}

const char* skipGroup(DecodeCtx& c, const char* p, const char* end, uint64_t number);

const char* skipValue(DecodeCtx& c, const char* start, const char* p, const char* end, uint32_t wire, uint64_t number)
{
    uint64_t v;
    switch (wire) {
    case kWireVarint: return getVarint(c, p, end, &v);
    case kWireFixed64: return need(c, p, end, 8) + 8;
    case kWireFixed32: return need(c, p, end, 4) + 4;
    case kWireBytes: p = getLength(c, p, end, &v); return p + v;
    case kWireStartGroup: return skipGroup(c, p, end, number);
    default:
        raise(c.L, "pb.decode: invalid wire type %d at offset %d", static_cast<int>(wire), offsetOf(c, start));
    }
}

const char* skipGroup(DecodeCtx& c, const char* p, const char* end, uint64_t number)
{
    enter(c, p);
    while (p < end) {
        const char* start = p;
        uint64_t tag;
        p = getVarint(c, p, end, &tag);
        if ((tag >> 3) == 0)
            raise(c.L, "pb.decode: invalid field number 0 at offset %d", offsetOf(c, start));
        if ((tag & 7) == kWireEndGroup) {
            if ((tag >> 3) != number)
                raise(c.L, "pb.decode: unexpected end group at offset %d", offsetOf(c, start));
            --c.depth;
            return p;
        }
        p = skipValue(c, start, p, end, tag & 7, tag >> 3);
    }
    raise(c.L, "pb.decode: unterminated group at offset %d", offsetOf(c, p));
}

// An enum value: its name (with enum_as_name) when the enum knows the
// number, else the number, read as a 64-bit value (the int64 options apply).
void pushEnum(DecodeCtx& c, const PbType* e, uint64_t raw)
{
    const auto v = static_cast<int64_t>(raw);
    if (c.opt.enumAsName && e && e->defined && v >= INT32_MIN && v <= INT32_MAX) {
        if (const PbEnumValue* ev = e->valueByNumber(static_cast<int32_t>(v))) {
            lua_pushlstring(c.L, ev->name.data(), ev->name.size());
            return;
        }
    }
    pushInt64(c.L, raw, false, c.opt.int64Mode);
}

const char* decodeBody(DecodeCtx& c, PbType* t, const char* p, const char* end, uint64_t endGroup, bool madeEmpty);

PbType* loadedType(DecodeCtx& c, const PbType* owner, const PbField* f)
{
    if (!f->type || !f->type->defined)
        raise(c.L, "pb.decode: type %s of field '%s' of %s is not loaded", f->type ? f->type->name.c_str() : "?",
            f->name.c_str(), owner->name.c_str());
    return f->type;
}

// Decodes a message of type t from [p, end) into a new table, pushed.
void pushMessage(DecodeCtx& c, PbType* t, const char* p, const char* end)
{
    enter(c, p);
    lua_createtable(c.L, 0, static_cast<int>(t->fields.size()));
    decodeBody(c, t, p, end, 0, true);
    --c.depth;
}

// Decodes a message or group value of field f at p and pushes it.
[[gnu::noinline]] const char* decodeNested(DecodeCtx& c, const PbType* owner, const PbField* f, const char* p,
    const char* end)
{
    uint64_t v;
    switch (f->ftype) {
    case kTypeMessage: {
        PbType* sub = loadedType(c, owner, f);
        p = getLength(c, p, end, &v);
        pushMessage(c, sub, p, p + v);
        return p + v;
    }
    case kTypeGroup: {
        PbType* sub = loadedType(c, owner, f);
        enter(c, p);
        lua_createtable(c.L, 0, static_cast<int>(sub->fields.size()));
        p = decodeBody(c, sub, p, end, static_cast<uint64_t>(f->number), true);
        --c.depth;
        return p;
    }
    default:
        raise(c.L, "pb.decode: field '%s' has an unknown type", f->name.c_str());
    }
}

// Decodes one value of field f (wire type checked) at p and pushes it.
[[gnu::always_inline]] inline const char* decodeValue(DecodeCtx& c, const PbType* owner, const PbField* f,
    const char* p, const char* end)
{
    lua_State* L = c.L;
    uint64_t v;
    switch (f->ftype) {
    case kTypeInt32:
        p = getVarint(c, p, end, &v);
        lua_pushinteger(L, static_cast<int32_t>(v));
        return p;
    case kTypeUInt32:
        p = getVarint(c, p, end, &v);
        lua_pushinteger(L, static_cast<uint32_t>(v));
        return p;
    case kTypeSInt32:
        p = getVarint(c, p, end, &v);
        lua_pushinteger(L, unzigzag32(static_cast<uint32_t>(v)));
        return p;
    case kTypeInt64:
        p = getVarint(c, p, end, &v);
        pushInt64(L, v, false, c.opt.int64Mode);
        return p;
    case kTypeUInt64:
        p = getVarint(c, p, end, &v);
        pushInt64(L, v, true, c.opt.int64Mode);
        return p;
    case kTypeSInt64:
        p = getVarint(c, p, end, &v);
        pushInt64(L, static_cast<uint64_t>(unzigzag64(v)), false, c.opt.int64Mode);
        return p;
    case kTypeBool:
        p = getVarint(c, p, end, &v);
        lua_pushboolean(L, v != 0);
        return p;
    case kTypeEnum:
        p = getVarint(c, p, end, &v);
        pushEnum(c, f->type, v);
        return p;
    case kTypeFixed32:
        need(c, p, end, 4);
        lua_pushinteger(L, loadFixed32(p));
        return p + 4;
    case kTypeSFixed32:
        need(c, p, end, 4);
        lua_pushinteger(L, static_cast<int32_t>(loadFixed32(p)));
        return p + 4;
    case kTypeFloat:
        need(c, p, end, 4);
        lua_pushnumber(L, bitsFloat(loadFixed32(p)));
        return p + 4;
    case kTypeFixed64:
        need(c, p, end, 8);
        pushInt64(L, loadFixed64(p), true, c.opt.int64Mode);
        return p + 8;
    case kTypeSFixed64:
        need(c, p, end, 8);
        pushInt64(L, loadFixed64(p), false, c.opt.int64Mode);
        return p + 8;
    case kTypeDouble:
        need(c, p, end, 8);
        lua_pushnumber(L, bitsDouble(loadFixed64(p)));
        return p + 8;
    case kTypeString:
    case kTypeBytes:
        p = getLength(c, p, end, &v);
        lua_pushlstring(L, p, v);
        return p + v;
    default: return decodeNested(c, owner, f, p, end);
    }
}

// Decodes a packed run of values of field f into the array at cont.
const char* decodePacked(DecodeCtx& c, const PbType* t, const PbField* f, const char* p, const char* pe, int cont,
    lua_Integer* len)
{
    lua_State* L = c.L;
    lua_Integer n = *len;
    uint64_t v;
    const bool plain64 = c.opt.int64Mode == Int64Mode::Number;
    if (f->ftype == kTypeInt32) {
        while (p < pe) {
            p = getVarint(c, p, pe, &v);
            lua_pushinteger(L, static_cast<int32_t>(v));
            lua_rawseti(L, cont, ++n);
        }
    } else if ((f->ftype == kTypeInt64 || f->ftype == kTypeUInt64) && plain64) {
        while (p < pe) {
            p = getVarint(c, p, pe, &v);
            lua_pushinteger(L, static_cast<lua_Integer>(v));
            lua_rawseti(L, cont, ++n);
        }
    } else {
        while (p < pe) {
            p = decodeValue(c, t, f, p, pe);
            lua_rawseti(L, cont, ++n);
        }
    }
    *len = n;
    return p;
}

// Preallocation limit for arrays and maps (bigger ones grow as usual).
constexpr int kMaxSizeHint = 1 << 16;

// Counts the fields with this tag from p on (a size hint for a new array or
// map); stops quietly at anything malformed, which decoding then reports.
int countOccurrences(const char* p, const char* end, uint64_t tag)
{
    int n = 0;
    while (p < end) {
        uint64_t t, v;
        if (!(p = readVarint(p, end, &t)))
            break;
        n += t == tag;
        if (n >= kMaxSizeHint)
            break;
        switch (t & 7) {
        case kWireVarint: p = readVarint(p, end, &v); break;
        case kWireFixed64: p = end - p >= 8 ? p + 8 : nullptr; break;
        case kWireFixed32: p = end - p >= 4 ? p + 4 : nullptr; break;
        case kWireBytes:
            p = readVarint(p, end, &v);
            p = p && v <= static_cast<uint64_t>(end - p) ? p + v : nullptr;
            break;
        default: p = nullptr; break; // groups: leave the rest to the decoder
        }
        if (!p)
            break;
    }
    return n;
}

// Pushes the array or map of field f of the table at tbl, making it when
// absent. `known` says the field is known to be absent.
void pushContainer(DecodeCtx& c, const PbField* f, int tbl, bool absent, int sizeHint)
{
    lua_State* L = c.L;
    if (!absent) {
        if (lua_getfield(L, tbl, f->name.c_str()) == LUA_TTABLE)
            return;
        lua_pop(L, 1);
    }
    if (f->isMap) {
        lua_createtable(L, 0, sizeHint);
        if (c.mapMeta != LUA_NOREF) {
            lua_rawgeti(L, c.refs, c.mapMeta);
            lua_setmetatable(L, -2);
        }
    } else {
        lua_createtable(L, sizeHint, 0);
        if (c.arrayMeta != LUA_NOREF) {
            lua_rawgeti(L, c.refs, c.arrayMeta);
            lua_setmetatable(L, -2);
        }
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, tbl, f->name.c_str());
}

const char* decodeMapEntry(DecodeCtx& c, const PbType* owner, const PbField* f, const char* p, const char* end,
    int map)
{
    lua_State* L = c.L;
    PbType* et = loadedType(c, owner, f);
    const PbField* kf = et->fieldByNumber(1);
    const PbField* vf = et->fieldByNumber(2);
    uint64_t len;
    p = getLength(c, p, end, &len);
    const char* pe = p + len;
    if (vf && vf->ftype == kTypeMessage && !(vf->type && vf->type->defined))
        return pe; // the value's message type is not loaded: the entry is skipped
    const int top = lua_gettop(L);
    lua_pushnil(L);
    lua_pushnil(L);
    while (p < pe) {
        const char* start = p;
        uint64_t tag;
        p = getVarint(c, p, pe, &tag);
        const uint32_t wire = tag & 7;
        const uint64_t number = tag >> 3;
        if (number == 0)
            raise(L, "pb.decode: invalid field number 0 at offset %d", offsetOf(c, start));
        if (wire > kWireFixed32)
            raise(L, "pb.decode: invalid wire type %d at offset %d", static_cast<int>(wire), offsetOf(c, start));
        const PbField* ef = number == 1 ? kf : number == 2 ? vf : nullptr;
        if (!ef) {
            if (wire == kWireEndGroup)
                raise(L, "pb.decode: unexpected end group at offset %d", offsetOf(c, start));
            p = skipValue(c, start, p, pe, wire, number);
            continue;
        }
        checkWire(c, et, ef, wire, start);
        p = decodeValue(c, et, ef, p, pe);
        lua_replace(L, top + static_cast<int>(number));
    }
    if (lua_isnil(L, top + 1)) {
        if (!kf)
            raise(L, "pb.decode: map entry type %s has no key field", et->name.c_str());
        pushFieldDefault(L, kf, c.opt);
        lua_replace(L, top + 1);
    }
    if (lua_isnil(L, top + 2) && vf) {
        if (vf->ftype == kTypeMessage)
            pushMessage(c, loadedType(c, et, vf), nullptr, nullptr);
        else
            pushFieldDefault(L, vf, c.opt);
        lua_replace(L, top + 2);
    }
    lua_rawset(L, map);
    return pe;
}

inline bool fieldPresent(lua_State* L, int tbl, const PbField* f, bool madeEmpty, int k, uint64_t seen)
{
    if (madeEmpty && k < 64)
        return (seen >> k) & 1;
    const bool present = lua_getfield(L, tbl, f->name.c_str()) != LUA_TNIL;
    lua_pop(L, 1);
    return present;
}

// Defaults, default arrays and messages, and the decode hook.
void finishMessage(DecodeCtx& c, PbType* t, int tbl, bool madeEmpty, uint64_t seen)
{
    lua_State* L = c.L;
    const DefaultsMode mode = effectiveDefaults(c.opt, t);
    switch (mode) {
    case DefaultsMode::Copy:
        if (t->defaultsFromUser && t->defaults != LUA_NOREF) {
            lua_rawgeti(L, c.refs, t->defaults);
            const int d = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, d)) {
                if (lua_type(L, -2) == LUA_TSTRING && std::strcmp(lua_tostring(L, -2), "__index") == 0) {
                    lua_pop(L, 1);
                    continue;
                }
                lua_pushvalue(L, -2);
                if (lua_rawget(L, tbl) == LUA_TNIL) {
                    lua_pop(L, 1);
                    lua_pushvalue(L, -2);
                    lua_insert(L, -2);
                    lua_rawset(L, tbl);
                } else {
                    lua_pop(L, 2);
                }
            }
            lua_pop(L, 1);
        } else {
            for (int32_t k : t->defaultable) {
                const PbField* f = &t->fields[k];
                if (fieldPresent(L, tbl, f, madeEmpty, k, seen))
                    continue;
                pushFieldDefault(L, f, c.opt);
                lua_setfield(L, tbl, f->name.c_str());
            }
        }
        break;
    case DefaultsMode::Metatable:
        pushDefaultsTable(L, t, c.refs, c.opt);
        lua_setmetatable(L, tbl);
        break;
    default: break;
    }
    // Absent repeated and map fields read as empty tables: always for proto3
    // with default values, and for any message with decode_default_array.
    if (!t->containers.empty() && (c.opt.decodeDefaultArray || (t->proto3 && mode != DefaultsMode::None))) {
        for (int32_t k : t->containers) {
            const PbField* f = &t->fields[k];
            if (!fieldPresent(L, tbl, f, madeEmpty, k, seen)) {
                pushContainer(c, f, tbl, true, 0);
                lua_pop(L, 1);
            }
        }
    }
    if (c.opt.decodeDefaultMessage && c.chainLen < kMaxDepth) {
        for (int32_t k : t->messages) {
            const PbField* f = &t->fields[k];
            PbType* sub = f->type;
            if (!sub || !sub->defined || fieldPresent(L, tbl, f, madeEmpty, k, seen))
                continue;
            bool looping = false;
            for (int i = 0; i < c.chainLen; ++i)
                looping = looping || c.chain[i] == sub;
            if (looping || sub == t)
                continue;
            c.chain[c.chainLen++] = t;
            pushMessage(c, sub, nullptr, nullptr);
            --c.chainLen;
            lua_setfield(L, tbl, f->name.c_str());
        }
    }
    if (c.opt.hooks && t->decodeHook != LUA_NOREF && (c.depth > 0 || c.topHook)) {
        lua_rawgeti(L, c.refs, t->decodeHook);
        lua_pushvalue(L, tbl);
        lua_pushlstring(L, t->name.data(), t->name.size());
        lua_call(L, 2, 1);
        if (lua_isnil(L, -1))
            lua_pop(L, 1);
        else
            lua_replace(L, tbl);
    }
}

// A member of a oneof replaces any other member of it read before.
void clearOtherMembers(DecodeCtx& c, const PbType* t, const PbField* f, int tbl, bool madeEmpty, uint64_t& seen)
{
    for (int32_t k : t->oneofMembers[static_cast<size_t>(f->oneof)]) {
        if (k == f->index)
            continue;
        if (madeEmpty && k < 64) {
            if (!((seen >> k) & 1))
                continue;
            seen &= ~(uint64_t{1} << k);
        }
        lua_pushnil(c.L);
        lua_setfield(c.L, tbl, t->fields[k].name.c_str());
    }
}

// Decodes fields from [p, end) into the table on top of the stack (for a
// group: up to its end tag). `madeEmpty`: the table was made, empty, for this decode.
const char* decodeBody(DecodeCtx& c, PbType* t, const char* p, const char* end, uint64_t endGroup, bool madeEmpty)
{
    lua_State* L = c.L;
    const int tbl = lua_gettop(L);
    uint64_t seen = 0;
    int cached = -1; // repeated field whose container sits at tbl + 1
    lua_Integer cachedLen = 0;
    bool closed = endGroup == 0;
    while (p < end) {
        const char* start = p;
        uint64_t tag;
        p = getVarint(c, p, end, &tag);
        const uint32_t wire = tag & 7;
        const uint64_t number = tag >> 3;
        if (number == 0 || tag > UINT32_MAX)
            raise(L, "pb.decode: invalid field number %I at offset %d", static_cast<lua_Integer>(number),
                offsetOf(c, start));
        if (wire > kWireFixed32)
            raise(L, "pb.decode: invalid wire type %d at offset %d", static_cast<int>(wire), offsetOf(c, start));
        if (wire == kWireEndGroup) {
            if (number != endGroup)
                raise(L, "pb.decode: unexpected end group at offset %d", offsetOf(c, start));
            closed = true;
            break;
        }
        const PbField* f = t->fieldByNumber(number);
        if (!f || ((f->ftype == kTypeMessage || f->ftype == kTypeGroup) && !(f->type && f->type->defined))) {
            // Unknown fields, and fields whose message type is not loaded, are skipped.
            p = skipValue(c, start, p, end, wire, number);
            continue;
        }
        const int k = t->fieldIndex(f);
        const uint64_t bit = k < 64 ? uint64_t{1} << k : 0;
        const bool absent = madeEmpty && bit && !(seen & bit);
        seen |= bit;
        if (f->label == kLabelRepeated) {
            const int cont = tbl + 1;
            if (cached != k) {
                int hint = 0;
                uint64_t len = 0;
                if (absent && (f->isMap || !isPackable(f->ftype))) {
                    hint = countOccurrences(start, end, tag);
                } else if (absent && wire == kWireBytes && isPackable(f->ftype)) {
                    const char* q = readVarint(p, end, &len);
                    if (q && len <= static_cast<uint64_t>(end - q)) {
                        const uint32_t elem = fieldWireType(f->ftype);
                        if (elem == kWireFixed32 || elem == kWireFixed64) {
                            const uint64_t count = len / (elem == kWireFixed32 ? 4 : 8);
                            hint = count < kMaxSizeHint ? static_cast<int>(count) : kMaxSizeHint;
                        }
                        else
                            for (const char* s = q; s < q + len && hint < kMaxSizeHint; ++s)
                                hint += static_cast<unsigned char>(*s) < 0x80;
                    }
                }
                pushContainer(c, f, tbl, absent, hint < kMaxSizeHint ? hint : kMaxSizeHint);
                if (cached >= 0)
                    lua_replace(L, cont);
                cached = k;
                cachedLen = f->isMap ? 0 : static_cast<lua_Integer>(lua_rawlen(L, cont));
            }
            if (f->isMap) {
                if (wire != kWireBytes)
                    checkWire(c, t, f, wire, start);
                p = decodeMapEntry(c, t, f, p, end, cont);
            } else if (wire == kWireBytes && isPackable(f->ftype)) {
                uint64_t len;
                p = getLength(c, p, end, &len);
                p = decodePacked(c, t, f, p, p + len, cont, &cachedLen);
            } else {
                checkWire(c, t, f, wire, start);
                p = decodeValue(c, t, f, p, end);
                lua_rawseti(L, cont, ++cachedLen);
            }
            continue;
        }
        checkWire(c, t, f, wire, start);
        if (f->oneof >= 0) {
            // The member read replaces the others; the oneof's name says which it is.
            clearOtherMembers(c, t, f, tbl, madeEmpty, seen);
            lua_pushlstring(L, f->name.data(), f->name.size());
            lua_setfield(L, tbl, t->oneofs[static_cast<size_t>(f->oneof)].c_str());
        }
        if (f->ftype == kTypeMessage && !absent) {
            // A message seen again merges into the table already there.
            if (lua_getfield(L, tbl, f->name.c_str()) == LUA_TTABLE) {
                PbType* sub = loadedType(c, t, f);
                uint64_t len;
                p = getLength(c, p, end, &len);
                enter(c, start);
                decodeBody(c, sub, p, p + len, 0, false);
                --c.depth;
                p += len;
                lua_setfield(L, tbl, f->name.c_str());
                continue;
            }
            lua_pop(L, 1);
        }
        p = decodeValue(c, t, f, p, end);
        lua_setfield(L, tbl, f->name.c_str());
    }
    if (!closed)
        raise(L, "pb.decode: unterminated group of %s at offset %d", t->name.c_str(), offsetOf(c, p));
    if (cached >= 0)
        lua_settop(L, tbl);
    finishMessage(c, t, tbl, madeEmpty, seen);
    return p;
}

void initDecode(DecodeCtx& c, lua_State* L, PbState* S, int refs, const char* base)
{
    c.L = L;
    c.opt = S->options;
    c.base = base;
    c.refs = refs;
    c.depth = 0;
    c.arrayMeta = S->arrayMeta;
    c.mapMeta = S->mapMeta;
    c.chainLen = 0;
    c.topHook = true;
}

struct DecodeArgs {
    PbType* type;
    const char* p;
    size_t n;
};

// Protected part of pb.decode: 1 state, 2 args, 3 source (kept alive), 4 target table or nil.
int decodeImpl(lua_State* L)
{
    auto* S = stateAt(L, 1);
    auto* a = static_cast<DecodeArgs*>(lua_touserdata(L, 2));
    pushRefs(L, 1);
    DecodeCtx c;
    initDecode(c, L, S, lua_gettop(L), a->p);
    bool madeEmpty = !lua_istable(L, 4);
    if (madeEmpty)
        lua_createtable(L, 0, static_cast<int>(a->type->fields.size()));
    else
        lua_pushvalue(L, 4);
    decodeBody(c, a->type, a->p, a->p + a->n, 0, madeEmpty);
    return 1;
}

// Protected part of pb.unpack: as decodeImpl, then the fields flat (the
// message itself is not handed to its hook).
int unpackImpl(lua_State* L)
{
    auto* S = stateAt(L, 1);
    auto* a = static_cast<DecodeArgs*>(lua_touserdata(L, 2));
    pushRefs(L, 1);
    DecodeCtx c;
    initDecode(c, L, S, lua_gettop(L), a->p);
    c.topHook = false;
    PbType* t = a->type;
    lua_createtable(L, 0, static_cast<int>(t->fields.size()));
    const int tbl = lua_gettop(L);
    decodeBody(c, t, a->p, a->p + a->n, 0, true);
    luaL_checkstack(L, static_cast<int>(t->fields.size()) + 4, "pb.unpack: too many fields");
    for (const PbField& f : t->fields)
        lua_getfield(L, tbl, f.name.c_str());
    return static_cast<int>(t->fields.size());
}

// ---------------------------------------------------------------------------
// Encoding

struct EncodeCtx {
    lua_State* L;
    PbOptions opt;
    ByteBuf* b;
    int refs;
    int depth;
};

inline void reserve(EncodeCtx& c, size_t n)
{
    if (!byteBufReserve(c.b, n))
        raise(c.L, "pb.encode: not enough memory");
}

inline void putVar(EncodeCtx& c, uint64_t v)
{
    reserve(c, kMaxVarintBytes);
    c.b->len = static_cast<size_t>(putVarint(c.b->data + c.b->len, v) - c.b->data);
}

inline void putTag(EncodeCtx& c, int32_t number, uint32_t wire)
{
    putVar(c, (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 3) | wire);
}

inline void putRaw(EncodeCtx& c, const void* p, size_t n)
{
    reserve(c, n);
    if (n)
        std::memcpy(c.b->data + c.b->len, p, n);
    c.b->len += n;
}

inline size_t beginLength(EncodeCtx& c)
{
    reserve(c, 1);
    const size_t at = c.b->len;
    c.b->data[c.b->len++] = 0;
    return at;
}

inline void endLength(EncodeCtx& c, size_t at)
{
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

[[noreturn]] void badValue(EncodeCtx& c, const PbType* owner, const PbField* f, int idx, const char* expected)
{
    raise(c.L, "pb.encode: %s expected for field '%s' (%s) of %s, got %s", expected, f->name.c_str(),
        fieldTypeName(f->ftype), owner->name.c_str(), luaL_typename(c.L, idx));
}

[[noreturn, gnu::noinline, gnu::cold]] void outOfRange(EncodeCtx& c, const PbType* owner, const PbField* f, uint64_t v)
{
    raise(c.L, "pb.encode: integer %I out of range for field '%s' (%s) of %s", static_cast<lua_Integer>(v),
        f->name.c_str(), fieldTypeName(f->ftype), owner->name.c_str());
}

// An integer for field f, in the range of the field's own kind (32-bit
// kinds: signed or unsigned 32 bits; enums: int32).
uint64_t getInteger(EncodeCtx& c, const PbType* owner, const PbField* f, int idx)
{
    uint64_t v;
    int ok = 0;
    const lua_Integer i = lua_tointegerx(c.L, idx, &ok);
    if (ok)
        v = static_cast<uint64_t>(i);
    else if (!toInt64(c.L, idx, &v))
        badValue(c, owner, f, idx, "integer");
    const auto s = static_cast<int64_t>(v);
    switch (f->ftype) {
    case kTypeInt32:
    case kTypeSInt32:
    case kTypeSFixed32:
    case kTypeEnum:
        if (s < INT32_MIN || s > INT32_MAX)
            outOfRange(c, owner, f, v);
        break;
    case kTypeUInt32:
    case kTypeFixed32:
        if (v > UINT32_MAX)
            outOfRange(c, owner, f, v);
        break;
    default: break;
    }
    return v;
}

double getNumber(EncodeCtx& c, const PbType* owner, const PbField* f, int idx)
{
    int ok = 0;
    const lua_Number v = lua_tonumberx(c.L, idx, &ok);
    if (!ok)
        badValue(c, owner, f, idx, "number");
    return v;
}

bool getBool(EncodeCtx& c, const PbType* owner, const PbField* f, int idx)
{
    switch (lua_type(c.L, idx)) {
    case LUA_TBOOLEAN: return lua_toboolean(c.L, idx) != 0;
    case LUA_TNUMBER: return lua_tonumber(c.L, idx) != 0;
    default: badValue(c, owner, f, idx, "boolean");
    }
}

int32_t getEnum(EncodeCtx& c, const PbType* owner, const PbField* f, int idx)
{
    lua_State* L = c.L;
    const int lt = lua_type(L, idx);
    if (lt == LUA_TSTRING) {
        size_t n;
        const char* s = lua_tolstring(L, idx, &n);
        const PbType* e = f->type;
        if (e && e->defined) {
            if (const PbEnumValue* ev = e->valueByName(std::string_view(s, n)))
                return ev->number;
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

void encodeMessage(EncodeCtx& c, PbType* t, int idx);

// Runs the encode hook of type t on the value at idx; returns the index of
// the value to encode (the hook's result is pushed when it gave one).
int applyEncodeHook(EncodeCtx& c, PbType* t, int idx, bool* pushed)
{
    *pushed = false;
    if (!c.opt.encodeHooks || t->encodeHook == LUA_NOREF)
        return idx;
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

void encodeSubMessage(EncodeCtx& c, const PbType* owner, const PbField* f, int idx)
{
    PbType* sub = f->type;
    if (!sub || !sub->defined)
        raise(c.L, "pb.encode: type %s of field '%s' of %s is not loaded", sub ? sub->name.c_str() : "?",
            f->name.c_str(), owner->name.c_str());
    bool pushed;
    idx = applyEncodeHook(c, sub, idx, &pushed);
    if (!lua_istable(c.L, idx))
        badValue(c, owner, f, idx, "table");
    if (f->ftype == kTypeGroup) {
        putTag(c, f->number, kWireStartGroup);
        encodeMessage(c, sub, idx);
        putTag(c, f->number, kWireEndGroup);
    } else {
        putTag(c, f->number, kWireBytes);
        const size_t at = beginLength(c);
        encodeMessage(c, sub, idx);
        endLength(c, at);
    }
    if (pushed)
        lua_pop(c.L, 1);
}

// Writes one scalar value (tag first when `tagged`); skips zero values when `skipZero`.
void encodeScalar(EncodeCtx& c, const PbType* owner, const PbField* f, int idx, bool tagged, bool skipZero)
{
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
        if (pushed)
            lua_pop(L, 1);
        break;
    }
    case kTypeFixed32:
    case kTypeSFixed32:
    case kTypeFloat: {
        uint32_t u = f->ftype == kTypeFloat ? floatBits(static_cast<float>(getNumber(c, owner, f, idx)))
                                            : static_cast<uint32_t>(getInteger(c, owner, f, idx));
        if (skipZero && u == 0)
            return;
        if (tagged)
            putTag(c, f->number, kWireFixed32);
        putRaw(c, &u, 4);
        return;
    }
    case kTypeFixed64:
    case kTypeSFixed64:
    case kTypeDouble: {
        uint64_t u = f->ftype == kTypeDouble ? doubleBits(getNumber(c, owner, f, idx)) : getInteger(c, owner, f, idx);
        if (skipZero && u == 0)
            return;
        if (tagged)
            putTag(c, f->number, kWireFixed64);
        putRaw(c, &u, 8);
        return;
    }
    case kTypeString:
    case kTypeBytes: {
        const int lt = lua_type(L, idx);
        if (lt != LUA_TSTRING && lt != LUA_TNUMBER)
            badValue(c, owner, f, idx, "string");
        size_t n;
        const char* s = lua_tolstring(L, idx, &n);
        if (skipZero && n == 0)
            return;
        putTag(c, f->number, kWireBytes);
        putVar(c, n);
        putRaw(c, s, n);
        return;
    }
    case kTypeMessage:
    case kTypeGroup: encodeSubMessage(c, owner, f, idx); return;
    default: raise(L, "pb.encode: field '%s' has an unknown type", f->name.c_str());
    }
    if (skipZero && v == 0)
        return;
    if (tagged)
        putTag(c, f->number, kWireVarint);
    putVar(c, v);
}

// One map entry: the key at key, the value at value.
void encodeMapEntry(EncodeCtx& c, const PbType* et, const PbField* kf, const PbField* vf, int number, int key, int value)
{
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

int compareKeys(const SortKey& a, const SortKey& b, uint8_t ftype)
{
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
void encodeMapSorted(EncodeCtx& c, const PbType* et, const PbField* kf, const PbField* vf, int number, int idx)
{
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
    if (static_cast<size_t>(n) > SIZE_MAX / sizeof(SortKey))
        raise(L, "pb.encode: map too large");
    auto* sorted = static_cast<SortKey*>(lua_newuserdatauv(L, sizeof(SortKey) * static_cast<size_t>(n), 0));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, keys, i);
        const int k = lua_gettop(L);
        SortKey& e = sorted[i - 1];
        e = SortKey{0, nullptr, 0, i};
        switch (kf->ftype) {
        case kTypeString:
        case kTypeBytes:
            if (lua_type(L, k) != LUA_TSTRING)
                badValue(c, et, kf, k, "string");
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

void encodeMap(EncodeCtx& c, const PbType* owner, const PbField* f, int idx)
{
    lua_State* L = c.L;
    PbType* et = f->type;
    if (!et || !et->defined)
        raise(L, "pb.encode: map type of field '%s' of %s is not loaded", f->name.c_str(), owner->name.c_str());
    const PbField* kf = et->fieldByNumber(1);
    const PbField* vf = et->fieldByNumber(2);
    if (!kf || !vf)
        raise(L, "pb.encode: map entry type %s lacks key or value", et->name.c_str());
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

void encodeField(EncodeCtx& c, const PbType* owner, const PbField* f, int idx)
{
    lua_State* L = c.L;
    if (f->label != kLabelRepeated) {
        encodeScalar(c, owner, f, idx, true, !f->presence && !c.opt.encodeDefaults);
        return;
    }
    if (!lua_istable(L, idx))
        badValue(c, owner, f, idx, "table");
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
        for (lua_Integer i = 1; lua_rawgeti(L, idx, i) != LUA_TNIL; ++i) {
            encodeScalar(c, owner, f, lua_gettop(L), false, false);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        endLength(c, at);
        return;
    }
    for (lua_Integer i = 1; lua_rawgeti(L, idx, i) != LUA_TNIL; ++i) {
        encodeScalar(c, owner, f, lua_gettop(L), true, false);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void encodeMessage(EncodeCtx& c, PbType* t, int idx)
{
    lua_State* L = c.L;
    if (++c.depth > kMaxDepth)
        raise(L, "pb.encode: message nesting too deep (a table that contains itself?) in %s", t->name.c_str());
    luaL_checkstack(L, 12, "pb.encode: message nesting too deep");
    if (c.opt.encodeOrder) {
        for (const PbField& f : t->fields) {
            lua_pushlstring(L, f.name.data(), f.name.size());
            if (lua_rawget(L, idx) != LUA_TNIL)
                encodeField(c, t, &f, lua_gettop(L));
            lua_pop(L, 1);
        }
    } else {
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            if (lua_type(L, -2) == LUA_TSTRING) {
                size_t n;
                const char* k = lua_tolstring(L, -2, &n);
                if (const PbField* f = t->fieldByName(std::string_view(k, n)))
                    encodeField(c, t, f, lua_gettop(L));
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
int encodeImpl(lua_State* L)
{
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
int packImpl(lua_State* L)
{
    auto* a = static_cast<EncodeArgs*>(lua_touserdata(L, 2));
    const int first = 3;
    pushRefs(L, 1);
    EncodeCtx c{L, stateAt(L, 1)->options, a->out, lua_gettop(L), 0};
    const PbType* t = a->type;
    for (int i = 0; i < a->count && i < static_cast<int>(t->fields.size()); ++i) {
        if (!lua_isnil(L, first + i))
            encodeField(c, t, &t->fields[i], first + i);
    }
    return 0;
}

PbType* checkMessageType(lua_State* L, PbState* S, int idx, const char* fn)
{
    size_t len;
    const char* name = luaL_checklstring(L, idx, &len);
    PbType* t = S->find(name, len);
    if (!t || t->kind == TypeKind::Enum)
        luaL_error(L, "%s: type '%s' does not exist", fn, name);
    return t;
}

constexpr size_t kScratchKeep = 1 << 20;

// Runs an encode step protected; the encoded bytes end up in a string or buffer.
int runEncode(lua_State* L, lua_CFunction impl, EncodeArgs* a, int stateIdx, int firstValue, int count,
    LuaBuffer* target, int targetIdx)
{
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
    for (int i = 0; i < count; ++i)
        lua_pushvalue(L, firstValue + i);
    ++S->busy;
    if (useScratch)
        S->scratchInUse = true;
    const int status = lua_pcall(L, 2 + count, 0, 0);
    --S->busy;
    if (useScratch)
        S->scratchInUse = false;
    if (status != LUA_OK)
        return lua_error(L);
    if (target) {
        appendBytes(L, &target->buf, a->out->data, a->out->len);
        lua_pushvalue(L, targetIdx);
    } else {
        lua_pushlstring(L, a->out->data, a->out->len);
    }
    if (useScratch && S->scratch.cap > kScratchKeep)
        byteBufFree(&S->scratch);
    return 1;
}

// Reads the data argument of pb.decode / pb.unpack at idx; replaces it with a
// string that keeps the bytes alive while Lua code runs.
void sourceArg(lua_State* L, int idx, DecodeArgs* a)
{
    if (lua_isnoneornil(L, idx)) {
        a->p = "";
        a->n = 0;
        return;
    }
    if (lua_type(L, idx) == LUA_TSTRING) {
        a->p = lua_tolstring(L, idx, &a->n);
        return;
    }
    if (LuaSlice* s = testSlice(L, idx)) {
        const SliceView& v = sliceTop(s);
        lua_getiuservalue(L, idx, 1);
        lua_replace(L, idx);
        a->p = s->base ? s->base + v.pos : "";
        a->n = s->base ? v.end - v.pos : 0;
        return;
    }
    if (LuaBuffer* b = testBuffer(L, idx)) {
        lua_pushlstring(L, b->buf.data ? b->buf.data : "", b->buf.len);
        lua_replace(L, idx);
        a->p = lua_tolstring(L, idx, &a->n);
        return;
    }
    luaL_typeerror(L, idx, "string, slice or buffer");
}

int runDecode(lua_State* L, lua_CFunction impl, DecodeArgs* a, int stateIdx, int sourceIdx, int targetIdx, int results)
{
    auto* S = stateAt(L, stateIdx);
    lua_pushcfunction(L, impl);
    lua_pushvalue(L, stateIdx);
    lua_pushlightuserdata(L, a);
    lua_pushvalue(L, sourceIdx);
    if (targetIdx)
        lua_pushvalue(L, targetIdx);
    else
        lua_pushnil(L);
    const int base = lua_gettop(L) - 5;
    ++S->busy;
    const int status = lua_pcall(L, 4, results, 0);
    --S->busy;
    if (status != LUA_OK)
        return lua_error(L);
    return lua_gettop(L) - base;
}

} // namespace

// pb.encode(type, table[, buffer])
int luaEncode(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkany(L, 2);
    LuaBuffer* target = nullptr;
    if (!lua_isnoneornil(L, 3) && !(target = testBuffer(L, 3)))
        luaL_typeerror(L, 3, kBufferMeta);
    lua_settop(L, 3);
    PbState* S = pushState(L);
    EncodeArgs a{checkMessageType(L, S, 1, "pb.encode"), nullptr, 0};
    return runEncode(L, encodeImpl, &a, 4, 2, 1, target, 3);
}

// pb.pack(type, ...)
int luaPack(lua_State* L)
{
    luaL_checkstring(L, 1);
    const int count = lua_gettop(L) - 1;
    PbState* S = pushState(L);
    const int stateIdx = lua_gettop(L);
    EncodeArgs a{checkMessageType(L, S, 1, "pb.pack"), nullptr, count};
    return runEncode(L, packImpl, &a, stateIdx, 2, count, nullptr, 0);
}

// pb.decode(type[, data[, table]])
int luaDecode(lua_State* L)
{
    luaL_checkstring(L, 1);
    lua_settop(L, 3);
    DecodeArgs a;
    sourceArg(L, 2, &a);
    if (!lua_isnil(L, 3))
        luaL_checktype(L, 3, LUA_TTABLE);
    PbState* S = pushState(L);
    a.type = checkMessageType(L, S, 1, "pb.decode");
    return runDecode(L, decodeImpl, &a, 4, 2, lua_isnil(L, 3) ? 0 : 3, 1);
}

// A message type named by the string at idx; nullptr otherwise.
PbType* messageTypeAt(lua_State* L, PbState* S, int idx)
{
    if (lua_type(L, idx) != LUA_TSTRING)
        return nullptr;
    size_t len;
    const char* name = lua_tolstring(L, idx, &len);
    PbType* t = S->find(name, len);
    return t && t->kind != TypeKind::Enum ? t : nullptr;
}

// pb.unpack(type, data[, i[, j]]); pb.unpack(data, type[, i[, j]]) too: the
// argument that names a loaded message type is the type.
int luaUnpack(lua_State* L)
{
    luaL_checkany(L, 1);
    lua_settop(L, 4);
    PbState* S = pushState(L);
    int typeIdx = 1, dataIdx = 2;
    PbType* type = messageTypeAt(L, S, 1);
    if (!type && (type = messageTypeAt(L, S, 2))) {
        typeIdx = 2;
        dataIdx = 1;
    }
    if (!type)
        checkMessageType(L, S, 1, "pb.unpack"); // raises: no such type
    (void)typeIdx;
    DecodeArgs a;
    sourceArg(L, dataIdx, &a);
    if (!lua_isnil(L, 3) || !lua_isnil(L, 4)) {
        size_t from, to;
        subRange(L, 3, a.n, &from, &to);
        a.p += from;
        a.n = to - from;
    }
    a.type = type;
    return runDecode(L, unpackImpl, &a, 5, dataIdx, 0, LUA_MULTRET);
}

// pb.defaults(type[, table or nil])
int luaDefaults(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const bool set = lua_gettop(L) >= 2;
    if (set && !lua_isnil(L, 2))
        luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    PbState* S = pushState(L);
    pushRefs(L, 3);
    const int refs = 4;
    int* slot = nullptr;
    PbType* t = nullptr;
    if (std::strcmp(name, "*array") == 0)
        slot = &S->arrayMeta;
    else if (std::strcmp(name, "*map") == 0)
        slot = &S->mapMeta;
    else {
        t = checkMessageType(L, S, 1, "pb.defaults");
        slot = &t->defaults;
    }
    // The table in effect; "*array" and "*map" start as empty tables.
    if (t) {
        pushDefaultsTable(L, t, refs, S->options);
    } else {
        if (*slot == LUA_NOREF) {
            lua_newtable(L);
            *slot = luaL_ref(L, refs);
        }
        lua_rawgeti(L, refs, *slot);
    }
    if (!set)
        return 1;
    if (lua_isnil(L, 2)) {
        luaL_unref(L, refs, *slot);
        *slot = LUA_NOREF;
        if (t)
            t->defaultsFromUser = false;
    } else {
        lua_pushvalue(L, 2);
        if (*slot == LUA_NOREF)
            *slot = luaL_ref(L, refs);
        else
            lua_rawseti(L, refs, *slot);
        if (t)
            t->defaultsFromUser = true;
    }
    return 1;
}

void pushFieldDefault(lua_State* L, const PbField* f, const PbOptions& opt)
{
    const bool d = f->hasDefault;
    switch (f->ftype) {
    case kTypeInt32:
    case kTypeSInt32:
    case kTypeSFixed32: lua_pushinteger(L, d ? f->def.i : 0); break;
    case kTypeUInt32:
    case kTypeFixed32: lua_pushinteger(L, d ? static_cast<lua_Integer>(f->def.u) : 0); break;
    case kTypeInt64:
    case kTypeSInt64:
    case kTypeSFixed64: pushInt64(L, d ? static_cast<uint64_t>(f->def.i) : 0, false, opt.int64Mode); break;
    case kTypeUInt64:
    case kTypeFixed64: pushInt64(L, d ? f->def.u : 0, true, opt.int64Mode); break;
    case kTypeDouble:
    case kTypeFloat: lua_pushnumber(L, d ? f->def.d : 0.0); break;
    case kTypeBool: lua_pushboolean(L, d && f->def.b); break;
    case kTypeString:
    case kTypeBytes: lua_pushlstring(L, f->defString.data(), f->defString.size()); break;
    case kTypeEnum: {
        const PbType* e = f->type;
        int32_t number = 0;
        const std::string* name = nullptr;
        if (d) {
            number = static_cast<int32_t>(f->def.i);
            name = &f->defString;
        } else if (e && e->defined && !e->values.empty()) {
            number = e->values[0].number;
            name = &e->values[0].name;
        }
        if (opt.enumAsName && name)
            lua_pushlstring(L, name->data(), name->size());
        else
            lua_pushinteger(L, number);
        break;
    }
    default: lua_pushnil(L); break;
    }
}

} // namespace engine::pb
