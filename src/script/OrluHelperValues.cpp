/*
 * Converts values for scripts: colours to and from hex text, short number texts, string edits,
 * rounding and random integers. The colour writers funnel into the integer ColorToHex, while
 * HexToColor reads through parseHtml and the name table. Float to integer conversion goes through
 * toInt32, which saturates instead of overflowing. Strings are UTF-8, but GetStringLen and
 * SubString work in UTF-16 units.
 */
#include "script/OrluHelperValues.h"

#include "script/OrluHelper.h"

#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "engine/core/Utf16.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Client::Library {

namespace {
// Nearest integer, halves to even, saturated to 32 bits; NaN gives 0.
std::int32_t toInt32(double v) {
    // NaN fails both range tests below, and casting it to an integer is undefined, so it is
    // handled first.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    // The cast itself drops the fraction, so callers round beforehand: roundHalfEven with
    // nearbyint, FloorToInt with floor.
    return static_cast<std::int32_t>(v);
}
// Relies on the default floating-point rounding mode, in which 2.5 gives 2 and 3.5 gives 4.
std::int32_t roundHalfEven(float v) { return toInt32(std::nearbyint(static_cast<double>(v))); }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses "#" forms and names into 0xRRGGBBAA.
std::optional<std::uint32_t> parseHtml(const std::string& s) {
    if (!s.empty() && s[0] == '#') {
        const std::size_t n = s.size() - 1;
        // Accepts RGB, RGBA, RRGGBB and RRGGBBAA; a lone # has n = 0 and is rejected.
        if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
        std::uint32_t digits[8] = {};
        for (std::size_t i = 0; i < n; ++i) {
            int d = hexDigit(s[i + 1]);
            if (d < 0) return std::nullopt;
            digits[i] = static_cast<std::uint32_t>(d);
        }
        // Alpha starts at 0xFF, so the forms without alpha digits come out opaque.
        std::uint32_t ch[4] = {0, 0, 0, 0xFF};
        // A short digit is doubled by multiplying by 17: 8 becomes 136, or 0x88. So #F80 yields
        // 0xFF8800FF.
        if (n <= 4)
            for (std::size_t i = 0; i < n; ++i) ch[i] = digits[i] * 17;
        else
            for (std::size_t i = 0; i < n / 2; ++i) ch[i] = digits[2 * i] * 16 + digits[2 * i + 1];
        return (ch[0] << 24) | (ch[1] << 16) | (ch[2] << 8) | ch[3];
    }
    // Names match in any letter case because the input is lowered, which requires the table's
    // names to be lower case.
    std::string lower;
    for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [name, rgba] : OrluHelperValues::HtmlColorNames())
        if (name == lower) return rgba;
    return std::nullopt;
}
} // namespace

// Components are on the 0..255 scale here, not 0..1.
std::string OrluHelperValues::ColorToHex(float _r, float _g, float _b, float _a) {
    return ColorToHex(roundHalfEven(_r), roundHalfEven(_g), roundHalfEven(_b), roundHalfEven(_a));
}

// Nothing is clamped; components must be within 0..255 for the result to have two digits each.
std::string OrluHelperValues::ColorToHex(std::int32_t _r, std::int32_t _g, std::int32_t _b, std::int32_t _a) {
    return engine::format("#{0:X2}{1:X2}{2:X2}{3:X2}", _r, _g, _b, _a);
}

std::string OrluHelperValues::ColorToHex(const engine::Color& _color) {
    // The float products select the rounding overload: 0.5 becomes 127.5, then 128, written as 80.
    return ColorToHex(_color.r * 255.0f, _color.g * 255.0f, _color.b * 255.0f, _color.a * 255.0f);
}

const std::vector<std::pair<std::string, std::uint32_t>>& OrluHelperValues::HtmlColorNames() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::pair<std::string, std::uint32_t>> names{
        {"red", 0xFF0000FF},       {"cyan", 0x00FFFFFF},   {"blue", 0x0000FFFF},    {"darkblue", 0x0000A0FF},
        {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF}, {"yellow", 0xFFFF00FF},  {"lime", 0x00FF00FF},
        {"fuchsia", 0xFF00FFFF},   {"white", 0xFFFFFFFF},  {"silver", 0xC0C0C0FF},  {"grey", 0x808080FF},
        {"gray", 0x808080FF},      {"black", 0x000000FF},  {"orange", 0xFFA500FF},  {"brown", 0xA52A2AFF},
        {"maroon", 0x800000FF},    {"green", 0x008000FF},  {"olive", 0x808000FF},   {"navy", 0x000080FF},
        {"teal", 0x008080FF},      {"aqua", 0x00FFFFFF},   {"magenta", 0xFF00FFFF},
    };
    return names;
}

