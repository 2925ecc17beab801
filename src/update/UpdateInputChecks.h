#pragma once
// Checks on what reaches the hot update from outside (the update server's
// answers, the journal read back from disk): archive names, the paths of
// installed files, addresses, digests.
#include <string>
#include <vector>

namespace Client::Library::DownLoader {

class UpdateInputChecks {
public:
    // Two MD5 texts name the same digest: 32 hexadecimal digits each, equal
    // without regard to case. An empty or malformed text never matches.
    static bool SameDigest(const std::string& _a, const std::string& _b);
    // An archive's local name: not empty, ".", "..", and without "/", "\",
    // NUL or other control characters.
    static bool IsSafeArchiveName(const std::string& _name);
    // A path below the resource root: relative, no ".." step, no empty step,
    // no ",", line break, NUL or backslash.
    static bool IsSafeFilePath(const std::string& _path);
    // An http or https address whose host is in _allowedHosts (any host when
    // the list is empty; hosts compare without regard to case).
    static bool IsAllowedUrl(const std::string& _url, const std::vector<std::string>& _allowedHosts);
    static bool IsHttpUrl(const std::string& _url) { return IsAllowedUrl(_url, {}); }
    // The host of an http(s) address, lower-cased ("" when there is none).
    static std::string HostOf(const std::string& _url);
};

} // namespace Client::Library::DownLoader
