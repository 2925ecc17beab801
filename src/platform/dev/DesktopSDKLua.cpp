#include "platform/dev/DevSDKHelper.h"
#include "platform/dev/WindowsSDKHelper.h"

#include "engine/lua/Lua.h"

#include <optional>

namespace {
using Client::Library::DevSDKHelper;
using Client::Library::WindowsSDKHelper;
using Args = std::optional<std::vector<std::string>>;
VESK_LUA_BINDINGS(bindDesktopSDKHelpers) {
    lua.bindClass<DevSDKHelper>("Client.Library.DevSDKHelper")
        .staticFunction("Call", [](std::optional<std::string> name, Args args) {
            return name ? DevSDKHelper::Call(*name, args.value_or(std::vector<std::string>{})) : std::string();
        });
    lua.bindClass<WindowsSDKHelper>("Client.Library.WindowsSDKHelper")
        .staticFunction("Call", [](std::optional<std::string> name, Args args) {
            return name ? WindowsSDKHelper::Call(*name, args.value_or(std::vector<std::string>{})) : std::string();
        });
}
} // namespace
