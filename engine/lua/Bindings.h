#pragma once
// Binding functions registered once per program and applied to each new
// state (State::applyBindings), so every subsystem offers its classes to Lua
// from its own .cpp file:
//
//   VESK_LUA_BINDINGS(bindChatManager) {
//       lua.bindClass<ChatManager>("Client.Library.ChatManager")
//           .method("Connect", &ChatManager::Connect);
//   }
//
// Functions run in the order of their names; registration order between
// classes does not matter. The macro goes into the class's own FooLua.cpp
// beside Foo.cpp: programs link the engine and framework archives whole, so
// the file needs no reference from anywhere else.
#include <string>
#include <vector>

namespace engine::lua {

class State;
using BindingFn = void (*)(State&);

void registerBindings(const char* name, BindingFn fn);

// Names of the binding functions registered in this program, sorted.
std::vector<std::string> registeredBindingNames();

namespace detail {
struct BindingRegistrar {
    BindingRegistrar(const char* name, BindingFn fn) { registerBindings(name, fn); }
};
void applyBindings(State& state);
} // namespace detail

} // namespace engine::lua

#define VESK_LUA_BINDINGS(fn)                                                               \
    static void fn(::engine::lua::State&);                                                  \
    static const ::engine::lua::detail::BindingRegistrar fn##_vesk_lua_registrar{#fn, &fn}; \
    static void fn([[maybe_unused]] ::engine::lua::State& lua)
