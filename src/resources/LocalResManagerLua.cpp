#include "resources/LocalResManager.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::LocalResManager;
VESK_LUA_BINDINGS(bindLocalResManager) {
    lua.bindClass<LocalResManager>("Client.Library.LocalResManager")
        .staticProperty("Instance", [] { return LocalResManager::Instance(); })
        .constant("__LOCALRES_CFG", std::string(LocalResManager::LOCALRES_CFG))
        .method("Init", &LocalResManager::Init)
        .method("TryGetLangStr", &LocalResManager::TryGetLangStr);
}
} // namespace
