#pragma once
// Shared Lua-side pieces of the pb modules: the userdata layouts of states,
// buffers and slices, argument helpers and the codec entry points.
//
// Functions here may raise Lua errors; none of them keeps an object with a
// destructor in a frame that a Lua error can leave.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "engine/pb/PbState.h"
#include "engine/pb/Wire.h"

namespace engine::pb {

inline constexpr const char* kStateMeta = "pb.State";
inline constexpr const char* kBufferMeta = "pb.Buffer";
inline constexpr const char* kSliceMeta = "pb.Slice";

// The userdata of a type database. The state is deleted by __gc.
struct StateBox {
    PbState* state;
};

// pb.buffer objects (and temporary encode buffers).
struct LuaBuffer {
    ByteBuf buf;
};

// One view of a slice: offsets into the source string, [start, end), next read at pos.
struct SliceView {
    size_t start;
    size_t pos;
    size_t end;
};

// pb.slice objects. The source string is the userdata's user value 1.
struct LuaSlice {
    const char* base;
    size_t size;
    SliceView* views; // views[0 .. depth-1]; inline storage or heap
    int depth;
    int cap;
    bool finalised; // its finaliser ran (a resurrecting finaliser can still reach it)
    SliceView inlineViews[8];
};

inline SliceView& sliceTop(LuaSlice* s) { return s->views[s->depth - 1]; }

// A byte range read from a string, slice or buffer argument.
struct DataView {
    const char* p;
    size_t n;
};

// The current type database of this Lua state (made on first use), pushed
// onto the stack.
PbState* pushState(lua_State* L);
// The state of the StateBox userdata at idx.
inline PbState* stateAt(lua_State* L, int idx) { return static_cast<StateBox*>(lua_touserdata(L, idx))->state; }
// pb.state helpers: set the current state from the value at idx (nil drops
// it); push the current one (nil when none was made yet).
void setCurrentState(lua_State* L, int idx);
void pushCurrentStateOrNil(lua_State* L);
// The state's reference table (user value of the state userdata at idx), pushed.
void pushRefs(lua_State* L, int stateIdx);

// A string, slice (its remaining bytes) or buffer (its content) argument.
// Slices and buffers are replaced on the stack by a string copy, so the bytes
// stay put whatever Lua code (a finaliser, say) runs meanwhile.
DataView checkData(lua_State* L, int idx);
// The 1-based [i, j] range (negative counts from the end, like string.sub)
// of a length, as offsets [from, to).
void subRange(lua_State* L, int iIdx, size_t len, size_t* from, size_t* to);

LuaBuffer* testBuffer(lua_State* L, int idx);
LuaSlice* testSlice(lua_State* L, int idx);
// Pushes a new empty buffer.
LuaBuffer* newBuffer(lua_State* L);
void appendBytes(lua_State* L, ByteBuf* b, const char* p, size_t n);
// Sets up the buffer / slice metatables (idempotent); leaves them on the stack.
void pushBufferMeta(lua_State* L);
void pushSliceMeta(lua_State* L);
// Creates the named metatable once (with __gc, __len, __tostring and the
// methods as __index; the methods table, which is the module, calls `call`
// when called); leaves it on the stack either way.
void pushUserdataMeta(lua_State* L, const char* name, lua_CFunction gc, lua_CFunction len, lua_CFunction tostring,
                      const luaL_Reg* methods, lua_CFunction call);

// Integer arguments: Lua integers, integral floats, numeric strings and the
// "#"-prefixed 64-bit forms. False when the value is none of these.
bool toInt64(lua_State* L, int idx, uint64_t* out);
// As toInt64 but raises an error naming `what`.
uint64_t checkInt64(lua_State* L, int idx, const char* what);

// Pushes a 64-bit value following the int64 option (integer or "#" string).
void pushInt64(lua_State* L, uint64_t v, bool isUnsigned, Int64Mode mode);
// The same for a bit pattern (pb.conv results, enum numbers): under the
// string options it stays an integer only when the unsigned 64-bit pattern
// fits in 32 bits, else it becomes the unsigned "#" text.
inline void pushInt64Bits(lua_State* L, uint64_t v, Int64Mode mode) {
    if (mode == Int64Mode::Number || v <= UINT32_MAX) lua_pushinteger(L, static_cast<lua_Integer>(v));
    else pushInt64(L, v, true, mode);
}

// Reads a whole file (standard input when name is null) into out; false
// with a message in err.
bool readFileBytes(const char* name, ByteBuf* out, char* err, size_t errSize) noexcept;

// Registry key of the path check (setPathCheck).
inline constexpr const char* kPathCheckKey = "engine.pb.pathcheck";

// The path a file function uses for its argument arg (a string): the
// argument itself without a path check, else the check's answer, pushed on
// the stack, where it stays. nullptr with the reason in err when the check
// refuses it.
const char* checkedPath(lua_State* L, int arg, const char* operation, char* err, size_t errSize) noexcept;

// Codec entry points ("pb" functions implemented in PbEncode.cpp, PbDecode.cpp
// and PbCodec.cpp).
int luaEncode(lua_State* L);
int luaDecode(lua_State* L);
int luaPack(lua_State* L);
int luaUnpack(lua_State* L);
int luaDefaults(lua_State* L);
// Pushes the Lua value of a field's default (the declared one, or its type's zero).
void pushFieldDefault(lua_State* L, const PbField* f, const PbOptions& opt);

} // namespace engine::pb
