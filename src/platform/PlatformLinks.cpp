#include "platform/PlatformLinks.h"

#include "engine/runtime/Application.h"

namespace Client::Library {

namespace {
// "a" and "b" with exactly one "/" between them; b alone when a is empty.
std::string join(const std::string& a, const std::string& b) {
    if (a.empty() || (!b.empty() && b.front() == '/')) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}
} // namespace

std::optional<std::string> PlatformLinks::ResourceText(const std::string& _name) {
    if (!LoadResourceText) return std::nullopt;
    return LoadResourceText(_name);
}

std::string PlatformLinks::GetBundlePath(const std::string& _name) {
    if (BundlePath) return BundlePath(_name);
    return join(join(engine::Application::persistentDataPath(), engine::Application::platform()), _name);
}

std::string PlatformLinks::GetLocalBundlePath(const std::string& _name) {
    if (LocalBundlePath) return LocalBundlePath(_name);
    return join(engine::Application::streamingAssetsPath(), _name);
}

PlatformLinks::LuaResults PlatformLinks::CallLua(const std::string& _actionName, const std::optional<std::string>& _args) {
    if (!CallLuaLink) return {std::string()};
    return CallLuaLink(_actionName, _args);
}

void PlatformLinks::LuaGC() {
    if (LuaGCLink) LuaGCLink();
}

void PlatformLinks::Reset() {
    LoadResourceText = nullptr;
    BundlePath = nullptr;
    LocalBundlePath = nullptr;
    SetObfuscateOption = nullptr;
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
