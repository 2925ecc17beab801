// The "pb.conv" module: Lua numbers to and from their wire representations.
#include "engine/pb/PbLua.h"
#include "engine/pb/PbModules.h"

namespace engine::pb {

namespace {

uint64_t arg(lua_State* L) { return checkInt64(L, 1, "pb.conv"); }

// A 64-bit result, following the int64 option of the current pb state.
int push64(lua_State* L, uint64_t v, bool isUnsigned)
{
    pushCurrentStateOrNil(L);
    const PbState* S = lua_type(L, -1) == LUA_TUSERDATA ? stateAt(L, -1) : nullptr;
    lua_pop(L, 1);
    pushInt64(L, v, isUnsigned, S ? S->options.int64Mode : Int64Mode::Number);
    return 1;
}

int int32Conv(lua_State* L)
{
    lua_pushinteger(L, static_cast<int32_t>(static_cast<uint32_t>(arg(L))));
    return 1;
}

int uint32Conv(lua_State* L)
{
    lua_pushinteger(L, static_cast<uint32_t>(arg(L)));
    return 1;
}

int encodeSint32(lua_State* L)
{
    lua_pushinteger(L, zigzag32(static_cast<int32_t>(static_cast<uint32_t>(arg(L)))));
    return 1;
}

int decodeSint32(lua_State* L)
{
    lua_pushinteger(L, unzigzag32(static_cast<uint32_t>(arg(L))));
    return 1;
}

int encodeSint64(lua_State* L) { return push64(L, zigzag64(static_cast<int64_t>(arg(L))), true); }

int decodeSint64(lua_State* L) { return push64(L, static_cast<uint64_t>(unzigzag64(arg(L))), false); }

int encodeFloat(lua_State* L)
{
    lua_pushinteger(L, floatBits(static_cast<float>(luaL_checknumber(L, 1))));
    return 1;
}

int decodeFloat(lua_State* L)
{
    lua_pushnumber(L, bitsFloat(static_cast<uint32_t>(arg(L))));
    return 1;
}

int encodeDouble(lua_State* L) { return push64(L, doubleBits(luaL_checknumber(L, 1)), true); }

int decodeDouble(lua_State* L)
{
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

extern "C" int luaopen_pb_conv(lua_State* L)
{
    luaL_newlib(L, engine::pb::kFunctions);
    return 1;
}
