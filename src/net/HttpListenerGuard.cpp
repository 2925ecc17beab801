#include "net/HttpListenerGuard.h"

#include "core/LogUtils.h"

#include "engine/lua/Lua.h"

namespace Client::Library::detail {

void LogListenerError(const std::string& where, const std::exception& error) {
    if (const auto* lua = dynamic_cast<const engine::lua::LuaError*>(&error)) {
        std::string text = where + ": " + lua->message();
        if (!lua->traceback().empty()) text += "\n" + lua->traceback();
        VESKUtility::LogUtils::LogError(text);
        return;
    }
    VESKUtility::LogUtils::LogError(where + ": " + error.what());
}

} // namespace Client::Library::detail
