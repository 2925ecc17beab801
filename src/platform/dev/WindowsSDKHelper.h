#pragma once
// Development builds only: the SDK substitute of the Windows build (see DesktopSDK.h).
#include <string>
#include <vector>

namespace Client::Library {

class WindowsSDKHelper {
public:
    WindowsSDKHelper() = delete;
    static std::string Call(const std::string& _actionName, const std::vector<std::string>& _args);
    // Puts this substitute behind the SDK bridge's native calls.
    static void InstallAsBackend();
};

} // namespace Client::Library
