#pragma once
// Text is UTF-8; these helpers count and cut it in UTF-16 code units, the way
// the game's stored data and scripts count characters. Invalid UTF-8 bytes
// read as U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Length in UTF-16 code units.
std::size_t utf16Length(std::string_view utf8);
// Substring by UTF-16 offsets; throws std::out_of_range when start or
// start + length lies past the end. length npos means "to the end".
std::string utf16Substring(std::string_view utf8, std::size_t start, std::size_t length = std::string::npos);
// UTF-16 index of value at or after start, or -1 (an empty value is found at start).
long utf16IndexOf(std::string_view utf8, std::string_view value, std::size_t start = 0);
// UTF-16 index of the last occurrence of value, or -1.
long utf16LastIndexOf(std::string_view utf8, std::string_view value);

} // namespace engine
