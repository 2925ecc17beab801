#include "script/LuaBridge.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindLuaBridge) {
    using Client::Library::LuaBridge;
    lua.bindClass<LuaBridge>("Client.Library.LuaBridge")
        .staticProperty("Instance", [] { return LuaBridge::Instance(); })
        .constant("__LUA_BRIDGE", std::string(LuaBridge::LUA_BRIDGE))
        .constant("__FILE_BRIDGE", std::string(LuaBridge::FILE_BRIDGE))
        .staticFunction("CallLua", [](std::string_view name) { return LuaBridge::CallLua(name); })
        .staticFunction("CallLua", [](std::string_view name, std::optional<std::string_view> args) {
            return LuaBridge::CallLua(name, args);
        })
        .method("Init", &LuaBridge::Init)
        .method("DeInit", &LuaBridge::DeInit)
        .method("Initialize", &LuaBridge::Initialize)
        .method("ModuleUpdate", &LuaBridge::ModuleUpdate)
        .method("ModuleLateUpdate", &LuaBridge::ModuleLateUpdate)
        .method("ModuleFixedUpdate", &LuaBridge::ModuleFixedUpdate)
        .method("OnShutdown", &LuaBridge::OnShutdown)
        .method("OnRestart", &LuaBridge::OnRestart)
        .property("Priority", &LuaBridge::Priority)
        .property("ShutDownPriority", &LuaBridge::ShutDownPriority)
        .property("RestartPriority", &LuaBridge::RestartPriority)
        .property("EnableUpdate", &LuaBridge::EnableUpdate)
        .property("EnableRestart", &LuaBridge::EnableRestart);
}
} // namespace
