/*
 * Parses, prints and orders dotted version numbers. Parse fills four slots and counts those
 * written; ToString prints by that count, while Compare looks at the slots alone.
 */
#include "update/VersionNumber.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace Client::Library::DownLoader {

std::optional<VersionNumber> VersionNumber::Parse(const std::string& _text) {
    std::size_t b = 0, e = _text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(_text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(_text[e - 1]))) --e;
    VersionNumber v;
    // -1 marks an unwritten part and sorts below 0: 1.2 is {1, 2, -1, -1}, so it compares lower
    // than 1.2.0.
    v.m_parts = {-1, -1, -1, -1};
    int count = 0;
    std::size_t pos = b;
    while (true) {
        std::size_t dot = _text.find('.', pos);
        if (dot == std::string::npos || dot > e) dot = e;
        // Refuses a fifth part and empty parts: in "1.2." the last part starts at the end of the
        // text, so dot == pos.
        if (count == 4 || dot == pos) return std::nullopt;
        // from_chars alone would accept a minus sign and stop quietly at the first stray
        // character.
        for (std::size_t i = pos; i < dot; ++i)
            if (!std::isdigit(static_cast<unsigned char>(_text[i]))) return std::nullopt;
        long long n = 0;
        auto [end, ec] = std::from_chars(_text.data() + pos, _text.data() + dot, n);
        // ec catches numbers too long even for long long.
        if (ec != std::errc() || n > std::numeric_limits<int>::max()) return std::nullopt;
        v.m_parts[static_cast<std::size_t>(count++)] = static_cast<int>(n);
        if (dot == e) break;
        pos = dot + 1;
    }
    if (count < 2) return std::nullopt;
    v.m_count = count;
    return v;
}

std::string VersionNumber::ToString() const {
    std::string out;
    for (int i = 0; i < m_count; ++i) {
        if (i) out += ".";
        out += std::to_string(m_parts[static_cast<std::size_t>(i)]);
    }
    return out;
}

int VersionNumber::Compare(const VersionNumber& _other) const {
    for (std::size_t i = 0; i < 4; ++i) {
        if (m_parts[i] != _other.m_parts[i]) return m_parts[i] < _other.m_parts[i] ? -1 : 1;
    }
    return 0;
}

} // namespace Client::Library::DownLoader
