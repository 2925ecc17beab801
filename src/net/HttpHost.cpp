#include "net/HttpHost.h"

#if __has_include("platform/NativeDataWrapper.h")
#define VESK_HTTP_HAS_PLATFORM 1
#include "platform/ConfigUtil.h"
#include "platform/NativeDataWrapper.h"
#include "platform/PlatformLinks.h"
#include "platform/SDKHelper.h"

#include "engine/devices/SystemInfo.h"
#else
#define VESK_HTTP_HAS_PLATFORM 0
#endif

namespace Client::Library::HttpHost {

#if VESK_HTTP_HAS_PLATFORM
namespace {
std::string FirstText(const std::string& entry, const std::optional<std::string>& arg) {
    auto results = PlatformLinks::CallLua(entry, arg);
    if (results.empty() || !results[0]) return "";
    return *results[0];
}
} // namespace

std::string Language() { return FirstText("GetLanguage", std::nullopt); }
std::string ServerErrorStr(const std::string& code) { return FirstText("GetServerErrorLocalStr", code); }
std::string ResVersion() { return NativeDataWrapper::ResVersion(); }
std::string AppInstallVersion() { return NativeDataWrapper::AppInstallVersion(); }
std::string AppDataVersion() { return NativeDataWrapper::AppDataVersion(); }
std::string ExtraSdkParams() { return NativeDataWrapper::ExtraSdkParams(); }
std::string UDID() { return NativeDataWrapper::UDID(); }
std::string ZoneTag() { return NativeDataWrapper::ZoneTag(); }
std::string Channel() { return NativeDataWrapper::Channel(); }
std::string Platform() { return NativeDataWrapper::Platform(); }
std::string AndroidId() { return NativeDataWrapper::AndroidId(); }
std::string OS() { return NativeDataWrapper::OS(); }
std::string Device() { return NativeDataWrapper::Device(); }
std::string PlatChannelId() { return NativeDataWrapper::PlatChannelId(); }
std::string PlathInstallId() { return NativeDataWrapper::PlathInstallId(); }
std::string SDKDeviceId() { return NativeDataWrapper::SDKDeviceId(); }
std::string EngineDeviceId() { return engine::devices::SystemInfo::deviceUniqueIdentifier(); }
void UploadEvent(const std::vector<std::string>& args) { SDKHelper::Call("UploadEvent", args); }
std::optional<std::string> ConfigText(const std::string& key) {
    return ConfigUtil::instance()->LoadStrValue(key, std::nullopt);
}
#else
// Until the platform services are in the build.
std::string Language() { return ""; }
std::string ServerErrorStr(const std::string&) { return ""; }
std::string ResVersion() { return ""; }
std::string AppInstallVersion() { return ""; }
std::string AppDataVersion() { return ""; }
std::string ExtraSdkParams() { return ""; }
std::string UDID() { return ""; }
std::string ZoneTag() { return ""; }
std::string Channel() { return ""; }
std::string Platform() { return "android"; }
std::string AndroidId() { return ""; }
std::string OS() { return ""; }
std::string Device() { return ""; }
std::string PlatChannelId() { return ""; }
std::string PlathInstallId() { return ""; }
std::string SDKDeviceId() { return ""; }
std::string EngineDeviceId() { return ""; }
void UploadEvent(const std::vector<std::string>&) {}
std::optional<std::string> ConfigText(const std::string&) { return std::nullopt; }
#endif

} // namespace Client::Library::HttpHost
