#include "script/LuaBridge.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindLuaBridge) {
    using Client::Library::LuaBridge;
    lua.bindClass<LuaBridge>("Client.Library.LuaBridge")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return LuaBridge::Instance(); })
        .constant("__LUA_BRIDGE", std::string(LuaBridge::LUA_BRIDGE))
        .constant("__FILE_BRIDGE", std::string(LuaBridge::FILE_BRIDGE))
        .staticFunction("CallLua", [](std::string_view name) { return LuaBridge::CallLua(name); })
        .staticFunction("CallLua", [](std::string_view name,
                                      std::optional<std::string_view> args) { return LuaBridge::CallLua(name, args); })
        .method("Init", &LuaBridge::Init)
        .method("DeInit", &LuaBridge::DeInit)
        .method("Initialize", &LuaBridge::Initialize);
}
} // namespace
