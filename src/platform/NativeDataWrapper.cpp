#include "platform/NativeDataWrapper.h"

#include "platform/Md5Digest.h"
#include "platform/ILuaEntryCaller.h"
#include "platform/IUpdateStatus.h"
#include "platform/SDKActions.h"
#include "platform/SDKHelper.h"

#include "engine/core/Format.h"
#include "engine/devices/SystemInfo.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Time.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <random>
#include <stdexcept>

namespace Client::Library {

namespace {
struct Kept {
    std::string zoneTag, channel, imei, androidId, subChannel, googleADs, platChannelId, platInstallId, sdkDeviceId;
    bool isEnableUpdate = false;
};
Kept& kept() {
    static Kept k;
    return k;
}

// A kept value, asked from the SDK while it is empty.
std::string cached(std::string& field, const char* key) {
    if (field.empty()) field = SDKHelper::GetProperty(key, {}).value_or("");
    return field;
}

// Rounds to the nearest integer, halves to even (64 bits: no overflow).
std::int64_t roundHalfEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

std::string hex(std::int64_t v) { return engine::format("{0:X}", v); }
} // namespace

std::optional<std::string> NativeDataWrapper::GetNativeData(const std::string& _key,
                                                            const std::vector<std::string>& _args) {
    return SDKHelper::GetProperty(_key, _args);
}

std::string NativeDataWrapper::GoogleADs() { return cached(kept().googleADs, "googleInit"); }
void NativeDataWrapper::SetGoogleADs(const std::string& v) { kept().googleADs = v; }
std::string NativeDataWrapper::SubChannel() { return cached(kept().subChannel, "subChannel"); }
void NativeDataWrapper::SetSubChannel(const std::string& v) { kept().subChannel = v; }
std::string NativeDataWrapper::ZoneTag() { return cached(kept().zoneTag, "zoneTag"); }
void NativeDataWrapper::SetZoneTag(const std::string& v) { kept().zoneTag = v; }
std::string NativeDataWrapper::Channel() { return cached(kept().channel, "channel"); }
void NativeDataWrapper::SetChannel(const std::string& v) { kept().channel = v; }
std::string NativeDataWrapper::PlatChannelId() { return cached(kept().platChannelId, "platChanelId"); }
void NativeDataWrapper::SetPlatChannelId(const std::string& v) { kept().platChannelId = v; }
std::string NativeDataWrapper::PlathInstallId() { return cached(kept().platInstallId, "platInstallId"); }
void NativeDataWrapper::SetPlathInstallId(const std::string& v) { kept().platInstallId = v; }
std::string NativeDataWrapper::SDKDeviceId() { return cached(kept().sdkDeviceId, "sdkDeviceId"); }
void NativeDataWrapper::SetSDKDeviceId(const std::string& v) { kept().sdkDeviceId = v; }
std::string NativeDataWrapper::IMEI() { return cached(kept().imei, "IMEI"); }
void NativeDataWrapper::SetIMEI(const std::string& v) { kept().imei = v; }
std::string NativeDataWrapper::AndroidId() { return cached(kept().androidId, "androidId"); }
void NativeDataWrapper::SetAndroidId(const std::string& v) { kept().androidId = v; }

std::string NativeDataWrapper::LoginUrl() { return GetNativeData("loginUrl", {}).value_or(""); }
std::string NativeDataWrapper::PayExtra() { return GetNativeData("payExtra", {}).value_or(""); }
std::string NativeDataWrapper::ExtraSdkParams() { return GetNativeData("extraSdkParams", {}).value_or(""); }

std::string NativeDataWrapper::ResVersion() {
    auto* update = IUpdateStatus::Installed();
    return update ? update->ResVersion() : "";
}
std::string NativeDataWrapper::AppInstallVersion() {
    auto* update = IUpdateStatus::Installed();
    return update ? update->AppVersion() : "";
}
std::string NativeDataWrapper::AppDataVersion() {
    auto results = ILuaEntryCaller::Call("GetAppDataVersion");
    if (results.empty() || !results[0]) throw std::runtime_error("GetAppDataVersion returned no value");
    return *results[0];
}
bool NativeDataWrapper::IsEnableUpdate() { return kept().isEnableUpdate; }
void NativeDataWrapper::SetIsEnableUpdate(bool v) { kept().isEnableUpdate = v; }
bool NativeDataWrapper::IsWiFi() {
    return engine::devices::SystemInfo::internetReachability() ==
           engine::devices::NetworkReachability::ReachableViaLocalAreaNetwork;
}
bool NativeDataWrapper::HasBackUpdate() {
    auto* update = IUpdateStatus::Installed();
    return update && update->HasBackUpdate();
}
std::int64_t NativeDataWrapper::BackUpdateTotalSize() {
    auto* update = IUpdateStatus::Installed();
    return update ? update->BackUpdateTotalSize() : 0;
}
std::int64_t NativeDataWrapper::CurBackUpdateSize() {
    auto* update = IUpdateStatus::Installed();
    return update ? update->CurBackUpdateSize() : 0;
}
float NativeDataWrapper::CurBackDownloadValue() {
    auto* update = IUpdateStatus::Installed();
    return update ? update->CurBackDownloadValue() : 0.0f;
}
bool NativeDataWrapper::IsBackDownloading() {
    auto* update = IUpdateStatus::Installed();
    return update && update->IsBackDownloading();
}

std::string NativeDataWrapper::DeviceName() { return engine::devices::SystemInfo::deviceName(); }
std::string NativeDataWrapper::DeviceType() {
    return engine::devices::SystemInfo::deviceTypeName(engine::devices::SystemInfo::deviceType());
}
std::string NativeDataWrapper::Device() { return engine::devices::SystemInfo::deviceModel(); }
std::string NativeDataWrapper::OS() { return engine::devices::SystemInfo::operatingSystem(); }

std::string NativeDataWrapper::UDID() {
    const std::string& id = engine::devices::SystemInfo::deviceUniqueIdentifier();
    return id.empty() ? GUID() : id;
}

std::string NativeDataWrapper::GUID() {
    std::string guid = engine::Prefs::hasKey("Guid") ? engine::Prefs::getString("Guid", "") : "";
    if (guid.empty()) {
        guid = GetUniqueID();
        engine::Prefs::setString("Guid", guid);
        engine::Prefs::save();
    }
    return guid;
}

std::string detail::UniqueIdText(const std::string& _language, double _unixSeconds, float _runningSeconds,
                                 std::int64_t _random) {
    // Both time terms are 64-bit: the running microseconds leave 32 bits
    // after 36 minutes, the seconds in 2038.
    double seconds = _unixSeconds - 8.0 * 3600.0;
    float micros = _runningSeconds * 1000000.0f;
    return _language + "-" + NativeDataWrapper::Platform() + "-" + hex(roundHalfEven(seconds)) + "-" +
           hex(roundHalfEven(static_cast<double>(micros))) + "-" + hex(_random);
}

std::string NativeDataWrapper::GetUniqueID() {
    std::random_device seed;
    std::mt19937 gen(seed());
    std::uniform_int_distribution<std::int64_t> pick(0, 999999999);
    return VESKUtility::Md5Digest::HexOf(detail::UniqueIdText(engine::devices::SystemInfo::systemLanguage(),
                                                              engine::Time::unixTime(),
                                                              engine::Time::realtimeSinceStartup(), pick(gen)));
}

int NativeDataWrapper::InfoGetFreeDiskSpace() {
    const std::string answer = GetNativeData(SDKActions::__INFO_GET_FREEDISKSPACE, {}).value_or("");
    if (answer.empty()) return FREE_DISK_SPACE_WITHOUT_ANSWER;
    std::size_t b = 0, e = answer.size();
    while (b < e && std::isspace(static_cast<unsigned char>(answer[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(answer[e - 1]))) --e;
    if (b < e && answer[b] == '+' && e - b > 1 && answer[b + 1] != '-') ++b;
    int value = 0;
    auto [end, ec] = std::from_chars(answer.data() + b, answer.data() + e, value);
    if (ec == std::errc::result_out_of_range)
        throw std::runtime_error("InfoGetFreeDiskSpace: the SDK answered \"" + answer + "\", beyond 32 bits");
    if (b == e || ec != std::errc() || end != answer.data() + e)
        throw std::runtime_error("InfoGetFreeDiskSpace: the SDK answered \"" + answer + "\", not a decimal integer");
    return value;
}

namespace {
ObfuscateOptionPtr& obfuscateOption() {
    static ObfuscateOptionPtr option;
    return option;
}
} // namespace

ObfuscateOptionPtr NativeDataWrapper::ObfuscateOption() { return obfuscateOption(); }
void NativeDataWrapper::SetObfuscateOption(ObfuscateOptionPtr value) { obfuscateOption() = std::move(value); }

void NativeDataWrapper::ResetForTests() { kept() = Kept{}; }

} // namespace Client::Library
