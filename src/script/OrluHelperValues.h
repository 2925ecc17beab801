#pragma once
// Value members of OrluHelper: colour texts "#RRGGBBAA", the display length
// of a text, abbreviations of large counts, small text operations, random
// integers and flooring. Texts are UTF-8; lengths and offsets count UTF-16
// units.
#include "engine/render/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

class OrluHelperValues {
public:
    // Each value rounded to the nearest integer, halves to even, without
    // scaling. NaN gives 0; values beyond the 32-bit range give its ends.
    static std::string ColorToHex(float _r, float _g, float _b, float _a);
    // Two or more upper-case hex digits each; a negative value gives its
    // eight-digit two's complement.
    static std::string ColorToHex(std::int32_t _r, std::int32_t _g, std::int32_t _b, std::int32_t _a);
    // Each channel times 255, rounded as the float form.
    static std::string ColorToHex(const engine::Color& _color);
    // "#" and 3, 4, 6 or 8 hex digits of either case (one digit stands for
    // two; alpha FF when absent), or a colour name (HtmlColorNames); each
    // channel / 255. Anything else, an absent text included, gives (0, 0, 0, 0).
    static engine::Color HexToColor(const std::optional<std::string>& _hex);
    // The names HexToColor accepts (lower case; matched in any case).
    static const std::vector<std::pair<std::string, std::uint32_t>>& HtmlColorNames();

    // UTF-16 units, plus one for every unit above 0x7F.
    static std::int32_t GetStringLen(const std::string& str);
    // Nothing below 0; "∞" for the largest value; else digits, "k", "m" or "b".
    static std::optional<std::string> GetValueAbbreviation(std::int64_t value);
    // The pieces between occurrences of separator, empty pieces dropped. An
    // empty separator splits nothing.
    static std::vector<std::string> SplitString(const std::string& str, const std::string& separator);
    // Every backslash-n pair becomes a line feed.
    static std::string ReplaceString(const std::string& str);
    // Every space becomes a no-break space (U+00A0).
    static std::string SpaceChange(const std::string& str);
    // length UTF-16 units from index; outside the text throws std::out_of_range.
    static std::string SubString(const std::string& str, std::int32_t index, std::int32_t length);
    // NaN gives 0; values beyond the 32-bit range give its ends.
    static std::int32_t FloorToInt(float v);
    // min..max, both included, from the engine's random source (min when
    // max is not above it); any span of 32-bit values, the full one included.
    static std::int32_t GetRandomInt(std::int32_t min, std::int32_t max);
};

} // namespace Client::Library
