#include "platform/PlatformLinks.h"

namespace Client::Library {

PlatformLinks::LuaResults PlatformLinks::CallLua(const std::string& _actionName, const std::optional<std::string>& _args) {
    if (!CallLuaLink) return {std::string()};
    return CallLuaLink(_actionName, _args);
}

void PlatformLinks::LuaGC() {
    if (LuaGCLink) LuaGCLink();
}

void PlatformLinks::Reset() {
    ResVersion = nullptr;
    AppVersion = nullptr;
    HasBackUpdate = nullptr;
    BackUpdateTotalSize = nullptr;
    CurBackUpdateSize = nullptr;
    CurBackDownloadValue = nullptr;
    IsBackDownloading = nullptr;
    SendGmPay = nullptr;
    CallLuaLink = nullptr;
    LuaGCLink = nullptr;
}

} // namespace Client::Library
