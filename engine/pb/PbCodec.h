#pragma once
// Pieces shared by the encoder (PbEncode.cpp), the decoder (PbDecode.cpp) and
// the default-value tables (PbCodec.cpp). Internal to engine/pb.
#include "engine/pb/PbLua.h"

namespace engine::pb {

// Raises a Lua error with a formatted message (lua_pushfstring formats).
[[noreturn]] void raise(lua_State* L, const char* fmt, ...);

// The message type named by the string argument at idx; raises "<fn>: type
// '<name>' does not exist" when there is none.
PbType* checkMessageType(lua_State* L, PbState* S, int idx, const char* fn);

// The default-value mode in effect for a message type (auto: proto3 copies).
inline DefaultsMode effectiveDefaults(const PbOptions& opt, bool proto3) {
    if (opt.defaults == DefaultsMode::Auto) return proto3 ? DefaultsMode::Copy : DefaultsMode::None;
    return opt.defaults;
}
inline DefaultsMode effectiveDefaults(const PbOptions& opt, const PbType* t) {
    return effectiveDefaults(opt, t->proto3);
}

// Pushes the default-value table of a message type (generating it when
// missing or made under other options).
void pushDefaultsTable(lua_State* L, PbType* t, int refs, const PbOptions& opt);

// Pushes the array of a message type's field names as Lua strings (index k
// + 1 for fields[k]), made again after the type's fields change. Lua strings
// as keys spare every table access the lookup of a C string.
void pushFieldNames(lua_State* L, PbType* t, int refs);

// Pushes the array of the field names of every loaded message type as Lua
// strings (fields[k] of type t at t->keyBase + k + 1, t->keyGen set to
// S->fieldNamesGen), made again after the types' fields change.
void pushAllFieldNames(lua_State* L, PbState* S, int refs);

} // namespace engine::pb
