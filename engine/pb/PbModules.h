#pragma once
// The protobuf modules for Lua: "pb" (schemas, encode, decode), "pb.io",
// "pb.conv", "pb.buffer" and "pb.slice".
#include <lua.hpp>

extern "C" {
int luaopen_pb(lua_State* L);
int luaopen_pb_io(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_slice(lua_State* L);
}

namespace engine::pb {

// Registers the five modules in package.preload of L, so that
// `require "pb"` (and the others) finds them without a file. Safe to call
// before or after the package library is opened; throws std::runtime_error
// if Lua runs out of memory.
void preloadModules(lua_State* L);

} // namespace engine::pb
