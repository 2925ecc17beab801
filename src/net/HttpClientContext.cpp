#include "net/HttpClientContext.h"

#include "platform/ILuaEntryCaller.h"
#include "platform/NativeDataWrapper.h"
#include "platform/SDKHelper.h"
#include "resources/ConfigUtil.h"

#include "engine/devices/SystemInfo.h"

namespace Client::Library::HttpClientContext {

namespace {
// Element 0 of a Lua bridge entry's answer as text.
std::string FirstText(const std::string& entry, const std::optional<std::string>& arg) {
    auto results = ILuaEntryCaller::Call(entry, arg);
    if (results.empty() || !results[0]) return "";
    return *results[0];
}
} // namespace

// The localisation queries go through the Lua bridge entries themselves.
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

} // namespace Client::Library::HttpClientContext
