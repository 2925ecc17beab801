#include "update/UpdateInputChecks.h"

#include <algorithm>
#include <cctype>

namespace Client::Library::DownLoader {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isHexDigest(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

bool hasControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

} // namespace

bool UpdateInputChecks::SameDigest(const std::string& _a, const std::string& _b) {
    return isHexDigest(_a) && isHexDigest(_b) && lower(_a) == lower(_b);
}

bool UpdateInputChecks::IsSafeArchiveName(const std::string& _name) {
    if (_name.empty() || _name == "." || _name == "..") return false;
    if (_name.find_first_of("/\\") != std::string::npos) return false;
    return !hasControl(_name);
}

bool UpdateInputChecks::IsSafeFilePath(const std::string& _path) {
    if (_path.empty() || _path.front() == '/') return false;
    if (_path.find_first_of(",\\") != std::string::npos || hasControl(_path)) return false;
    // A drive name ("C:") is absolute on the platforms that have one.
    if (_path.size() >= 2 && _path[1] == ':') return false;
    std::size_t start = 0;
    while (start <= _path.size()) {
        std::size_t end = _path.find('/', start);
        std::string step = _path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (step.empty() || step == "." || step == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

std::string UpdateInputChecks::HostOf(const std::string& _url) {
    const std::string l = lower(_url);
    std::size_t start;
    if (l.rfind("http://", 0) == 0) start = 7;
    else if (l.rfind("https://", 0) == 0) start = 8;
    else return {};
    std::size_t end = l.find_first_of("/?#", start);
    std::string authority = l.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool UpdateInputChecks::IsAllowedUrl(const std::string& _url, const std::vector<std::string>& _allowedHosts) {
    if (hasControl(_url) || _url.find(' ') != std::string::npos) return false;
    const std::string host = HostOf(_url);
    if (host.empty()) return false;
    if (_allowedHosts.empty()) return true;
    return std::any_of(_allowedHosts.begin(), _allowedHosts.end(),
                       [&](const std::string& h) { return lower(h) == host; });
}

} // namespace Client::Library::DownLoader
