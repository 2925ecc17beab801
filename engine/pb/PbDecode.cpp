// Decoding from the wire format into Lua tables (pb.decode, pb.unpack).
//
// The work runs inside a protected call (see luaDecode): errors are raised
// with lua_error from plain frames (no destructors), hooks may run any Lua
// code, and the entry function restores the state's bookkeeping before
// passing an error on.
#include "engine/pb/PbCodec.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace engine::pb {

namespace {

const char* wireName(uint32_t wire) {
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


struct DecodeCtx {
    lua_State* L;
    PbOptions opt;
    const char* base;
    const char* limit; // end of the whole input: reads before it are safe, whatever the message's end
    int refs;
    int depth;
    int arrayMeta;
    int mapMeta;
    int chainLen;
    bool topHook; // the outermost message goes through its hook too
    int stackEnd; // stack slots up to this index are known to exist (the decode runs in one C frame)
    DefaultsMode defaults3, defaults2; // the defaults in effect for proto3 and proto2 types
    int namesSlot;                     // the stack slot of the state's field names (pushAllFieldNames)
    uint64_t namesGen;                 // the schema generation they are of; 0: none pushed
    uint64_t callId;                   // this decode's number (PbState::decodeCalls)
    const PbType* chain[kMaxDepth];
};

// Where the keys of a message's fields come from: Lua strings in stack
// slots from `slot` on (onStack), or at index base + field index of the
// array at stack slot `slot`, or (slot 0) the fields' C strings. Fields of
// the tables a decode makes are set raw with the Lua strings: that spares
// each store the lookup of the C string.
struct Keys {
    int slot;
    lua_Integer base;
    bool onStack;
};

inline Keys keysOf(const DecodeCtx& c, const PbType* t) {
    if (t->keySlotCall == c.callId) return Keys{t->keySlot, 0, true};
    if (t->keyGen == c.namesGen) return Keys{c.namesSlot, static_cast<lua_Integer>(t->keyBase) + 1, false};
    return Keys{0, 0, false};
}

// Field f of the table at tbl set to the value on top: raw, its key pushed
// before the value by pushKey, or through lua_setfield (the table may have a
// metatable).
inline void pushKey(lua_State* L, Keys k, const PbField* f) {
    if (k.onStack) lua_pushvalue(L, k.slot + f->index);
    else if (k.slot) lua_rawgeti(L, k.slot, k.base + f->index);
}
inline void setField(lua_State* L, int tbl, Keys k, const PbField* f) {
    if (k.slot) lua_rawset(L, tbl);
    else lua_setfield(L, tbl, f->name.c_str());
}

// Offsets in messages count from 1, as Lua strings do.
inline int offsetOf(const DecodeCtx& c, const char* p) { return static_cast<int>(p - c.base) + 1; }

// A varint read: where it ends, and its value (returned in registers).
struct Varint {
    const char* next;
    uint64_t value;
};

// A varint of two bytes or more (or none left).
[[gnu::noinline]] Varint getLongVarint(DecodeCtx& c, const char* p, const char* end) {
    const char* q;
    uint64_t v = 0;
    if (c.limit - p >= kMaxVarintBytes) [[likely]] {
        // Ten bytes at hand: read without end checks, then refuse a varint
        // that runs past the end of its message.
        q = readVarintTen(p, &v);
        if (q > end) q = nullptr;
    } else {
        q = readVarint(p, end, &v);
    }
    if (!q) raise(c.L, "pb.decode: truncated or invalid varint at offset %d", offsetOf(c, p));
    return {q, v};
}

inline const char* getVarint(DecodeCtx& c, const char* p, const char* end, uint64_t* v) {
    if (p < end) [[likely]] {
        const auto b0 = static_cast<unsigned char>(p[0]);
        if (b0 < 0x80) [[likely]] {
            *v = b0;
            return p + 1;
        }
        if (end - p >= 2 && static_cast<unsigned char>(p[1]) < 0x80) {
            *v = (b0 & 0x7fu) | (static_cast<uint64_t>(static_cast<unsigned char>(p[1])) << 7);
            return p + 2;
        }
    }
    const Varint r = getLongVarint(c, p, end);
    *v = r.value;
    return r.next;
}

inline const char* getLength(DecodeCtx& c, const char* p, const char* end, uint64_t* n) {
    const char* q = getVarint(c, p, end, n);
    if (*n > static_cast<uint64_t>(end - q))
        raise(c.L, "pb.decode: length %I past the end at offset %d (%d bytes left)", static_cast<lua_Integer>(*n),
              offsetOf(c, p), static_cast<int>(end - q));
    return q;
}

inline const char* need(DecodeCtx& c, const char* p, const char* end, int n) {
    if (end - p < n) raise(c.L, "pb.decode: truncated fixed%d value at offset %d", n * 8, offsetOf(c, p));
    return p;
}

[[noreturn, gnu::noinline, gnu::cold]] void wireMismatch(DecodeCtx& c, const PbType* t, const PbField* f, uint32_t wire,
                                                         const char* at) {
    const uint32_t want = fieldWireType(f->ftype);
    raise(c.L, "pb.decode: wire type mismatch for field '%s' of %s at offset %d: %s expected for %s, got %s",
          f->name.c_str(), t->name.c_str(), offsetOf(c, at), wireName(want), fieldTypeName(f->ftype), wireName(wire));
}

inline void checkWire(DecodeCtx& c, const PbType* t, const PbField* f, uint32_t wire, const char* at) {
    if (wire != fieldWireType(f->ftype)) [[unlikely]]
        wireMismatch(c, t, f, wire, at);
}

// One level deeper (a group skipped).
void enterLevel(DecodeCtx& c, const char* at) {
    if (++c.depth > kMaxDepth) raise(c.L, "pb.decode: message nesting too deep at offset %d", offsetOf(c, at));
}

// One level deeper, for a message whose table goes to stack index `slot`
// (the next free one: the decoder knows its stack layout, so it asks Lua
// for no top).
void enter(DecodeCtx& c, const char* at, int slot) {
    enterLevel(c, at);
    // Room for a message's work, asked for in chunks.
    constexpr int kRoom = 12, kChunk = 256;
    if (slot + kRoom > c.stackEnd) [[unlikely]] {
        luaL_checkstack(c.L, kRoom + kChunk, "pb.decode: message nesting too deep");
        c.stackEnd = slot + kRoom + kChunk;
    }
}

const char* skipGroup(DecodeCtx& c, const char* p, const char* end, uint64_t number);

const char* skipValue(DecodeCtx& c, const char* start, const char* p, const char* end, uint32_t wire, uint64_t number) {
    uint64_t v;
    switch (wire) {
    case kWireVarint: return getVarint(c, p, end, &v);
    case kWireFixed64: return need(c, p, end, 8) + 8;
    case kWireFixed32: return need(c, p, end, 4) + 4;
    case kWireBytes: p = getLength(c, p, end, &v); return p + v;
    case kWireStartGroup: return skipGroup(c, p, end, number);
    default: raise(c.L, "pb.decode: invalid wire type %d at offset %d", static_cast<int>(wire), offsetOf(c, start));
    }
}

const char* skipGroup(DecodeCtx& c, const char* p, const char* end, uint64_t number) {
    enterLevel(c, p);
    while (p < end) {
        const char* start = p;
        uint64_t tag;
        p = getVarint(c, p, end, &tag);
        if ((tag >> 3) == 0) raise(c.L, "pb.decode: invalid field number 0 at offset %d", offsetOf(c, start));
        if ((tag & 7) == kWireEndGroup) {
            if ((tag >> 3) != number) raise(c.L, "pb.decode: unexpected end group at offset %d", offsetOf(c, start));
            --c.depth;
            return p;
        }
        p = skipValue(c, start, p, end, tag & 7, tag >> 3);
    }
    raise(c.L, "pb.decode: unterminated group at offset %d", offsetOf(c, p));
}

// An enum value, its number narrowed to int32 as protobuf reads enums: its
// name (with enum_as_name) when the enum knows the number, else the number
// (under the int64 string options a negative one becomes its unsigned "#"
// text). The enum type's decode hook, when enabled, may replace it.
void pushEnum(DecodeCtx& c, const PbType* e, uint64_t raw) {
    lua_State* L = c.L;
    const auto v = static_cast<int32_t>(static_cast<uint32_t>(raw));
    const PbEnumValue* ev = e && e->defined ? e->valueByNumber(v) : nullptr;
    if (ev && c.opt.enumAsName) lua_pushlstring(L, ev->name.data(), ev->name.size());
    else if (ev) lua_pushinteger(L, v);
    else pushInt64Bits(L, static_cast<uint64_t>(static_cast<int64_t>(v)), c.opt.int64Mode);
    if (c.opt.hooks && e && e->decodeHook != LUA_NOREF) [[unlikely]] {
        lua_pushvalue(L, -1);
        lua_rawgeti(L, c.refs, e->decodeHook);
        lua_insert(L, -2);
        lua_pushlstring(L, e->name.data(), e->name.size());
        lua_call(L, 2, 1);
        if (lua_isnil(L, -1)) lua_pop(L, 1); // nil keeps the value
        else lua_replace(L, -2);
    }
}

const char* decodeBody(DecodeCtx& c, PbType* t, const char* p, const char* end, uint64_t endGroup, bool madeEmpty,
                       int tbl);

PbType* loadedType(DecodeCtx& c, const PbType* owner, const PbField* f) {
    if (!f->type || !f->type->defined)
        raise(c.L, "pb.decode: type %s of field '%s' of %s is not loaded", f->type ? f->type->name.c_str() : "?",
              f->name.c_str(), owner->name.c_str());
    return f->type;
}

// Decodes a message of type t from [p, end) into a new table, pushed
// (`slot`: the stack index it gets, the top + 1).
[[gnu::always_inline]] inline void pushMessage(DecodeCtx& c, PbType* t, const char* p, const char* end, int slot) {
    enter(c, p, slot);
    lua_createtable(c.L, 0, static_cast<int>(t->fields.size()));
    decodeBody(c, t, p, end, 0, true, slot);
    --c.depth;
}

// Decodes a message or group value of field f at p and pushes it.
[[gnu::noinline]] const char* decodeNested(DecodeCtx& c, const PbType* owner, const PbField* f, const char* p,
                                           const char* end, int slot) {
    uint64_t v;
    switch (f->ftype) {
    case kTypeMessage: {
        PbType* sub = loadedType(c, owner, f);
        p = getLength(c, p, end, &v);
        pushMessage(c, sub, p, p + v, slot);
        return p + v;
    }
    case kTypeGroup: {
        PbType* sub = loadedType(c, owner, f);
        enter(c, p, slot);
        lua_createtable(c.L, 0, static_cast<int>(sub->fields.size()));
        p = decodeBody(c, sub, p, end, static_cast<uint64_t>(f->number), true, slot);
        --c.depth;
        return p;
    }
    default: raise(c.L, "pb.decode: field '%s' has an unknown type", f->name.c_str());
    }
}

// Decodes one value of field f (wire type checked) at p and pushes it
// (`slot`: the stack index it gets, the top + 1).
[[gnu::always_inline]] inline const char* decodeValue(DecodeCtx& c, const PbType* owner, const PbField* f,
                                                      const char* p, const char* end, int slot) {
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
    default: return decodeNested(c, owner, f, p, end, slot);
    }
}

// Decodes a packed run of values of field f into the array at cont.
const char* decodePacked(DecodeCtx& c, const PbType* t, const PbField* f, const char* p, const char* pe, int cont,
                         lua_Integer* len) {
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
            p = decodeValue(c, t, f, p, pe, cont + 1);
            lua_rawseti(L, cont, ++n);
        }
    }
    *len = n;
    return p;
}

