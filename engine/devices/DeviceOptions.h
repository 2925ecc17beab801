#pragma once
// Command-line options of the host that set the device it plays:
//   --device-name TEXT  --device-model TEXT  --device-type handheld|desktop|console|unknown
//   --device-os TEXT    --device-id TEXT     --device-language NAME
//   --network none|carrier|lan               --screen WIDTHxHEIGHT
//   --orientation portrait|landscape         --no-texture-format NAME (ASTC_4x4, ...)
#include <string>

namespace engine::devices {

class DeviceOptions {
public:
    // True when option names a device option (it then takes a value).
    static bool isOption(const std::string& option);
    // Applies one option; false with a reason in *error on a bad value.
    static bool apply(const std::string& option, const std::string& value, std::string* error = nullptr);
    static const char* usage();
};

} // namespace engine::devices
