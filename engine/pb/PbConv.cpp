// The "pb.conv" module: Lua numbers to and from their wire representations.
#include "engine/pb/PbLua.h"
#include "engine/pb/PbModules.h"

namespace engine::pb {

namespace {

// The integer argument. Numeric strings may carry any number of leading
// signs ("---1" is -1), each '-' negating what follows.
uint64_t arg(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        size_t n;
        const char* s = lua_tolstring(L, 1, &n);
        size_t i = 0;
        while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v'))
            ++i;
        const size_t signsFrom = i;
        bool negative = false;
        while (i < n && (s[i] == '-' || s[i] == '+')) negative ^= s[i++] == '-';
        if (i - signsFrom > 1) {
            uint64_t v;
            lua_pushlstring(L, s + i, n - i);
            const bool ok = i < n && s[i] != '-' && s[i] != '+' && toInt64(L, -1, &v);
            lua_pop(L, 1);
            if (!ok) luaL_error(L, "pb.conv: integer expected for argument #1, got string");
            return negative ? ~v + 1 : v;
        }
    }
    return checkInt64(L, 1, "pb.conv");
}

// A result, following the int64 option of the current pb state: under the
// string options a value whose 64-bit pattern does not fit in 32 unsigned
// bits (a negative one included) becomes its "#" text.
int pushResult(lua_State* L, uint64_t v) {
    pushCurrentStateOrNil(L);
    const PbState* S = lua_type(L, -1) == LUA_TUSERDATA ? stateAt(L, -1) : nullptr;
    lua_pop(L, 1);
    pushInt64Bits(L, v, S ? S->options.int64Mode : Int64Mode::Number);
    return 1;
}

// A 32-bit signed result, sign-extended to its 64-bit pattern.
int pushInt32(lua_State* L, int32_t v) { return pushResult(L, static_cast<uint64_t>(static_cast<int64_t>(v))); }

int int32Conv(lua_State* L) { return pushInt32(L, static_cast<int32_t>(static_cast<uint32_t>(arg(L)))); }

int uint32Conv(lua_State* L) { return pushResult(L, static_cast<uint32_t>(arg(L))); }

int encodeSint32(lua_State* L) { return pushResult(L, zigzag32(static_cast<int32_t>(static_cast<uint32_t>(arg(L))))); }

int decodeSint32(lua_State* L) { return pushInt32(L, unzigzag32(static_cast<uint32_t>(arg(L)))); }

int encodeSint64(lua_State* L) { return pushResult(L, zigzag64(static_cast<int64_t>(arg(L)))); }

int decodeSint64(lua_State* L) { return pushResult(L, static_cast<uint64_t>(unzigzag64(arg(L)))); }

int encodeFloat(lua_State* L) { return pushResult(L, floatBits(static_cast<float>(luaL_checknumber(L, 1)))); }

int decodeFloat(lua_State* L) {
    lua_pushnumber(L, bitsFloat(static_cast<uint32_t>(arg(L))));
    return 1;
}

int encodeDouble(lua_State* L) { return pushResult(L, doubleBits(luaL_checknumber(L, 1))); }

int decodeDouble(lua_State* L) {
    lua_pushnumber(L, bitsDouble(arg(L)));
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"encode_int32", int32Conv},
    {"decode_int32", int32Conv},
    {"encode_uint32", uint32Conv},
    {"decode_uint32", uint32Conv},
    {"encode_sint32", encodeSint32},
    {"decode_sint32", decodeSint32},
    {"encode_sint64", encodeSint64},
    {"decode_sint64", decodeSint64},
    {"encode_float", encodeFloat},
    {"decode_float", decodeFloat},
    {"encode_double", encodeDouble},
    {"decode_double", decodeDouble},
    {nullptr, nullptr},
};

} // namespace

} // namespace engine::pb

extern "C" int luaopen_pb_conv(lua_State* L) {
    luaL_newlib(L, engine::pb::kFunctions);
    return 1;
}