// Preallocation limit for arrays and maps (bigger ones grow as usual).
constexpr int kMaxSizeHint = 1 << 16;

// The number of varints that end in n bytes (bytes without the high bit),
// up to kMaxSizeHint; eight bytes at a time.
int countVarintEnds(const char* p, uint64_t n) {
    uint64_t count = 0;
    const uint64_t whole = n & ~uint64_t{7};
    for (uint64_t i = 0; i < whole && count < kMaxSizeHint; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // The high bits moved to the low bit of each byte, summed into the top byte.
        const uint64_t high = (w & 0x8080808080808080ULL) >> 7;
        count += 8 - ((high * 0x0101010101010101ULL) >> 56);
    }
    for (uint64_t i = whole; i < n; ++i) count += static_cast<unsigned char>(p[i]) < 0x80;
    return count < kMaxSizeHint ? static_cast<int>(count) : kMaxSizeHint;
}

// Counts the fields with this tag from p on (a size hint for a new array or
// map); stops quietly at anything malformed, which decoding then reports.
int countOccurrences(const char* p, const char* end, uint64_t tag) {
    int n = 0;
    while (p < end) {
        uint64_t t, v;
        if (!(p = readVarint(p, end, &t))) break;
        n += t == tag;
        if (n >= kMaxSizeHint) break;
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
        if (!p) break;
    }
    return n;
}

