#pragma once
// Dotted version numbers "major.minor[.build[.revision]]": two to four
// decimal components, each 0 to 2147483647. Compared part by part; a
// component that is not written counts as lower than any written one
// (1.2 < 1.2.0). Printed with the components written.
#include <array>
#include <optional>
#include <string>

namespace Client::Library::DownLoader {

class VersionNumber {
public:
    VersionNumber() = default;
    // Nothing for text that is not such a number (spaces around are allowed).
    static std::optional<VersionNumber> Parse(const std::string& _text);
    std::string ToString() const;
    int Compare(const VersionNumber& _other) const;
    friend bool operator<(const VersionNumber& a, const VersionNumber& b) { return a.Compare(b) < 0; }
    friend bool operator>(const VersionNumber& a, const VersionNumber& b) { return a.Compare(b) > 0; }
    friend bool operator==(const VersionNumber& a, const VersionNumber& b) { return a.Compare(b) == 0; }

private:
    std::array<int, 4> m_parts{1, 0, 0, -1}; // 1.0.0
    int m_count = 3;
};

} // namespace Client::Library::DownLoader
