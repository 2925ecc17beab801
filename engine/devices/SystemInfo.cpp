#include "engine/devices/SystemInfo.h"

#include <set>

namespace engine::devices {

namespace {
struct Facts {
    std::string name = "vesk-headless";
    DeviceType type = DeviceType::Handheld;
    std::string model = "Headless Device";
    std::string os = "Android OS 13 / API-33 (headless)";
    std::string uniqueId;
    std::string language = "English";
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::set<TextureFormat> unsupported;
    std::vector<TextureFormat> queries;
};
Facts& facts() {
    static Facts f;
    return f;
}
} // namespace

const std::string& SystemInfo::deviceName() { return facts().name; }
void SystemInfo::setDeviceName(std::string v) { facts().name = std::move(v); }
DeviceType SystemInfo::deviceType() { return facts().type; }
void SystemInfo::setDeviceType(DeviceType v) { facts().type = v; }
std::string SystemInfo::deviceTypeName(DeviceType type) {
    switch (type) {
    case DeviceType::Handheld: return "Handheld";
    case DeviceType::Console: return "Console";
    case DeviceType::Desktop: return "Desktop";
    case DeviceType::Unknown: break;
    }
    return "Unknown";
}
const std::string& SystemInfo::deviceModel() { return facts().model; }
void SystemInfo::setDeviceModel(std::string v) { facts().model = std::move(v); }
const std::string& SystemInfo::operatingSystem() { return facts().os; }
void SystemInfo::setOperatingSystem(std::string v) { facts().os = std::move(v); }
const std::string& SystemInfo::deviceUniqueIdentifier() { return facts().uniqueId; }
void SystemInfo::setDeviceUniqueIdentifier(std::string v) { facts().uniqueId = std::move(v); }
const std::string& SystemInfo::systemLanguage() { return facts().language; }
void SystemInfo::setSystemLanguage(std::string v) { facts().language = std::move(v); }
NetworkReachability SystemInfo::internetReachability() { return facts().reachability; }
void SystemInfo::setInternetReachability(NetworkReachability v) { facts().reachability = v; }

bool SystemInfo::supportsTextureFormat(TextureFormat format) {
    facts().queries.push_back(format);
    return facts().unsupported.count(format) == 0;
}
void SystemInfo::setTextureFormatSupported(TextureFormat format, bool supported) {
    if (supported) facts().unsupported.erase(format);
    else facts().unsupported.insert(format);
}
const std::vector<TextureFormat>& SystemInfo::textureFormatQueries() { return facts().queries; }

void SystemInfo::reset() { facts() = Facts{}; }

} // namespace engine::devices