// Pushes the array or map of field f of the table at tbl, making it when
// absent. `known` says the field is known to be absent.
void pushContainer(DecodeCtx& c, const PbField* f, int tbl, Keys names, bool absent, int sizeHint) {
    lua_State* L = c.L;
    if (!absent) {
        if (lua_getfield(L, tbl, f->name.c_str()) == LUA_TTABLE) return;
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
    pushKey(L, names, f);
    lua_pushvalue(L, names.slot ? -2 : -1);
    setField(L, tbl, names, f);
}

// Sets field f of the table at tbl to a new empty array or map.
[[gnu::always_inline]] inline void setEmptyContainer(DecodeCtx& c, const PbField* f, int tbl, Keys names) {
    lua_State* L = c.L;
    pushKey(L, names, f);
    lua_createtable(L, 0, 0);
    const int meta = f->isMap ? c.mapMeta : c.arrayMeta;
    if (meta != LUA_NOREF) {
        lua_rawgeti(L, c.refs, meta);
        lua_setmetatable(L, -2);
    }
    setField(L, tbl, names, f);
}

const char* decodeMapEntry(DecodeCtx& c, const PbType* owner, const PbField* f, const char* p, const char* end,
                           int map) {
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
        if (number == 0) raise(L, "pb.decode: invalid field number 0 at offset %d", offsetOf(c, start));
        if (wire > kWireFixed32)
            raise(L, "pb.decode: invalid wire type %d at offset %d", static_cast<int>(wire), offsetOf(c, start));
        const PbField* ef = number == 1 ? kf : number == 2 ? vf : nullptr;
        if (!ef) {
            if (wire == kWireEndGroup) raise(L, "pb.decode: unexpected end group at offset %d", offsetOf(c, start));
            p = skipValue(c, start, p, pe, wire, number);
            continue;
        }
        checkWire(c, et, ef, wire, p);
        p = decodeValue(c, et, ef, p, pe, top + 3);
        lua_replace(L, top + static_cast<int>(number));
    }
    if (lua_isnil(L, top + 1)) {
        if (!kf) raise(L, "pb.decode: map entry type %s has no key field", et->name.c_str());
        pushFieldDefault(L, kf, c.opt);
        lua_replace(L, top + 1);
    }
    if (lua_isnil(L, top + 2) && vf) {
        if (vf->ftype == kTypeMessage) pushMessage(c, loadedType(c, et, vf), nullptr, nullptr, top + 3);
        else pushFieldDefault(L, vf, c.opt);
        lua_replace(L, top + 2);
    }
    lua_rawset(L, map);
    return pe;
}

