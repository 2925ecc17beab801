// Offered to Lua: the class and its connect results.
#include "net/VertxBehaviour.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::VertxBehaviour;
// Of the class's own methods, IsConnected is the one bound here. Connect, the sends and the
// subscriptions are left out, so through this binding a script can read the state of the link but
// not drive it.
VESK_LUA_BINDINGS(bindVertxBehaviour) {
    lua.bindClass<VertxBehaviour>("Client.Library.VertxBehaviour")
        .base<engine::Component>()
        .enumeration<VertxBehaviour::ConnectResult>("ConnectResult",
                                                    {{"Connected", VertxBehaviour::ConnectResult::Connected},
                                                     {"NetworkError", VertxBehaviour::ConnectResult::NetworkError},
                                                     {"Ok", VertxBehaviour::ConnectResult::Ok}})
        .method("IsConnected", &VertxBehaviour::IsConnected);
}
} // namespace
