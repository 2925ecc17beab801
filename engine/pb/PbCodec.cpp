// Default values: the default-value tables of message types, "*array" and
// "*map", and the default of one field; plus the helpers that the encoder
// and the decoder share.
#include "engine/pb/PbCodec.h"

#include <cstdarg>
#include <climits>
#include <cstring>

namespace engine::pb {

// Builds and caches the Lua tables that the encoder and decoder share: default values per message
// type and field names as Lua strings. Each cache is a reference number kept in the schema objects
// and resolved in the table at stack index `refs`; flags or generation numbers tell when its
// content must be rebuilt. luaDefaults lets scripts read, replace or clear the default tables, and
// pushFieldDefault supplies the single values from which generated ones are made.
[[noreturn]] void raise(lua_State* L, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    lua_pushvfstring(L, fmt, args);
    va_end(args);
    lua_error(L);
    __builtin_unreachable();
}


// Enums are found by the same lookup, so they are refused by kind. luaL_error does not return, so
// the result is non-null.
PbType* checkMessageType(lua_State* L, PbState* S, int idx, const char* fn) {
    size_t len;
    const char* name = luaL_checklstring(L, idx, &len);
    PbType* t = S->find(name, len);
    if (!t || t->kind == TypeKind::Enum) luaL_error(L, "%s: type '%s' does not exist", fn, name);
    return t;
}


// Pushes the default-value table of a message type (generating it when
// missing or made under other options).
void pushDefaultsTable(lua_State* L, PbType* t, int refs, const PbOptions& opt) {
    // A table set by the user is kept whatever the options; a generated one holds just for the
    // option flags it was made under.
    if (t->defaults != LUA_NOREF && (t->defaultsFromUser || t->defaultsFlags == opt.valueFlags())) {
        lua_rawgeti(L, refs, t->defaults);
        return;
    }
    lua_createtable(L, 0, static_cast<int>(t->defaultable.size()) + 1);
    for (int32_t k : t->defaultable) {
        const PbField* f = &t->fields[k];
        pushFieldDefault(L, f, opt);
        // A nil default leaves the key absent.
        lua_setfield(L, -2, f->name.c_str());
    }
    lua_pushvalue(L, -1);
    // Being its own __index, the table can be set directly as the metatable of a decoded message.
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -1);
    // The copy pushed above is consumed here and the other stays as the result. An existing
    // reference number is reused, so t->defaults keeps its value on a rebuild.
    if (t->defaults == LUA_NOREF) t->defaults = luaL_ref(L, refs);
    else lua_rawseti(L, refs, t->defaults);
    t->defaultsFlags = opt.valueFlags();
    t->defaultsFromUser = false;
    t->defaultsCleared = false;
}


void pushFieldNames(lua_State* L, PbType* t, int refs) {
    if (t->nameStrings != LUA_NOREF && !t->nameStringsStale) [[likely]] {
        lua_rawgeti(L, refs, t->nameStrings);
        return;
    }
    const auto n = static_cast<int>(t->fields.size());
    lua_createtable(L, n, 0);
    for (int k = 0; k < n; ++k) {
        lua_pushlstring(L, t->fields[k].name.data(), t->fields[k].name.size());
        lua_rawseti(L, -2, k + 1);
    }
    lua_pushvalue(L, -1);
    if (t->nameStrings == LUA_NOREF) t->nameStrings = luaL_ref(L, refs);
    else lua_rawseti(L, refs, t->nameStrings);
    // Cleared once the new array is stored, so an error on the way leaves the old one marked
    // stale.
    t->nameStringsStale = false;
}

void pushAllFieldNames(lua_State* L, PbState* S, int refs) {
    if (S->fieldNames != LUA_NOREF && S->fieldNamesGen == S->generation) [[likely]] {
        lua_rawgeti(L, refs, S->fieldNames);
        return;
    }
    // Counted first to size the array in one go and to make sure the total fits the int that
    // lua_createtable takes.
    size_t total = 0;
    for (const PbType* t : S->order())
        if (t->kind != TypeKind::Enum) total += t->fields.size();
    if (total > static_cast<size_t>(INT_MAX - 1)) luaL_error(L, "pb: too many fields");
    lua_createtable(L, static_cast<int>(total), 0);
    lua_Integer n = 0;
    for (PbType* t : S->order()) {
        if (t->kind == TypeKind::Enum) continue;
        // Number of names stored before this type's. If the first type has 3 fields, they fill
        // slots 1 to 3; the next type gets keyBase 3 and its field 0 sits in slot 4.
        t->keyBase = static_cast<int32_t>(n);
        t->keyGen = S->generation;
        for (const PbField& f : t->fields) {
            lua_pushlstring(L, f.name.data(), f.name.size());
            lua_rawseti(L, -2, ++n);
        }
    }
    lua_pushvalue(L, -1);
    if (S->fieldNames == LUA_NOREF) S->fieldNames = luaL_ref(L, refs);
    else lua_rawseti(L, refs, S->fieldNames);
    // Stamped last: if building raises an error, the next call builds the array again.
    S->fieldNamesGen = S->generation;
}

