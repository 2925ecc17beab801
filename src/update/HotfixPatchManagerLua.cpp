#include "update/HotfixPatchManager.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindHotfixPatchManager) {
    using Client::Library::HotfixPatchManager;
    using H = HotfixPatchManager;
    lua.bindClass<H>("Client.Library.HotfixPatchManager")
        .staticProperty("Instance", [] { return H::Instance(); })
        .method("Patch", &H::Patch)
        .method("CleanPatches", &H::CleanPatches)
        .method("Initialize", &H::Initialize)
        .method("ModuleUpdate", &H::ModuleUpdate)
        .method("ModuleLateUpdate", &H::ModuleLateUpdate)
        .method("ModuleFixedUpdate", &H::ModuleFixedUpdate)
        .method("OnShutdown", &H::OnShutdown)
        .method("OnRestart", &H::OnRestart)
        .property("Priority", &H::Priority)
        .property("ShutDownPriority", &H::ShutDownPriority)
        .property("RestartPriority", &H::RestartPriority)
        .property("EnableUpdate", &H::EnableUpdate)
        .property("EnableRestart", &H::EnableRestart);
}
} // namespace
