#pragma once
// The web addresses that the URL services, the web views and the desktop SDK
// stand-ins may open: anything else is refused before it reaches the system.
#include <string>

namespace Client::Library {

class WebAddress {
public:
    WebAddress() = delete;
    // True for an "http://" or "https://" address (scheme in any case) with a
    // host and no spaces or control characters.
    static bool IsWebUrl(const std::string& url);
};

} // namespace Client::Library
