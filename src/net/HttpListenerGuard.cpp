#include "net/HttpListenerGuard.h"

#include "core/LogUtils.h"
#include "script/LuaCallbackGuard.h"

#include "engine/lua/Lua.h"

namespace Client::Library::detail {

void LogListenerError(const std::string& where, const std::exception& error) {
    if (const auto* lua = dynamic_cast<const engine::lua::LuaError*>(&error)) {
        LuaCallbackGuard::LogLuaError(where, *lua);
        return;
    }
    VESKUtility::LogUtils::LogError(where + ": " + error.what());
}

} // namespace Client::Library::detail