// pb.defaults(type[, table or nil])
int luaDefaults(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    // Taken before lua_settop pads the stack, since an explicit nil means clear and an absent
    // argument means ask.
    const bool set = lua_gettop(L) >= 2;
    if (set && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    PbState* S = pushState(L);
    pushRefs(L, 3);
    const int refs = 4;
    // Points at whichever reference is concerned, so that storing and clearing below are shared by
    // types, "*array" and "*map".
    int* slot = nullptr;
    PbType* t = nullptr;
    if (std::strcmp(name, "*array") == 0 || std::strcmp(name, "*arr") == 0) slot = &S->arrayMeta;
    else if (std::strcmp(name, "*map") == 0) slot = &S->mapMeta;
    else {
        t = checkMessageType(L, S, 1, "pb.defaults");
        slot = &t->defaults;
    }
    // Setting gives back what was stored: nil after a clear, and for "*array"
    // and "*map" nil when nothing was stored yet. Asking makes the table in
    // effect ("*array" and "*map" start as empty tables).
    if (set && (t ? t->defaultsCleared : *slot == LUA_NOREF)) {
        lua_pushnil(L);
    } else if (t) {
        // When setting for the first time this generates a table just to return it as the previous
        // value.
        pushDefaultsTable(L, t, refs, S->options);
    } else {
        if (*slot == LUA_NOREF) {
            lua_newtable(L);
            *slot = luaL_ref(L, refs);
        }
        lua_rawgeti(L, refs, *slot);
    }
    if (!set) return 1;
    if (lua_isnil(L, 2)) {
        // luaL_unref ignores negative references such as LUA_NOREF, so clearing twice does no
        // harm.
        luaL_unref(L, refs, *slot);
        *slot = LUA_NOREF;
        if (t) {
            t->defaultsFromUser = false;
            // Makes the next set or clear return nil; asking in between generates a table and
            // resets the flag.
            t->defaultsCleared = true;
        }
    } else {
        // Storing pops this copy, which leaves the previous value on top as the result.
        lua_pushvalue(L, 2);
        if (*slot == LUA_NOREF) *slot = luaL_ref(L, refs);
        else lua_rawseti(L, refs, *slot);
        if (t) {
            t->defaultsFromUser = true;
            t->defaultsCleared = false;
        }
    }
    return 1;
}

// Pushes exactly one value in every case, as callers store the top of the stack right after.
void pushFieldDefault(lua_State* L, const PbField* f, const PbOptions& opt) {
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
    // hasDefault is not consulted: defString is pushed as it stands.
    case kTypeBytes: lua_pushlstring(L, f->defString.data(), f->defString.size()); break;
    case kTypeEnum: {
        const PbType* e = f->type;
        int32_t number = 0;
        const std::string* name = nullptr;
        if (d) {
            number = static_cast<int32_t>(f->def.i);
            name = &f->defString;
        } else if (f->proto3) {
            // proto3: 0, named when the enum has a value 0.
            const PbEnumValue* zero = e && e->defined ? e->valueByNumber(0) : nullptr;
            name = zero ? &zero->name : nullptr;
        } else if (e && e->defined && !e->values.empty()) {
            // Without an explicit default, proto2 takes the first value listed: an enum starting
            // with A = 1 gives 1, or "A" under enumAsName.
            number = e->values[0].number;
            name = &e->values[0].name;
        }
        // With no name known, the number is pushed even under enumAsName.
        if (opt.enumAsName && name) lua_pushlstring(L, name->data(), name->size());
        else lua_pushinteger(L, number);
        break;
    }
    // Messages and groups have no default value here.
    default: lua_pushnil(L); break;
    }
}

} // namespace engine::pb
