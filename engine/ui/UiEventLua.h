#pragma once
// Binds a UiEvent of the given argument types for scripts: AddListener (a
// function; returns the listener's id), RemoveListener (by function or by
// id, one listener at a time), RemoveAllListeners, Invoke, listenerCount.
#include "engine/lua/Lua.h"
#include "engine/ui/UiEvent.h"

#include <memory>

namespace engine::ui {

template <typename... A>
void bindUiEvent(engine::lua::State& lua, const char* name) {
    using E = UiEvent<A...>;
    using engine::lua::LuaFunction;
    lua.bindClass<E>(name)
        .method("AddListener",
                [](E& e, LuaFunction f) {
                    auto tag = std::make_shared<LuaFunction>(f);
                    return e.addListener([f](A... args) { f.call<void>(args...); }, tag);
                })
        .method("RemoveListener",
                [](E& e, LuaFunction f) {
                    return e.removeListenerIf([&](const std::shared_ptr<void>& tag) {
                        return *std::static_pointer_cast<LuaFunction>(tag) == f;
                    });
                })
        .method("RemoveListener", [](E& e, int id) { return e.removeListener(id); })
        .method("RemoveAllListeners", &E::removeAllListeners)
        .method("Invoke", [](E& e, A... args) { e.invoke(args...); })
        .property("listenerCount", &E::listenerCount);
}

} // namespace engine::ui
