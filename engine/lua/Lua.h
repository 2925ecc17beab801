#pragma once
// The Lua 5.4 binding layer: include this one header.
//
//   engine::lua::State lua;                          // one state, main thread only
//   lua.bindClass<Foo>("Client.Library.Foo")         // classes (see Class.h)
//       .method("Run", &Foo::Run)
//       .property("Name", &Foo::Name, &Foo::SetName);
//   auto results = lua.run(bytes, "Main", env);      // chunks, LuaError on failure
//   LuaFunction f = lua.global<LuaFunction>("Update");
//   std::function<void(int)> cb = f.as<std::function<void(int)>>();
#include "engine/lua/Bindings.h"
#include "engine/lua/State.h"
