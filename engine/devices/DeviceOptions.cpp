#include "engine/devices/DeviceOptions.h"

#include "engine/devices/SystemInfo.h"
#include "engine/runtime/Application.h"

#include <cstdlib>
#include <map>

namespace engine::devices {

namespace {
const std::map<std::string, TextureFormat>& formatNames() {
    static const std::map<std::string, TextureFormat> m = {
        {"RGBA32", TextureFormat::RGBA32},         {"RGB24", TextureFormat::RGB24},
        {"ETC_RGB4", TextureFormat::ETC_RGB4},     {"ETC2_RGBA8", TextureFormat::ETC2_RGBA8},
        {"ASTC_4x4", TextureFormat::ASTC_4x4},     {"ASTC_5x5", TextureFormat::ASTC_5x5},
        {"ASTC_6x6", TextureFormat::ASTC_6x6},     {"ASTC_8x8", TextureFormat::ASTC_8x8},
        {"ASTC_10x10", TextureFormat::ASTC_10x10}, {"ASTC_12x12", TextureFormat::ASTC_12x12},
    };
    return m;
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool positive(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::atoi(s.c_str());
    return out > 0;
}
} // namespace

bool DeviceOptions::isOption(const std::string& o) {
    return o == "--device-name" || o == "--device-model" || o == "--device-type" || o == "--device-os" ||
           o == "--device-id" || o == "--device-language" || o == "--network" || o == "--screen" ||
           o == "--orientation" || o == "--no-texture-format";
}

bool DeviceOptions::apply(const std::string& o, const std::string& v, std::string* error) {
    if (o == "--device-name") SystemInfo::setDeviceName(v);
    else if (o == "--device-model") SystemInfo::setDeviceModel(v);
    else if (o == "--device-os") SystemInfo::setOperatingSystem(v);
    else if (o == "--device-id") SystemInfo::setDeviceUniqueIdentifier(v);
    else if (o == "--device-language") {
        if (v.empty()) return fail(error, "--device-language wants a language name");
        SystemInfo::setSystemLanguage(v);
    } else if (o == "--device-type") {
        if (v == "handheld") SystemInfo::setDeviceType(DeviceType::Handheld);
        else if (v == "desktop") SystemInfo::setDeviceType(DeviceType::Desktop);
        else if (v == "console") SystemInfo::setDeviceType(DeviceType::Console);
        else if (v == "unknown") SystemInfo::setDeviceType(DeviceType::Unknown);
        else return fail(error, "--device-type wants handheld, desktop, console or unknown, got '" + v + "'");
    } else if (o == "--network") {
        if (v == "none") SystemInfo::setInternetReachability(NetworkReachability::NotReachable);
        else if (v == "carrier")
            SystemInfo::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
        else if (v == "lan") SystemInfo::setInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        else return fail(error, "--network wants none, carrier or lan, got '" + v + "'");
    } else if (o == "--screen") {
        auto x = v.find('x');
        int w = 0, h = 0;
        if (x == std::string::npos || !positive(v.substr(0, x), w) || !positive(v.substr(x + 1), h))
            return fail(error, "--screen wants WIDTHxHEIGHT, got '" + v + "'");
        Screen::setDisplayResolution(w, h);
    } else if (o == "--orientation") {
        if (v == "portrait") Screen::setOrientation(ScreenOrientation::Portrait);
        else if (v == "landscape") Screen::setOrientation(ScreenOrientation::LandscapeLeft);
        else return fail(error, "--orientation wants portrait or landscape, got '" + v + "'");
    } else if (o == "--no-texture-format") {
        auto it = formatNames().find(v);
        if (it == formatNames().end()) return fail(error, "--no-texture-format: unknown format '" + v + "'");
        SystemInfo::setTextureFormatSupported(it->second, false);
    } else {
        return fail(error, "unknown device option " + o);
    }
    return true;
}

const char* DeviceOptions::usage() {
    return "device: [--device-name TEXT] [--device-model TEXT] [--device-type handheld|desktop|console|unknown]\n"
           "        [--device-os TEXT] [--device-id TEXT] [--device-language NAME] [--network none|carrier|lan]\n"
           "        [--screen WIDTHxHEIGHT] [--orientation portrait|landscape] [--no-texture-format NAME]";
}

} // namespace engine::devices
