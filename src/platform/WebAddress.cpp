#include "platform/WebAddress.h"

#include <cctype>

namespace Client::Library {

bool WebAddress::IsWebUrl(const std::string& url) {
    auto lower = [](std::string s) {
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string head = lower(url.substr(0, 8));
    std::size_t hostAt = head.rfind("http://", 0) == 0 ? 7 : head.rfind("https://", 0) == 0 ? 8 : 0;
    if (hostAt == 0 || url.size() <= hostAt) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false; // spaces, controls
    char first = url[hostAt];
    return first != '/' && first != '?' && first != '#';
}

} // namespace Client::Library
