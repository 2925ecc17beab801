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

// Sets where the file functions of the modules (pb.loadfile, pb.io.read,
// pb.io.dump) may reach in the state L. check is called with the path as
// the script gave it and the function's name ("pb.io.read"); it returns the
// path to use, or nil and a message, which refuses the path: the function
// then fails with that message as for a file it cannot open. Without a check
// (the default) every path is used as given. Standard input and output
// (pb.io.read without a name, pb.io.write) are no paths and are not asked.
void setPathCheck(lua_State* L, lua_CFunction check);

} // namespace engine::pb
