#pragma once
// Everything the client knows about the device, the install, the
// publisher's channel and the background download, in one static class.
// Channel values the SDK knows are asked once through the SDK bridge and
// kept (a kept empty value asks again on the next read); the channel
// configuration and the update boot state set some of them directly. SDK
// answers of nothing read as the empty text. Main thread only.
#include "platform/ObfuscateOption.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

class NativeDataWrapper {
public:
    NativeDataWrapper() = delete;

    // Cached SDK properties (SDK keys in the .cpp).
    static std::string GoogleADs();
    static void SetGoogleADs(const std::string& value);
    static std::string SubChannel();
    static void SetSubChannel(const std::string& value);
    static std::string ZoneTag();
    static void SetZoneTag(const std::string& value);
    static std::string Channel();
    static void SetChannel(const std::string& value);
    static std::string PlatChannelId();
    static void SetPlatChannelId(const std::string& value);
    static std::string PlathInstallId();
    static void SetPlathInstallId(const std::string& value);
    static std::string SDKDeviceId();
    static void SetSDKDeviceId(const std::string& value);
    static std::string IMEI();
    static void SetIMEI(const std::string& value);
    static std::string AndroidId();
    static void SetAndroidId(const std::string& value);

    // Asked on every read.
    static std::string LoginUrl();
    static std::string PayExtra();
    static std::string ExtraSdkParams();

    static std::string ResVersion();
    static std::string AppInstallVersion();
    // The first result of the Lua entry "GetAppDataVersion" as text.
    static std::string AppDataVersion();
    static bool IsEnableUpdate();
    static void SetIsEnableUpdate(bool value);
    static bool IsWiFi();
    static bool HasBackUpdate();
    static std::int64_t BackUpdateTotalSize();
    static std::int64_t CurBackUpdateSize();
    static float CurBackDownloadValue();
    static bool IsBackDownloading();

    static std::string DeviceName();
    static std::string DeviceType();
    static std::string Device();
    static std::string OS();
    static std::string Platform() { return "android"; }
    static std::string IDFA() { return ""; }
    // The engine's device identifier, or GUID when the device gives none.
    static std::string UDID();
    // The install's persistent identifier: stored "Guid", made once.
    static std::string GUID();

    // The channel's storage option of bundle files, which the bundle manager
    // reads (null: plain names).
    static ObfuscateOptionPtr ObfuscateOption();
    static void SetObfuscateOption(ObfuscateOptionPtr value);

    // Free disk space as the SDK reports it (MB), read as a decimal 32-bit
    // integer (spaces around it and a sign allowed); 8192 when the SDK gives
    // no answer or the empty text. Other text, or a number beyond 32 bits,
    // throws std::runtime_error.
    static int InfoGetFreeDiskSpace();
    static constexpr int FREE_DISK_SPACE_WITHOUT_ANSWER = 8192;

    // Forgets every kept value (tests).
    static void ResetForTests();

private:
    static std::optional<std::string> GetNativeData(const std::string& _key, const std::vector<std::string>& _args);
    static std::string GetUniqueID();
};

namespace detail {
// The text the persistent identifier is the MD5 of: language, platform,
// seconds since 1970-01-01 08:00 UTC, running microseconds (single
// precision) and the random number, joined by "-", the numbers rounded half
// to even and written in upper-case hexadecimal.
std::string UniqueIdText(const std::string& _language, double _unixSeconds, float _runningSeconds,
                         std::int64_t _random);
} // namespace detail

} // namespace Client::Library
