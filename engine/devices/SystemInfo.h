#pragma once
// Facts of the device the headless host plays: name, kind, model, operating
// system, unique identifier, system language, network reachability and GPU
// texture formats. Each fact is a setting with a plain default; tests and
// the host's command line set them. Texture-format queries are recorded.
// Main thread only.
#include <string>
#include <vector>

namespace engine::devices {

enum class DeviceType { Unknown, Handheld, Console, Desktop };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
enum class TextureFormat {
    RGBA32,
    RGB24,
    ETC_RGB4,
    ETC2_RGBA8,
    ASTC_4x4,
    ASTC_5x5,
    ASTC_6x6,
    ASTC_8x8,
    ASTC_10x10,
    ASTC_12x12,
};

class SystemInfo {
public:
    static const std::string& deviceName();
    static void setDeviceName(std::string name);
    static DeviceType deviceType();
    static void setDeviceType(DeviceType type);
    // "Unknown", "Handheld", "Console", "Desktop".
    static std::string deviceTypeName(DeviceType type);
    static const std::string& deviceModel();
    static void setDeviceModel(std::string model);
    static const std::string& operatingSystem();
    static void setOperatingSystem(std::string os);
    // May be empty: some devices give none.
    static const std::string& deviceUniqueIdentifier();
    static void setDeviceUniqueIdentifier(std::string id);
    // Name of the system language ("English", "ChineseSimplified", ...).
    static const std::string& systemLanguage();
    static void setSystemLanguage(std::string language);

    static NetworkReachability internetReachability();
    static void setInternetReachability(NetworkReachability reachability);

    static bool supportsTextureFormat(TextureFormat format);
    static void setTextureFormatSupported(TextureFormat format, bool supported);
    static const std::vector<TextureFormat>& textureFormatQueries();

    static void reset();
};

} // namespace engine::devices