inline bool fieldPresent(lua_State* L, int tbl, const PbField* f, bool madeEmpty, int k, uint64_t seen) {
    if (madeEmpty && k < 64) return (seen >> k) & 1;
    const bool present = lua_getfield(L, tbl, f->name.c_str()) != LUA_TNIL;
    lua_pop(L, 1);
    return present;
}

[[gnu::noinline]] void fillProto3Extensions(DecodeCtx& c, PbType* t, int tbl, bool madeEmpty, uint64_t seen) {
    lua_State* L = c.L;
    for (int32_t k : t->proto3Extensions) {
        const PbField* f = &t->fields[k];
        if (fieldPresent(L, tbl, f, madeEmpty, k, seen) || (f->label == kLabelRepeated && c.opt.decodeDefaultArray))
            continue;
        if (f->label == kLabelRepeated) {
            setEmptyContainer(c, f, tbl, Keys{0, 0, false});
        } else {
            pushFieldDefault(L, f, c.opt);
            lua_setfield(L, tbl, f->name.c_str());
        }
    }
}

// Defaults, default arrays and messages, and the decode hook. `names`: the
// keys for raw sets, if any.
void finishMessage(DecodeCtx& c, PbType* t, int tbl, bool madeEmpty, uint64_t seen, Keys names) {
    lua_State* L = c.L;
    const DefaultsMode mode = t->proto3 ? c.defaults3 : c.defaults2;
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
        } else if (madeEmpty && !t->wide) {
            // The absent ones are the bits not seen.
            for (uint64_t missing = t->defaultableBits & ~seen; missing; missing &= missing - 1) {
                const PbField* f = &t->fields[std::countr_zero(missing)];
                pushKey(L, names, f);
                pushFieldDefault(L, f, c.opt);
                setField(L, tbl, names, f);
            }
        } else {
            for (int32_t k : t->defaultable) {
                const PbField* f = &t->fields[k];
                if (fieldPresent(L, tbl, f, madeEmpty, k, seen)) continue;
                pushFieldDefault(L, f, c.opt);
                lua_setfield(L, tbl, f->name.c_str());
            }
        }
        break;
    case DefaultsMode::Metatable:
        pushDefaultsTable(L, t, c.refs, c.opt);
        lua_setmetatable(L, tbl);
        names = Keys{0, 0, false}; // what follows goes through the metatable
        break;
    default: break;
    }
    // Absent repeated and map fields read as empty tables: always for proto3
    // with default values, and for any message with decode_default_array.
    if (!t->containers.empty() && (c.opt.decodeDefaultArray || (t->proto3 && mode != DefaultsMode::None))) {
        if (madeEmpty && !t->wide) {
            for (uint64_t missing = t->containerBits & ~seen; missing; missing &= missing - 1)
                setEmptyContainer(c, &t->fields[std::countr_zero(missing)], tbl, names);
        } else {
            for (int32_t k : t->containers) {
                const PbField* f = &t->fields[k];
                if (!fieldPresent(L, tbl, f, madeEmpty, k, seen)) setEmptyContainer(c, f, tbl, names);
            }
        }
    }
    // A proto2 message under auto_default_values: its extensions declared in
    // proto3 files still get proto3's defaults.
    if (mode == DefaultsMode::None && !t->proto3Extensions.empty() && c.opt.defaults == DefaultsMode::Auto) [[unlikely]]
        fillProto3Extensions(c, t, tbl, madeEmpty, seen);
    if (c.opt.decodeDefaultMessage && c.chainLen < kMaxDepth) {
        for (int32_t k : t->messages) {
            const PbField* f = &t->fields[k];
            PbType* sub = f->type;
            if (!sub || !sub->defined || fieldPresent(L, tbl, f, madeEmpty, k, seen)) continue;
            bool looping = false;
            for (int i = 0; i < c.chainLen; ++i) looping = looping || c.chain[i] == sub;
            if (looping || sub == t) continue;
            c.chain[c.chainLen++] = t;
            pushMessage(c, sub, nullptr, nullptr, lua_gettop(L) + 1);
            --c.chainLen;
            lua_setfield(L, tbl, f->name.c_str());
        }
    }
    if (c.opt.hooks && t->decodeHook != LUA_NOREF && (c.depth > 0 || c.topHook)) {
        lua_rawgeti(L, c.refs, t->decodeHook);
        lua_pushvalue(L, tbl);
        lua_pushlstring(L, t->name.data(), t->name.size());
        lua_call(L, 2, 1);
        if (lua_isnil(L, -1)) lua_pop(L, 1);
        else lua_replace(L, tbl);
    }
}