// Absent or unreadable text gives transparent black, which a caller cannot tell from a parsed
// #00000000.
engine::Color OrluHelperValues::HexToColor(const std::optional<std::string>& _hex) {
    engine::Color c{0, 0, 0, 0};
    if (!_hex) return c;
    auto rgba = parseHtml(*_hex);
    if (!rgba) return c;
    auto ch = [&](int shift) { return static_cast<float>((*rgba >> shift) & 0xFF) / 255.0f; };
    return {ch(24), ch(16), ch(8), ch(0)};
}

std::int32_t OrluHelperValues::GetStringLen(const std::string& str) {
    std::int64_t n = 0;
    // ASCII counts 1 and any other UTF-16 unit 2, so a character stored as a surrogate pair counts
    // 4.
    for (char16_t u : engine::toUtf16(str)) n += u > 0x7F ? 2 : 1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// Division cuts off the remainder: 19999 gives 19k. Each suffix starts at 10 thousand, 10 million
// and 1 billion, so 9999999 is still 9999k.
std::optional<std::string> OrluHelperValues::GetValueAbbreviation(std::int64_t value) {
    if (value < 0) return std::nullopt;
    if (value < 10000) return std::to_string(value);
    if (value < 10000000) return std::to_string(value / 1000) + "k";
    if (value < 1000000000) return std::to_string(value / 1000000) + "m";
    // Must precede the general case below, which would otherwise print the largest value as a
    // plain number of billions.
    if (value == std::numeric_limits<std::int64_t>::max()) return std::string("\xE2\x88\x9E"); // ∞
    return std::to_string(value / 1000000000) + "b";
}

std::vector<std::string> OrluHelperValues::SplitString(const std::string& str, const std::string& separator) {
    std::vector<std::string> out;
    // An empty separator is found at every position without advancing start, so the loop below
    // would never end.
    if (separator.empty()) {
        if (!str.empty()) out.push_back(str);
        return out;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t at = str.find(separator, start);
        std::string piece = str.substr(start, at == std::string::npos ? std::string::npos : at - start);
        // Empty pieces are dropped, so "a,,b" split at "," gives two entries.
        if (!piece.empty()) out.push_back(std::move(piece));
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    return out;
}

// Turns the two characters backslash and n into one line feed; a backslash before anything else,
// or at the end, is kept.
std::string OrluHelperValues::ReplaceString(const std::string& str) {
    std::string out;
    out.reserve(str.size());
    for (std::size_t i = 0; i < str.size(); ++i) {
        if (str[i] == '\\' && i + 1 < str.size() && str[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += str[i];
        }
    }
    return out;
}

// Replaces each space with U+00A0, the no-break space, so text layout does not wrap there. It
// takes two bytes in UTF-8, so the result grows by one byte per space.
std::string OrluHelperValues::SpaceChange(const std::string& str) {
    if (str.find(' ') == std::string::npos) return str;
    std::string out;
    out.reserve(str.size() + 8);
    for (char c : str) {
        if (c == ' ') out += "\xC2\xA0";
        else out += c;
    }
    return out;
}

std::string OrluHelperValues::SubString(const std::string& str, std::int32_t index, std::int32_t length) {
    // A negative number would become a huge size_t in the casts below.
    if (index < 0 || length < 0)
        throw std::out_of_range("OrluHelper.SubString: index " + std::to_string(index) + " or length " +
                                std::to_string(length) + " is negative");
    return engine::utf16Substring(str, static_cast<std::size_t>(index), static_cast<std::size_t>(length));
}

std::int32_t OrluHelperValues::FloorToInt(float v) { return toInt32(std::floor(static_cast<double>(v))); }

// Both ends can be drawn. An empty or reversed range returns min without using the generator.
std::int32_t OrluHelperValues::GetRandomInt(std::int32_t min, std::int32_t max) {
    if (max <= min) return min;
    // Counted in 64 bits because the full 32-bit range holds 4294967296 values.
    const std::int64_t span = static_cast<std::int64_t>(max) - min + 1;
    // The second test keeps max + 1 from overflowing. For 1 to 6 the span is 6 and the call is
    // rangeInt(1, 7).
    if (span <= std::numeric_limits<std::int32_t>::max() && max < std::numeric_limits<std::int32_t>::max())
        return engine::Random::rangeInt(min, max + 1);
    // A span that does not fit the engine's 32-bit range: the same draw, counted in 64 bits.
    const auto n = min +
                   static_cast<std::int64_t>(static_cast<double>(engine::Random::value()) * static_cast<double>(span));
    // If the random value were exactly 1, n would be max + 1; the clamp brings it back to max.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, min, max));
}

} // namespace Client::Library
