// The members every framework module answers, bound once. A module's class
// names IGameModule as its base, so Lua reaches these members through the
// module's own overrides.
#include "core/IGameModule.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::Base::IGameModule;
VESK_LUA_BINDINGS(bindIGameModule) {
    lua.bindClass<IGameModule>("Client.Library.Base.IGameModule")
        .property("Priority", &IGameModule::Priority)
        .property("ShutDownPriority", &IGameModule::ShutDownPriority)
        .property("RestartPriority", &IGameModule::RestartPriority)
        .property("EnableUpdate", &IGameModule::EnableUpdate)
        .property("EnableRestart", &IGameModule::EnableRestart)
        .method("ModuleUpdate", &IGameModule::ModuleUpdate)
        .method("ModuleLateUpdate", &IGameModule::ModuleLateUpdate)
        .method("ModuleFixedUpdate", &IGameModule::ModuleFixedUpdate)
        .method("OnShutdown", &IGameModule::OnShutdown)
        .method("OnRestart", &IGameModule::OnRestart);
}
} // namespace