// A member of a oneof replaces any other member of it read before.
void clearOtherMembers(DecodeCtx& c, const PbType* t, const PbField* f, int tbl, bool madeEmpty, uint64_t& seen) {
    for (int32_t k : t->oneofMembers[static_cast<size_t>(f->oneof)]) {
        if (k == f->index) continue;
        if (madeEmpty && k < 64) {
            if (!((seen >> k) & 1)) continue;
            seen &= ~(uint64_t{1} << k);
        }
        lua_pushnil(c.L);
        lua_setfield(c.L, tbl, t->fields[k].name.c_str());
    }
}

// What decodeBody keeps of a message while it reads it.
struct Body {
    PbType* t;
    int tbl;        // the table's stack index
    bool madeEmpty; // the table was made, empty, for this decode
    Keys names;
    uint64_t endGroup; // a group's field number, else 0
    uint64_t seen;     // bits of the field positions read (below 64)
    int cached;        // repeated field whose container sits at tbl + 1
    lua_Integer cachedLen;
    bool closed; // a group's end tag read (messages: true)
};

// One value of a scalar field, pushed (the kinds decodeBody does not read
// itself).
[[gnu::noinline]] const char* decodeScalar(DecodeCtx& c, const PbType* t, const PbField* f, const char* p,
                                           const char* end, int slot) {
    return decodeValue(c, t, f, p, end, slot);
}

// A field that is not a singular scalar of its own wire type, nor the next
// element of the repeated message read just before: its tag read from
// [start, p). Returns where the next field starts, or nullptr at the end
// tag of the group being read.
[[gnu::noinline]] const char* decodeOther(DecodeCtx& c, Body& b, const char* start, const char* p, const char* end,
                                          uint64_t tag, const PbField* f) {
    lua_State* L = c.L;
    PbType* t = b.t;
    const int tbl = b.tbl;
    const uint32_t wire = tag & 7;
    const uint64_t number = tag >> 3;
    if (number == 0 || tag > UINT32_MAX)
        raise(L, "pb.decode: invalid field number %I at offset %d", static_cast<lua_Integer>(number),
              offsetOf(c, start));
    if (wire > kWireFixed32)
        raise(L, "pb.decode: invalid wire type %d at offset %d", static_cast<int>(wire), offsetOf(c, start));
    if (wire == kWireEndGroup) {
        if (number != b.endGroup) raise(L, "pb.decode: unexpected end group at offset %d", offsetOf(c, start));
        return nullptr;
    }
    if (!f || ((f->ftype == kTypeMessage || f->ftype == kTypeGroup) && !(f->type && f->type->defined))) {
        // Unknown fields, and fields whose message type is not loaded, are skipped.
        return skipValue(c, start, p, end, wire, number);
    }
    if (f->ftype == 0) [[unlikely]]
        raise(L, "pb.decode: field '%s' of %s has no type", f->name.c_str(), t->name.c_str());
    const int k = t->fieldIndex(f);
    const uint64_t bit = f->seenBit;
    const bool absent = b.madeEmpty && bit && !(b.seen & bit);
    b.seen |= bit;
    if (f->label == kLabelRepeated) {
        const int cont = tbl + 1;
        if (b.cached != k) {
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
                    } else hint = countVarintEnds(q, len);
                }
            }
            pushContainer(c, f, tbl, b.names, absent, hint < kMaxSizeHint ? hint : kMaxSizeHint);
            if (b.cached >= 0) lua_replace(L, cont);
            b.cached = k;
            b.cachedLen = f->isMap || absent ? 0 : static_cast<lua_Integer>(lua_rawlen(L, cont));
        }
        if (f->isMap) {
            if (wire != kWireBytes) checkWire(c, t, f, wire, p);
            return decodeMapEntry(c, t, f, p, end, cont);
        }
        if (wire == kWireBytes && isPackable(f->ftype)) {
            uint64_t len;
            p = getLength(c, p, end, &len);
            return decodePacked(c, t, f, p, p + len, cont, &b.cachedLen);
        }
        checkWire(c, t, f, wire, p);
        p = decodeValue(c, t, f, p, end, cont + 1);
        lua_rawseti(L, cont, ++b.cachedLen);
        return p;
    }
    checkWire(c, t, f, wire, p);
    if (f->oneof >= 0) {
        // The member read replaces the others; the oneof's name says which it is.
        clearOtherMembers(c, t, f, tbl, b.madeEmpty, b.seen);
        lua_pushlstring(L, f->name.data(), f->name.size());
        lua_setfield(L, tbl, t->oneofs[static_cast<size_t>(f->oneof)].c_str());
    }
    const int slot = tbl + (b.cached >= 0) + 1;
    if (f->ftype == kTypeMessage && !absent) {
        // A message seen again merges into the table already there.
        if (lua_getfield(L, tbl, f->name.c_str()) == LUA_TTABLE) {
            PbType* sub = loadedType(c, t, f);
            uint64_t len;
            p = getLength(c, p, end, &len);
            enter(c, start, slot);
            decodeBody(c, sub, p, p + len, 0, false, slot);
            --c.depth;
            lua_setfield(L, tbl, f->name.c_str());
            return p + len;
        }
        lua_pop(L, 1);
    }
    pushKey(L, b.names, f);
    p = decodeValue(c, t, f, p, end, slot + (b.names.slot != 0));
    setField(L, tbl, b.names, f);
    return p;
}

