/*
 * Opens the memory manager to Lua scripts, which can ask for a free and switch the overlay on.
 */
#include "script/MemoryManager.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::MemoryManager;
VESK_LUA_BINDINGS(bindMemoryManager) {
    // The FreeMemory wrapper drops the bool, so a script is not told whether its free ran or was
    // put off.
    lua.bindClass<MemoryManager>("Client.Library.MemoryManager")
        .base<engine::Component>()
        .staticProperty("Instance", [] { return MemoryManager::Instance(); })
        .staticFunction("FreeMemory",
                        [](bool force, bool releaseBundles) { MemoryManager::FreeMemory(force, releaseBundles); })
        .staticFunction("FreeResources", &MemoryManager::FreeResources)
        .staticFunction("FreeHeapMemory", &MemoryManager::FreeHeapMemory)
        .field("m_showGUI", &MemoryManager::m_showGUI);
}
} // namespace
