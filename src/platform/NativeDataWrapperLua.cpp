// Offered to Lua: every property. A cached property set to nil is cleared
// like one set to the empty text: the next read asks the SDK.
#include "platform/NativeDataWrapper.h"

#include "engine/lua/Lua.h"

#include <optional>
#include <string>

namespace {
using Client::Library::NativeDataWrapper;

template <void (*Set)(const std::string&)>
void setOrClear(const std::optional<std::string>& value) {
    Set(value.value_or(std::string()));
}

VESK_LUA_BINDINGS(bindNativeDataWrapper) {
    using W = NativeDataWrapper;
    lua.bindClass<NativeDataWrapper>("Client.Library.NativeDataWrapper")
        .staticProperty("GoogleADs", &W::GoogleADs, &setOrClear<&W::SetGoogleADs>)
        .staticProperty("SubChannel", &W::SubChannel, &setOrClear<&W::SetSubChannel>)
        .staticProperty("ZoneTag", &W::ZoneTag, &setOrClear<&W::SetZoneTag>)
        .staticProperty("Channel", &W::Channel, &setOrClear<&W::SetChannel>)
        .staticProperty("PlatChannelId", &W::PlatChannelId, &setOrClear<&W::SetPlatChannelId>)
        .staticProperty("PlathInstallId", &W::PlathInstallId, &setOrClear<&W::SetPlathInstallId>)
        .staticProperty("SDKDeviceId", &W::SDKDeviceId, &setOrClear<&W::SetSDKDeviceId>)
        .staticProperty("IMEI", &W::IMEI, &setOrClear<&W::SetIMEI>)
        .staticProperty("AndroidId", &W::AndroidId, &setOrClear<&W::SetAndroidId>)
        .staticProperty("LoginUrl", &W::LoginUrl)
        .staticProperty("PayExtra", &W::PayExtra)
        .staticProperty("ExtraSdkParams", &W::ExtraSdkParams)
        .staticProperty("ResVersion", &W::ResVersion)
        .staticProperty("AppInstallVersion", &W::AppInstallVersion)
        .staticProperty("AppDataVersion", &W::AppDataVersion)
        .staticProperty("IsEnableUpdate", &W::IsEnableUpdate, &W::SetIsEnableUpdate)
        .staticProperty("IsWiFi", &W::IsWiFi)
        .staticProperty("HasBackUpdate", &W::HasBackUpdate)
        .staticProperty("BackUpdateTotalSize", &W::BackUpdateTotalSize)
        .staticProperty("CurBackUpdateSize", &W::CurBackUpdateSize)
        .staticProperty("CurBackDownloadValue", &W::CurBackDownloadValue)
        .staticProperty("IsBackDownloading", &W::IsBackDownloading)
        .staticProperty("DeviceName", &W::DeviceName)
        .staticProperty("DeviceType", &W::DeviceType)
        .staticProperty("Device", &W::Device)
        .staticProperty("OS", &W::OS)
        .staticProperty("Platform", &W::Platform)
        .staticProperty("IDFA", &W::IDFA)
        .staticProperty("UDID", &W::UDID)
        .staticProperty("GUID", &W::GUID)
        .staticProperty("ObfuscateOption", &W::ObfuscateOption, &W::SetObfuscateOption)
        .staticFunction("InfoGetFreeDiskSpace", &W::InfoGetFreeDiskSpace);
}
} // namespace