// The fields of [p, end) read into the table at b.tbl, their keys from
// b.names (kRaw) or by name; what decodeBody does.
template <bool kRaw>
const char* readFields(DecodeCtx& c, Body& b, const char* p, const char* end) {
    lua_State* L = c.L;
    PbType* t = b.t;
    const int tbl = b.tbl;
    const int names = kRaw ? b.names.slot : 0;
    const lua_Integer base = kRaw ? b.names.base : 0;
    const bool onStack = kRaw && b.names.onStack;
    // The type does not change during a decode (hooks cannot load schemas).
    const PbField* const* byNumber = t->byNumber.data();
    const uint64_t numbers = t->byNumber.size();
    const bool plain64 = c.opt.int64Mode == Int64Mode::Number;
    uint64_t seen = 0;
    while (p < end) {
        const char* start = p;
        uint64_t tag = static_cast<unsigned char>(*p);
        if (tag < 0x80) [[likely]] {
            ++p;
        } else {
            const Varint r = getLongVarint(c, p, end);
            p = r.next;
            tag = r.value;
        }
        const uint64_t number = tag >> 3;
        const PbField* f = number < numbers ? byNumber[number] : t->fieldByNumber(number);
        if (f && f->plainWire == (tag & 7)) [[likely]] {
            // A singular scalar outside oneofs, of the right wire type (so a
            // valid tag: fields have numbers 1 .. 2^29-1, plainWire is a
            // value's wire type).
            seen |= f->seenBit;
            if constexpr (kRaw) {
                if (onStack) lua_pushvalue(L, names + f->index);
                else lua_rawgeti(L, names, base + f->index);
            }
            uint64_t v;
            switch (f->ftype) {
            case kTypeInt32:
                p = getVarint(c, p, end, &v);
                lua_pushinteger(L, static_cast<int32_t>(v));
                break;
            case kTypeString:
            case kTypeBytes:
                p = getLength(c, p, end, &v);
                lua_pushlstring(L, p, v);
                p += v;
                break;
            case kTypeBool:
                p = getVarint(c, p, end, &v);
                lua_pushboolean(L, v != 0);
                break;
            case kTypeInt64:
            case kTypeUInt64:
                if (plain64) {
                    p = getVarint(c, p, end, &v);
                    lua_pushinteger(L, static_cast<lua_Integer>(v));
                    break;
                }
                [[fallthrough]];
            default: p = decodeScalar(c, t, f, p, end, tbl + (b.cached >= 0) + kRaw + 1); break;
            }
            if constexpr (kRaw) lua_rawset(L, tbl);
            else lua_setfield(L, tbl, f->name.c_str());
            continue;
        }
        if (f && b.cached == f->index && (tag & 7) == kWireBytes && f->ftype == kTypeMessage && !f->isMap && f->type &&
            f->type->defined) {
            // The next element of the repeated message field read just before
            // (its array is at tbl + 1).
            uint64_t len;
            p = getLength(c, p, end, &len);
            pushMessage(c, f->type, p, p + len, tbl + 2);
            p += len;
            lua_rawseti(L, tbl + 1, ++b.cachedLen);
            continue;
        }
        b.seen = seen;
        const char* next = decodeOther(c, b, start, p, end, tag, f);
        seen = b.seen;
        if (!next) {
            b.closed = true;
            break;
        }
        p = next;
    }
    b.seen = seen;
    return p;
}

