#pragma once
// C#-style composite formatting in the invariant culture:
//   format("{0} took {1:F2}s, {2:P}", name, 1.234, 0.5)  ->  "x took 1.23s, 50.00 %"
// Items: {index[,alignment][:specifier]}; "{{" and "}}" are literal braces;
// the alignment pads to a width in characters (UTF-16 units).
// Standard numeric formats: a letter and up to two digits of precision:
// B C D E F G N P R X (upper or lower case); any other letter is an error.
// Everything else is a custom format: 0 # . , (group separator and scaling
// by 1000) % ‰ E0 E+0 E-0 e0 e+0 e-0, \ escapes, 'quoted' and "quoted"
// literals, and up to three sections split by ";" (positive; negative; zero).
// Doubles format from 15 significant digits and floats from 7 (more for G
// and E with a large precision, and for R when needed to read back the same
// value), then round half away from zero; a value that rounds to zero loses
// its sign. Negative integers print in their own width with X and B.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FormatArg {
public:
    enum class Kind { Null, Bool, Int, UInt, Double, Float, String };

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool v) : m_kind(Kind::Bool), m_int(v) {}
    FormatArg(char v) : m_kind(Kind::String), m_str(1, v) {}
    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, bool> &&
                                               !std::is_same_v<T, char>,
                                           int> = 0>
    FormatArg(T v) : m_kind(Kind::Int), m_bits(8 * sizeof(T)), m_int(static_cast<std::int64_t>(v)) {}
    template <typename T,
              std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T v) : m_kind(Kind::UInt), m_bits(8 * sizeof(T)), m_uint(static_cast<std::uint64_t>(v)) {}
    template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    FormatArg(double v) : m_kind(Kind::Double), m_double(v) {}
    FormatArg(float v) : m_kind(Kind::Float), m_double(v) {}
    FormatArg(const char* v) : m_kind(v ? Kind::String : Kind::Null), m_str(v ? v : "") {}
    FormatArg(std::string v) : m_kind(Kind::String), m_str(std::move(v)) {}
    FormatArg(std::string_view v) : m_kind(Kind::String), m_str(v) {}
    // Any object with a toString() member.
    template <typename T,
              std::enable_if_t<std::is_same_v<decltype(std::declval<const T&>().toString()), std::string>, int> = 0>
    FormatArg(const T& v) : m_kind(Kind::String), m_str(v.toString()) {}

    Kind kind() const { return m_kind; }
    // The value formatted with one specifier ("" for the default form);
    // throws FormatError for a specifier the value's type does not support.
    std::string toString(std::string_view specifier = {}) const;

private:
    Kind m_kind = Kind::Null;
    unsigned m_bits = 64; // width of an integer type
    std::int64_t m_int = 0;
    std::uint64_t m_uint = 0;
    double m_double = 0;
    std::string m_str;
};

std::string formatList(std::string_view fmt, const std::vector<FormatArg>& args);

template <typename... Args>
std::string format(std::string_view fmt, Args&&... args) {
    return formatList(fmt, std::vector<FormatArg>{FormatArg(std::forward<Args>(args))...});
}

// value.ToString(specifier)
inline std::string toString(const FormatArg& value, std::string_view specifier = {}) {
    return value.toString(specifier);
}

} // namespace engine
