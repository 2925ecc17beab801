#include "engine/core/Utf16.h"

#include <stdexcept>

namespace engine {

namespace {
// Decodes one code point at s[i]; advances i. Returns U+FFFD on bad input.
char32_t decodeOne(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) -> int {
        if (i + k >= s.size()) return -1;
        auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need = 0;
    char32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        need = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= need; ++k) {
        int c = cont(k);
        if (c < 0) {
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | static_cast<char32_t>(c);
    }
    i += need + 1;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp = decodeOne(s, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD; // lone surrogate
        }
        appendUtf8(out, u);
    }
    return out;
}

std::size_t utf16Length(std::string_view s) {
    std::size_t n = 0, i = 0;
    while (i < s.size()) n += decodeOne(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

std::string utf16Substring(std::string_view s, std::size_t start, std::size_t length) {
    auto u = toUtf16(s);
    if (start > u.size()) throw std::out_of_range("startIndex is past the end of the text");
    if (length == std::string::npos) length = u.size() - start;
    if (length > u.size() - start) throw std::out_of_range("startIndex + length is past the end of the text");
    return toUtf8(std::u16string_view(u).substr(start, length));
}

long utf16IndexOf(std::string_view s, std::string_view value, std::size_t start) {
    auto u = toUtf16(s);
    if (start > u.size()) throw std::out_of_range("startIndex is past the end of the text");
    auto pos = u.find(toUtf16(value), start);
    return pos == std::u16string::npos ? -1 : static_cast<long>(pos);
}

long utf16LastIndexOf(std::string_view s, std::string_view value) {
    auto u = toUtf16(s);
    auto pos = u.rfind(toUtf16(value));
    return pos == std::u16string::npos ? -1 : static_cast<long>(pos);
}

} // namespace engine
