// Offered to Lua: every property.
#include "platform/NativeDataWrapper.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::NativeDataWrapper;
VESK_LUA_BINDINGS(bindNativeDataWrapper) {
    using W = NativeDataWrapper;
    lua.bindClass<NativeDataWrapper>("Client.Library.NativeDataWrapper")
        .staticProperty("GoogleADs", &W::GoogleADs, &W::SetGoogleADs)
        .staticProperty("SubChannel", &W::SubChannel, &W::SetSubChannel)
        .staticProperty("ZoneTag", &W::ZoneTag, &W::SetZoneTag)
        .staticProperty("Channel", &W::Channel, &W::SetChannel)
        .staticProperty("PlatChannelId", &W::PlatChannelId, &W::SetPlatChannelId)
        .staticProperty("PlathInstallId", &W::PlathInstallId, &W::SetPlathInstallId)
        .staticProperty("SDKDeviceId", &W::SDKDeviceId, &W::SetSDKDeviceId)
        .staticProperty("IMEI", &W::IMEI, &W::SetIMEI)
        .staticProperty("AndroidId", &W::AndroidId, &W::SetAndroidId)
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
