/*
 * Gives scripts the patch manager's singleton and its main calls; no constructor is bound, and
 * Init is reached through Initialize.
 */
#include "update/HotfixPatchManager.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindHotfixPatchManager) {
    using Client::Library::HotfixPatchManager;
    using H = HotfixPatchManager;
    lua.bindClass<H>("Client.Library.HotfixPatchManager")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return H::Instance(); })
        .method("Patch", &H::Patch)
        .method("CleanPatches", &H::CleanPatches)
        .method("Initialize", &H::Initialize);
}
} // namespace
