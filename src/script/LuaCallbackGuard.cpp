/*
 * Writes a Lua error to the error log, prefixed with the caller's label.
 */
#include "script/LuaCallbackGuard.h"

#include "core/LogUtils.h"

namespace Client::Library {

void LuaCallbackGuard::LogLuaError(const std::string& where, const engine::lua::LuaError& error) {
    VESKUtility::LogUtils::LogError(where + ": " + error.what());
}

} // namespace Client::Library
