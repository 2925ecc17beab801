// The "pb" module: schemas, type queries, options, hooks and states.
// Encoding and decoding live in PbEncode.cpp and PbDecode.cpp.
#include "engine/pb/PbLua.h"
#include "engine/pb/PbModules.h"

#include <cstring>

namespace engine::pb {

namespace {

// Callers run this before they touch any type or reference. The same busy count keeps stateGc from
// deleting the state.
void checkIdle(lua_State* L, const PbState* S, const char* fn) {
    if (S->busy)
        luaL_error(L, "%s: the type database cannot change while it is encoding or decoding (called from a hook?)", fn);
}

// pb.load(data) -> ok, position
int luaLoad(lua_State* L) {
    // Slot 1 holds the string that d points into, so it has to stay on the stack until load has
    // returned.
    const DataView d = checkData(L, 1);
    PbState* S = pushState(L);
    checkIdle(L, S, "pb.load");
    const LoadOutcome r = S->load(d.p, d.n);
    lua_pushboolean(L, r.ok);
    lua_pushinteger(L, static_cast<lua_Integer>(r.position));
    return 2;
}

// pb.loadfile(filename) -> ok, position (a file that cannot be read raises an error)
int luaLoadfile(lua_State* L) {
    // checkedPath expects a string at this index, so any other argument is refused first.
    luaL_checkstring(L, 1);
    PbState* S = pushState(L);
    // Checked before the file is opened, so a refused call does no reading.
    checkIdle(L, S, "pb.loadfile");
    char err[512];
    const char* name = checkedPath(L, 1, "pb.loadfile", err, sizeof err);
    if (!name) return luaL_error(L, "%s", err); // the check names the function
    LuaBuffer* tmp = newBuffer(L);              // freed by the collector whatever happens
    if (!readFileBytes(name, &tmp->buf, err, sizeof err)) return luaL_error(L, "pb.loadfile: %s", err);
    // An empty file can leave data null; load then gets an empty string with length 0.
    const LoadOutcome r = S->load(tmp->buf.data ? tmp->buf.data : "", tmp->buf.len);
    // Releases the file's bytes now rather than at some later collection; the error exits above
    // leave that to the collector.
    byteBufFree(&tmp->buf);
    lua_pushboolean(L, r.ok);
    lua_pushinteger(L, static_cast<lua_Integer>(r.position));
    return 2;
}

// Drops the Lua values a type holds in the reference table. luaL_unref ignores LUA_NOREF, so unset
// slots need no test. The slots are reset because luaL_ref may hand a released number to another
// value, which a stale slot would then reach.
void unrefType(lua_State* L, int refs, PbType* t) {
    luaL_unref(L, refs, t->decodeHook);
    luaL_unref(L, refs, t->encodeHook);
    luaL_unref(L, refs, t->defaults);
    luaL_unref(L, refs, t->nameStrings);
    t->decodeHook = t->encodeHook = t->defaults = t->nameStrings = LUA_NOREF;
    t->nameStringsStale = true;
    t->defaultsCleared = false;
}

// pb.clear([type[, field]])
int luaClear(lua_State* L) {
    // Pads or cuts to two arguments, so a missing field reads as nil and the state and its
    // reference table land at 3 and 4.
    lua_settop(L, 2);
    PbState* S = pushState(L);
    const int stateIdx = lua_gettop(L);
    checkIdle(L, S, "pb.clear");
    pushRefs(L, stateIdx);
    const int refs = lua_gettop(L);
    if (lua_isnoneornil(L, 1)) {
        // The reference numbers are stored in the types, so they must be released before clear
        // drops the types; afterwards the Lua values would stay in the table with nothing to find
        // them by.
        for (PbType* t : S->order()) unrefType(L, refs, t);
        S->clear();
        return 0;
    }
    PbType* t = S->find(luaL_checkstring(L, 1));
    // Removing one field leaves the type and its hooks in place. An unknown type is ignored here
    // and below, though the field argument is still checked.
    if (!lua_isnil(L, 2)) {
        const char* field = luaL_checkstring(L, 2);
        if (t) S->clearField(t, field);
        return 0;
    }
    if (t) {
        unrefType(L, refs, t);
        S->clearType(t);
    }
    return 0;
}

const char* kindName(TypeKind k) {
    switch (k) {
    case TypeKind::Enum: return "enum";
    case TypeKind::Map: return "map";
    default: return "message";
    }
}

// Names are pushed with their length, so that one holding a NUL byte comes back whole and
// typesNext can find it again.
int pushTypeInfo(lua_State* L, const PbType* t) {
    lua_pushlstring(L, t->name.data(), t->name.size());
    const std::string_view base = t->basename();
    lua_pushlstring(L, base.data(), base.size());
    lua_pushstring(L, kindName(t->kind));
    return 3;
}

// Iterator of pb.types: the type after the one named by argument 2 (the
// first one for nil), as a generic for passes it.
int typesNext(lua_State* L) {
    // The state comes from the closure, not from the registry, so a loop stays on the database it
    // began with even if its body changes the current state. It is null once that state was
    // finalised, which ends the loop.
    PbState* S = stateAt(L, lua_upvalueindex(1));
    if (!S) return 0;
    size_t next = 0;
    if (!lua_isnoneornil(L, 2)) {
        size_t len;
        const char* name = luaL_checklstring(L, 2, &len);
        const PbType* prev = S->find(name, len); // whole: names may hold a NUL byte
        if (!prev) return 0;
        // Each step finds its place again by name and holds no position between calls. After the
        // type with orderIndex 2, the walk goes on at 3; if the named type is gone, the loop ends.
        next = prev->orderIndex + 1;
    }
    if (next >= S->order().size()) return 0;
    return pushTypeInfo(L, S->order()[next]);
}

// pb.types() -> iterator of name, basename, kind
int luaTypes(lua_State* L) {
    pushState(L);
    // The closure takes the state userdata off the stack as its upvalue and so keeps the database
    // alive for as long as the iterator exists.
    lua_pushcclosure(L, typesNext, 1);
    lua_pushnil(L);
    lua_pushnil(L);
    return 3;
}

// pb.type(name) -> name, basename, kind | nil
int luaType(lua_State* L) {
    size_t len;
    const char* name = luaL_checklstring(L, 1, &len);
    PbState* S = pushState(L);
    const PbType* t = S->find(name, len);
    if (!t) {
        lua_pushnil(L);
        return 1;
    }
    return pushTypeInfo(L, t);
}

// Pushes seven values in every case, with nil for an absent default or oneof, so that callers can
// rely on the positions.
int pushFieldInfo(lua_State* L, const PbState* S, const PbType* t, const PbField* f) {
    lua_pushlstring(L, f->name.data(), f->name.size());
    lua_pushinteger(L, f->number);
    if (f->type) lua_pushlstring(L, f->type->name.data(), f->type->name.size());
    else lua_pushstring(L, fieldTypeName(f->ftype));
    if (f->hasDefault) pushFieldDefault(L, f, S->options);
    else lua_pushnil(L);
    if (f->label == kLabelRepeated) lua_pushstring(L, f->packed ? "packed" : "repeated");
    else lua_pushstring(L, f->label == kLabelRequired ? "required" : "optional");
    // A negative index means the field is in no oneof. The stored index counts from 0 and the one
    // given to Lua from 1, so oneof 0 is reported as 1.
    if (f->oneof >= 0 && static_cast<size_t>(f->oneof) < t->oneofs.size()) {
        const std::string& o = t->oneofs[static_cast<size_t>(f->oneof)];
        lua_pushlstring(L, o.data(), o.size());
        lua_pushinteger(L, f->oneof + 1);
    } else {
        lua_pushnil(L);
        lua_pushnil(L);
    }
    return 7;
}

int pushValueInfo(lua_State* L, const PbEnumValue* v) {
    lua_pushlstring(L, v->name.data(), v->name.size());
    lua_pushinteger(L, v->number);
    return 2;
}

// Iterator of pb.fields: the field (or enum value) after the one named by
// argument 2 (the first one for nil), as a generic for passes it.
int fieldsNext(lua_State* L) {
    PbState* S = stateAt(L, lua_upvalueindex(1));
    size_t len = 0;
    // The type is kept by name and looked up at each step, since the loop body may clear or reload
    // types and a kept pointer could dangle.
    const char* name = lua_tolstring(L, lua_upvalueindex(2), &len);
    const PbType* t = S ? S->find(name, len) : nullptr;
    if (!t) return 0;
    size_t next = 0;
    const bool isEnum = t->kind == TypeKind::Enum;
    if (!lua_isnoneornil(L, 2)) {
        size_t n;
        const char* prev = luaL_checklstring(L, 2, &n);
        if (isEnum) {
            const PbEnumValue* v = t->valueByName(std::string_view(prev, n));
            if (!v) return 0;
            // The lookup returns a pointer into values, so the difference is the index: the first
            // value gives 0 and the walk goes on at 1.
            next = static_cast<size_t>(v - t->values.data()) + 1;
        } else {
            const PbField* f = t->fieldByName(std::string_view(prev, n));
            if (!f) return 0;
            next = static_cast<size_t>(f->index) + 1;
        }
    }
    // A name given twice shows once (lookups answer its first entry), so the
    // walk always moves forward and ends.
    if (isEnum) {
        while (next < t->values.size() && t->valueByName(t->values[next].name) != &t->values[next]) ++next;
        return next < t->values.size() ? pushValueInfo(L, &t->values[next]) : 0;
    }
    while (next < t->fields.size() && t->fieldByName(t->fields[next].name) != &t->fields[next]) ++next;
    // For fields named a, b, a the third is skipped, because looking up "a" answers the first.
    // Returning it would send the next step back to b and repeat forever.
    return next < t->fields.size() ? pushFieldInfo(L, S, t, &t->fields[next]) : 0;
}

// pb.fields(type) -> iterator of name, number, type, default, label, oneof name, oneof index;
// for an enum type, of each value's name and number
int luaFields(lua_State* L) {
    size_t len;
    const char* name = luaL_checklstring(L, 1, &len);
    PbState* S = pushState(L);
    const PbType* t = S->find(name, len);
    // An unknown type raises here, because a nil result would only fail later as a confusing error
    // in the for statement.
    if (!t) return luaL_error(L, "pb.fields: type '%s' does not exist", name);
    lua_pushlstring(L, t->name.data(), t->name.size());
    // Takes the state and the type name as upvalues 1 and 2, the order in which fieldsNext reads
    // them.
    lua_pushcclosure(L, fieldsNext, 2);
    lua_pushlstring(L, t->name.data(), t->name.size());
    lua_pushnil(L);
    return 3;
}

// pb.field(type, name or number) -> field information | nil; for an enum
// type, the value's name and number
int luaField(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    // The second argument must be present, but an explicit nil passes and gives nil as the result.
    luaL_checkany(L, 2);
    PbState* S = pushState(L);
    const PbType* t = S->find(name);
    if (t && t->kind == TypeKind::Enum) {
        const PbEnumValue* v = nullptr;
        // lua_type is used because lua_isstring also accepts numbers; the string "1" is looked up
        // as a name, the integer 1 as a number.
        if (lua_type(L, 2) == LUA_TSTRING) {
            size_t n;
            const char* s = lua_tolstring(L, 2, &n);
            v = t->valueByName(std::string_view(s, n));
        } else if (lua_isinteger(L, 2)) {
            const lua_Integer k = lua_tointeger(L, 2);
            // Checked before the cast: 4294967296 would otherwise be cut to 0 and match the wrong
            // value.
            v = k >= INT32_MIN && k <= INT32_MAX ? t->valueByNumber(static_cast<int32_t>(k)) : nullptr;
        }
        if (!v) {
            lua_pushnil(L);
            return 1;
        }
        return pushValueInfo(L, v);
    }
    const PbField* f = nullptr;
    if (t && t->kind != TypeKind::Enum) {
        // A field number must be a positive integer. Zero, negative numbers and floats, even 1.0,
        // find nothing and give nil.
        if (lua_type(L, 2) == LUA_TNUMBER)
            f = lua_isinteger(L, 2) && lua_tointeger(L, 2) > 0
                    ? t->fieldByNumber(static_cast<uint64_t>(lua_tointeger(L, 2)))
                    : nullptr;
        else if (lua_type(L, 2) == LUA_TSTRING) {
            size_t n;
            const char* s = lua_tolstring(L, 2, &n);
            f = t->fieldByName(std::string_view(s, n));
        }
    }
    if (!f) {
        lua_pushnil(L);
        return 1;
    }
    return pushFieldInfo(L, S, t, f);
}

// pb.typefmt(name) -> format letter of a field type name or a wire type
// name; pb.typefmt(letter) -> field type name; "message" for the name of a
// loaded message type; '!' for anything else.
int luaTypefmt(lua_State* L) {
    size_t n;
    const char* name = luaL_checklstring(L, 1, &n);
    const std::string_view s(name, n);
    if (n == 1) {
        // A single character that is no format letter falls through, so a message type with a
        // one-letter name is still found below.
        if (const char* type = formatTypeName(name[0])) {
            lua_pushstring(L, type);
            return 1;
        }
    }
    // Field type names come before wire type names, and both before loaded types, so a loaded type
    // with such a name does not change the answer. Zero means no field type has this name.
    if (const uint8_t t = fieldTypeByName(s)) {
        const char letter = fieldTypeFormat(t);
        lua_pushlstring(L, &letter, 1);
        return 1;
    }
    static const struct {
        const char* name;
        const char* letter;
    } wires[] = {{"varint", "v"}, {"64bit", "q"}, {"32bit", "d"}, {"gstart", "!"}, {"gend", "!"}};
    for (const auto& w : wires) {
        if (s == w.name) {
            lua_pushstring(L, w.letter);
            return 1;
        }
    }
    // The state is fetched only when the fixed names did not match, since pushState may have to
    // create one.
    const PbType* named = pushState(L)->find(s);
    if (named && named->kind != TypeKind::Enum) lua_pushliteral(L, "message");
    else lua_pushliteral(L, "!");
    return 1;
}

// pb.enum(type, name) -> number; pb.enum(type, number) -> name
int luaEnum(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    luaL_checkany(L, 2);
    PbState* S = pushState(L);
    const PbType* e = S->find(name);
    if (e && e->kind == TypeKind::Enum) {
        if (lua_type(L, 2) == LUA_TNUMBER) {
            int ok = 0;
            // Integral floats count as numbers here, so 2.0 finds value 2. With 2.5 the conversion
            // fails and the result is nil.
            const lua_Integer v = lua_tointegerx(L, 2, &ok);
            if (ok && v >= INT32_MIN && v <= INT32_MAX) {
                if (const PbEnumValue* ev = e->valueByNumber(static_cast<int32_t>(v))) {
                    lua_pushlstring(L, ev->name.data(), ev->name.size());
                    return 1;
                }
            }
        } else if (lua_type(L, 2) == LUA_TSTRING) {
            // A numeric string is treated as a name: "2" does not find the value with number 2.
            size_t n;
            const char* s = lua_tolstring(L, 2, &n);
            if (const PbEnumValue* ev = e->valueByName(std::string_view(s, n))) {
                lua_pushinteger(L, ev->number);
                return 1;
            }
        }
    }
    lua_pushnil(L);
    return 1;
}

// Works with fixed slots: 1 name, 2 function or nil, 3 state, 4 reference table, 5 previous hook,
// which is the result.
int setHook(lua_State* L, bool encode) {
    const char* name = luaL_checkstring(L, 1);
    // Taken before settop pads the stack; afterwards a call that only asks for the hook would look
    // like one that passes nil to remove it.
    const bool set = lua_gettop(L) >= 2;
    if (set && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    PbState* S = pushState(L);
    PbType* t = S->find(name);
    if (!t) return luaL_error(L, "%s: type '%s' does not exist", encode ? "pb.encode_hook" : "pb.hook", name);
    pushRefs(L, 3);
    const int refs = 4;
    int* slot = encode ? &t->encodeHook : &t->decodeHook;
    // The previous hook goes onto the stack before its slot is released or overwritten, so it
    // stays alive to be returned.
    if (*slot != LUA_NOREF) lua_rawgeti(L, refs, *slot);
    else lua_pushnil(L);
    if (!set) return 1;
    if (lua_isnil(L, 2)) {
        luaL_unref(L, refs, *slot);
        *slot = LUA_NOREF;
    } else {
        lua_pushvalue(L, 2);
        if (*slot == LUA_NOREF) *slot = luaL_ref(L, refs);
        else lua_rawseti(L, refs, *slot);
    }
    return 1;
}

// pb.hook(type[, fn]) -> previous function
int luaHook(lua_State* L) { return setHook(L, false); }
// pb.encode_hook(type[, fn]) -> previous function
int luaEncodeHook(lua_State* L) { return setHook(L, true); }

// pb.option(name)
int luaOption(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    // The options belong to the current state, so switching states with pb.state switches them
    // too.
    PbOptions& o = pushState(L)->options;
    struct Entry {
        const char* name;
        void (*apply)(PbOptions&);
    };
    // Lambdas without captures convert to plain function pointers, so the table needs no
    // allocation. Names that write the same member exclude each other and the last call wins:
    // use_default_values after no_default_values leaves DefaultsMode::Copy.
    static const Entry entries[] = {
        {"enum_as_name", [](PbOptions& x) { x.enumAsName = true; }},
        {"enum_as_value", [](PbOptions& x) { x.enumAsName = false; }},
        {"int64_as_number", [](PbOptions& x) { x.int64Mode = Int64Mode::Number; }},
        {"int64_as_string", [](PbOptions& x) { x.int64Mode = Int64Mode::String; }},
        {"int64_as_hexstring", [](PbOptions& x) { x.int64Mode = Int64Mode::HexString; }},
        {"auto_default_values", [](PbOptions& x) { x.defaults = DefaultsMode::Auto; }},
        {"no_default_values", [](PbOptions& x) { x.defaults = DefaultsMode::None; }},
        {"use_default_values", [](PbOptions& x) { x.defaults = DefaultsMode::Copy; }},
        {"use_default_metatable", [](PbOptions& x) { x.defaults = DefaultsMode::Metatable; }},
        {"enable_hooks", [](PbOptions& x) { x.hooks = true; }},
        {"disable_hooks", [](PbOptions& x) { x.hooks = false; }},
        {"enable_enchooks", [](PbOptions& x) { x.encodeHooks = true; }},
        {"disable_enchooks", [](PbOptions& x) { x.encodeHooks = false; }},
        {"encode_default_values", [](PbOptions& x) { x.encodeDefaults = true; }},
        {"no_encode_default_values", [](PbOptions& x) { x.encodeDefaults = false; }},
        {"decode_default_array", [](PbOptions& x) { x.decodeDefaultArray = true; }},
        {"no_decode_default_array", [](PbOptions& x) { x.decodeDefaultArray = false; }},
        {"encode_order", [](PbOptions& x) { x.encodeOrder = true; }},
        {"no_encode_order", [](PbOptions& x) { x.encodeOrder = false; }},
        {"decode_default_message", [](PbOptions& x) { x.decodeDefaultMessage = true; }},
        {"no_decode_default_message", [](PbOptions& x) { x.decodeDefaultMessage = false; }},
    };
    for (const Entry& e : entries) {
        if (std::strcmp(e.name, name) == 0) {
            e.apply(o);
            return 0;
        }
    }
    return luaL_error(L, "pb.option: unknown option '%s'", name);
}

// pb.state() -> current; pb.state(state or nil) -> previous
int luaState(lua_State* L) {
    // The argument count separates pb.state(), which creates a state if there is none, from
    // pb.state(nil), which drops the current one so that the next use starts with an empty
    // database.
    if (lua_gettop(L) == 0) {
        pushState(L);
        return 1;
    }
    if (!lua_isnil(L, 1)) luaL_checkudata(L, 1, kStateMeta);
    // Fetched without creating a state, so the previous value is nil when none was made. The stack
    // also keeps the old state alive after its registry entry is replaced.
    pushCurrentStateOrNil(L);
    setCurrentState(L, 1);
    return 1;
}

// pb.tohex(data) -> "0A 01 ..."
int luaTohex(lua_State* L) {
    const DataView d = checkData(L, 1);
    if (d.n == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    luaL_Buffer b;
    // Reserves three characters a byte, two digits and a separator; formatHex returns how many it
    // used.
    char* out = luaL_buffinitsize(L, &b, d.n * 3);
    luaL_pushresultsize(&b, formatHex(out, d.p, d.n));
    return 1;
}

// pb.fromhex(hex) -> bytes: the inverse of pb.tohex (white space between digits is ignored)
int luaFromhex(lua_State* L) {
    size_t n;
    const char* s = luaL_checklstring(L, 1, &n);
    luaL_Buffer b;
    // Two digits make one byte, so n / 2 + 1 is enough whatever white space there is: "0A 01" has
    // 5 characters, reserves 3 bytes and fills 2.
    char* out = luaL_buffinitsize(L, &b, n / 2 + 1);
    size_t len = 0;
    // Holds the first digit of a pair until the second arrives; -1 means none is waiting.
    int high = -1;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // White space may separate pairs but not split one: "0 A" fails at position 2.
            if (high >= 0)
                return luaL_error(L, "pb.fromhex: odd number of hex digits before position %d",
                                  static_cast<int>(i + 1));
            continue;
        }
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0)
            return luaL_error(L, "pb.fromhex: invalid hex digit '%c' at position %d", c, static_cast<int>(i + 1));
        if (high < 0) {
            high = d;
        } else {
            // For "0A", high is 0 and d is 10, which gives byte 10; "1F" gives 1 * 16 + 15 = 31.
            out[len++] = static_cast<char>(high * 16 + d);
            high = -1;
        }
    }
    if (high >= 0) return luaL_error(L, "pb.fromhex: odd number of hex digits");
    luaL_pushresultsize(&b, len);
    return 1;
}

// Must stay an array with the null entry last: luaL_newlib takes the table size from the array's
// type, and registration stops at that entry.
const luaL_Reg kFunctions[] = {
    {"load", luaLoad},
    {"loadfile", luaLoadfile},
    {"fromhex", luaFromhex},
    {"clear", luaClear},
    {"encode", luaEncode},
    {"decode", luaDecode},
    {"pack", luaPack},
    {"unpack", luaUnpack},
    {"types", luaTypes},
    {"type", luaType},
    {"fields", luaFields},
    {"field", luaField},
    {"typefmt", luaTypefmt},
    {"enum", luaEnum},
    {"defaults", luaDefaults},
    {"hook", luaHook},
    {"encode_hook", luaEncodeHook},
    {"option", luaOption},
    {"state", luaState},
    {"tohex", luaTohex},
    {nullptr, nullptr},
};

} // namespace

} // namespace engine::pb

// Builds a new table at each call; it is require that keeps one and gives the same table to later
// callers.
extern "C" int luaopen_pb(lua_State* L) {
    luaL_newlib(L, engine::pb::kFunctions);
    return 1;
}
