#pragma once
// Development builds only: the SDK substitute of development runs (see DesktopSDK.h).
#include <string>
#include <vector>

namespace Client::Library {

class DevSDKHelper {
public:
    DevSDKHelper() = delete;
    static std::string Call(const std::string& _actionName, const std::vector<std::string>& _args);
    // Puts this substitute behind the SDK bridge's native calls.
    static void InstallAsBackend();
};

} // namespace Client::Library