// Decodes fields from [p, end) into the table on top of the stack (for a
// group: up to its end tag). `madeEmpty`: the table was made, empty, for this decode.
// `tbl`: the table's stack index, the top.
const char* decodeBody(DecodeCtx& c, PbType* t, const char* p, const char* end, uint64_t endGroup, bool madeEmpty,
                       int tbl) {
    // A table made here has no metatable until finishMessage: its fields are
    // set raw.
    Body b{t, tbl, madeEmpty, madeEmpty ? keysOf(c, t) : Keys{0, 0, false}, endGroup, 0, -1, 0, endGroup == 0};
    p = b.names.slot ? readFields<true>(c, b, p, end) : readFields<false>(c, b, p, end);
    if (!b.closed) raise(c.L, "pb.decode: unterminated group of %s at offset %d", t->name.c_str(), offsetOf(c, p));
    if (b.cached >= 0) lua_settop(c.L, tbl);
    finishMessage(c, t, tbl, madeEmpty, b.seen, b.names);
    return p;
}

// The protected part's stack: 1 the state's reference table, 2 args, 3 the
// target table or nil, 4 the field names, then the field names of the types
// the message may hold (pushDecodeKeys), then the message's table.
constexpr int kRefsSlot = 1, kTargetSlot = 3, kNamesSlot = 4;

// Keys taken into stack slots for one decode: at most this many, and at
// most one for every two bytes of the message (a field takes two bytes or
// more, so more keys could not all be used).
constexpr size_t kMaxKeySlots = 64;

// The message types a decode of root may make tables of, root first.
const std::vector<PbType*>& decodeClosure(PbState* S, PbType* root) {
    if (root->closureGen == S->generation) return root->closure;
    const uint64_t mark = ++S->visitMarks;
    std::vector<PbType*> found{root};
    root->visitMark = mark;
    size_t keys = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        PbType* t = found[i];
        if (t->kind != TypeKind::Map) keys += t->fields.size();
        for (const PbField& f : t->fields) {
            PbType* sub = f.type;
            if ((f.ftype != kTypeMessage && f.ftype != kTypeGroup) || !sub || !sub->defined ||
                sub->kind == TypeKind::Enum || sub->visitMark == mark)
                continue;
            sub->visitMark = mark;
            found.push_back(sub);
        }
    }
    root->closure.swap(found);
    root->closureKeys = keys;
    root->closureGen = S->generation;
    return root->closure;
}

// Pushes the field names of the types a message of root may hold, each
// type's from its keySlot on, when there are few enough for the message's
// size; then the decode reads each key with lua_pushvalue.
void pushDecodeKeys(DecodeCtx& c, PbState* S, PbType* root, size_t bytes) {
    lua_State* L = c.L;
    const std::vector<PbType*>& types = decodeClosure(S, root);
    const size_t keys = root->closureKeys;
    if (keys == 0 || keys > kMaxKeySlots || keys * 2 > bytes) return;
    constexpr int kRoom = 24; // the first levels of nesting without asking again
    luaL_checkstack(L, static_cast<int>(keys) + kRoom, "pb.decode: too many fields");
    int slot = lua_gettop(L) + 1;
    for (PbType* t : types) {
        if (t->kind == TypeKind::Map || t->keyGen != c.namesGen) continue;
        t->keySlot = slot;
        t->keySlotCall = c.callId;
        const lua_Integer base = static_cast<lua_Integer>(t->keyBase) + 1;
        for (size_t k = 0; k < t->fields.size(); ++k) lua_rawgeti(L, kNamesSlot, base + static_cast<lua_Integer>(k));
        slot += static_cast<int>(t->fields.size());
    }
    c.stackEnd = slot + kRoom - 1;
}

void initDecode(DecodeCtx& c, lua_State* L, PbState* S, int refs, const char* base, size_t size) {
    c.L = L;
    c.opt = S->options;
    c.base = base;
    c.limit = base + size;
    c.refs = refs;
    c.depth = 0;
    c.arrayMeta = S->arrayMeta;
    c.mapMeta = S->mapMeta;
    c.chainLen = 0;
    c.topHook = true;
    c.stackEnd = 3 + LUA_MINSTACK; // what Lua guarantees a C function called with three arguments
    c.namesSlot = 0;
    c.namesGen = 0;
    c.callId = 0;
    c.defaults3 = effectiveDefaults(c.opt, true);
    c.defaults2 = effectiveDefaults(c.opt, false);
}

// What the protected part of a decode reads. The bytes stay alive in the
// caller's frame, below the protected call.
struct DecodeArgs {
    PbState* state;
    PbType* type;
    const char* p;
    size_t n;
    bool target; // decoding into the table given (3)
};


// The start of a protected decode: the context set up.
DecodeArgs* beginDecode(lua_State* L, DecodeCtx& c) {
    auto* a = static_cast<DecodeArgs*>(lua_touserdata(L, 2));
    initDecode(c, L, a->state, kRefsSlot, a->p, a->n);
    pushAllFieldNames(L, a->state, kRefsSlot);
    c.namesSlot = kNamesSlot;
    c.namesGen = a->state->fieldNamesGen;
    c.callId = ++a->state->decodeCalls;
    pushDecodeKeys(c, a->state, a->type, a->n);
    return a;
}

// Protected part of pb.decode.
int decodeImpl(lua_State* L) {
    DecodeCtx c;
    DecodeArgs* a = beginDecode(L, c);
    if (a->target) lua_pushvalue(L, kTargetSlot);
    else lua_createtable(L, 0, static_cast<int>(a->type->fields.size()));
    decodeBody(c, a->type, a->p, a->p + a->n, 0, !a->target, lua_gettop(L));
    return 1;
}

// Protected part of pb.unpack: as decodeImpl, then the fields flat (the
// message itself is not handed to its hook).
int unpackImpl(lua_State* L) {
    DecodeCtx c;
    DecodeArgs* a = beginDecode(L, c);
    c.topHook = false;
    PbType* t = a->type;
    lua_createtable(L, 0, static_cast<int>(t->fields.size()));
    const int tbl = lua_gettop(L);
    decodeBody(c, t, a->p, a->p + a->n, 0, true, tbl);
    luaL_checkstack(L, static_cast<int>(t->fields.size()) + 4, "pb.unpack: too many fields");
    for (const PbField& f : t->fields) lua_getfield(L, tbl, f.name.c_str());
    return static_cast<int>(t->fields.size());
}


void sourceArg(lua_State* L, int idx, DecodeArgs* a) {
    const int type = lua_type(L, idx);
    if (type == LUA_TNONE || type == LUA_TNIL) {
        a->p = "";
        a->n = 0;
        return;
    }
    if (type == LUA_TSTRING) {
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

// Runs impl protected, the state marked busy meanwhile. The state (at
// stateIdx) and the bytes stay in this frame; targetIdx is 0 for none.
int runDecode(lua_State* L, lua_CFunction impl, DecodeArgs* a, PbState* S, int stateIdx, int targetIdx, int results) {
    a->state = S;
    a->target = targetIdx != 0;
    const int base = results == LUA_MULTRET ? lua_gettop(L) : 0;
    lua_pushcfunction(L, impl);
    pushRefs(L, stateIdx);
    lua_pushlightuserdata(L, a);
    if (targetIdx) lua_pushvalue(L, targetIdx);
    else lua_pushnil(L);
    ++S->busy;
    const int status = lua_pcall(L, 3, results, 0);
    --S->busy;
    if (status != LUA_OK) return lua_error(L);
    return results == LUA_MULTRET ? lua_gettop(L) - base : results;
}


} // namespace

int luaDecode(lua_State* L) {
    size_t len;
    const char* name = luaL_checklstring(L, 1, &len);
    lua_settop(L, 3);
    DecodeArgs a;
    sourceArg(L, 2, &a);
    const bool target = !lua_isnil(L, 3);
    if (target) luaL_checktype(L, 3, LUA_TTABLE);
    PbState* S = pushState(L);
    a.type = S->find(name, len);
    if (!a.type || a.type->kind == TypeKind::Enum) luaL_error(L, "pb.decode: type '%s' does not exist", name);
    return runDecode(L, decodeImpl, &a, S, 4, target ? 3 : 0, 1);
}

// A message type named by the string at idx; nullptr otherwise.
PbType* messageTypeAt(lua_State* L, PbState* S, int idx) {
    if (lua_type(L, idx) != LUA_TSTRING) return nullptr;
    size_t len;
    const char* name = lua_tolstring(L, idx, &len);
    PbType* t = S->find(name, len);
    return t && t->kind != TypeKind::Enum ? t : nullptr;
}

// pb.unpack(type, data[, i[, j]]); pb.unpack(data, type[, i[, j]]) too: the
// argument that names a loaded message type is the type.
int luaUnpack(lua_State* L) {
    luaL_checkany(L, 1);
    lua_settop(L, 4);
    PbState* S = pushState(L);
    int typeIdx = 1, dataIdx = 2;
    PbType* type = messageTypeAt(L, S, 1);
    if (!type && (type = messageTypeAt(L, S, 2))) {
        typeIdx = 2;
        dataIdx = 1;
    }
    if (!type) checkMessageType(L, S, 1, "pb.unpack"); // raises: no such type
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
    return runDecode(L, unpackImpl, &a, S, 5, 0, LUA_MULTRET);
}

// pb.defaults(type[, table or nil])

} // namespace engine::pb
