#include "engine/core/Format.h"

#include "engine/core/Utf16.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// A decimal number: value = 0.digits * 10^point (digits without leading or
// trailing zeros; empty digits mean zero).
struct Dec {
    bool neg = false;
    std::string digits;
    int point = 0; // count of digits before the decimal point
};

void trimZeros(Dec& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    d.digits.erase(0, lead);
    d.point -= static_cast<int>(lead);
    if (d.digits.empty()) d.point = 0;
}

Dec fromUnsigned(std::uint64_t v, bool neg) {
    Dec d;
    d.neg = neg;
    d.digits = std::to_string(v);
    d.point = static_cast<int>(d.digits.size());
    trimZeros(d);
    return d;
}

// The value correctly rounded to `significant` digits.
Dec fromDouble(double v, int significant) {
    Dec d;
    d.neg = std::signbit(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(v));
    std::string s(buf);
    auto e = s.find('e');
    int exp = std::atoi(s.c_str() + e + 1);
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') d.digits += s[i];
    d.point = exp + 1;
    trimZeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero; a number that
// rounds to zero loses its sign.
void roundDigits(Dec& d, int keep) {
    if (keep < 0) {
        d.digits.clear();
    } else if (keep < static_cast<int>(d.digits.size())) {
        bool up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                d.point += 1;
            } else {
                d.digits[i]++;
            }
        }
    }
    trimZeros(d);
    if (d.digits.empty()) d.neg = false;
}

// Rounds to `decimals` digits after the point.
void roundDecimals(Dec& d, int decimals) { roundDigits(d, d.point + decimals); }

// Rounds to `n` significant digits.
void roundSignificant(Dec& d, int n) {
    if (!d.digits.empty()) roundDigits(d, n);
}

std::string intPart(const Dec& d) {
    if (d.point <= 0) return "0";
    std::string s = d.digits.substr(0, std::min<std::size_t>(d.point, d.digits.size()));
    s.append(d.point - s.size(), '0');
    return s;
}

std::string fracPart(const Dec& d, int decimals) {
    std::string s;
    for (int i = 0; i < decimals; ++i) {
        int idx = d.point + i;
        s += (idx >= 0 && idx < static_cast<int>(d.digits.size())) ? d.digits[idx] : '0';
    }
    return s;
}

std::string group(const std::string& digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

std::string sign(const Dec& d) { return d.neg && !d.digits.empty() ? "-" : ""; }

// Digits with a decimal point, after rounding; no sign.
std::string fixedDigits(Dec& d, int decimals, bool grouping) {
    roundDecimals(d, decimals);
    std::string ip = intPart(d);
    if (grouping) ip = group(ip);
    if (decimals > 0) ip += "." + fracPart(d, decimals);
    return ip;
}

std::string fixed(Dec d, int decimals, bool grouping) {
    std::string digits = fixedDigits(d, decimals, grouping);
    return sign(d) + digits;
}

std::string exponent(int e, int minDigits, bool plus) {
    std::string digits = std::to_string(std::abs(e));
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    return std::string(e < 0 ? "-" : (plus ? "+" : "")) + digits;
}

std::string scientific(Dec d, int decimals, char e, int minExp) {
    roundSignificant(d, decimals + 1);
    if (d.digits.empty())
        return (decimals > 0 ? "0." + std::string(decimals, '0') : "0") + e + "+" + std::string(minExp, '0');
    int ex = d.point - 1;
    std::string frac;
    for (int i = 1; i <= decimals; ++i) frac += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    std::string out = sign(d) + d.digits.substr(0, 1);
    if (decimals > 0) out += "." + frac;
    return out + e + exponent(ex, minExp, true);
}

std::string general(Dec d, int precision, char e) {
    roundSignificant(d, precision);
    if (d.digits.empty()) return "0";
    int ex = d.point - 1;
    if (ex >= -5 && ex < precision) {
        int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.point);
        return fixed(d, decimals, false);
    }
    std::string out = sign(d) + d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    return out + e + exponent(ex, 2, true);
}

// Low `bits` bits of v (the two's complement of a negative value in its own width).
std::uint64_t inWidth(std::uint64_t v, unsigned bits) { return bits >= 64 ? v : v & ((std::uint64_t(1) << bits) - 1); }

std::string radix(std::uint64_t v, int width, unsigned shift, bool upper) {
    static const char* U = "0123456789ABCDEF";
    static const char* L = "0123456789abcdef";
    const std::uint64_t mask = (std::uint64_t(1) << shift) - 1;
    std::string s;
    do {
        s.insert(s.begin(), (upper ? U : L)[v & mask]);
        v >>= shift;
    } while (v);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    return s;
}

// --- custom formats --------------------------------------------------------

constexpr std::string_view kPerMille = "\xE2\x80\xB0"; // U+2030 in UTF-8

bool isPerMille(std::string_view f, std::size_t i) { return f.compare(i, kPerMille.size(), kPerMille) == 0; }

// Length of the UTF-8 character starting at f[i].
std::size_t charLength(std::string_view f, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(f[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, f.size() - i);
}

// Position after a quoted literal that opens at f[i].
std::size_t skipQuoted(std::string_view f, std::size_t i) {
    char q = f[i++];
    while (i < f.size() && f[i] != q) ++i;
    return i < f.size() ? i + 1 : i;
}

// The sections of a custom format, split at ";" outside quotes and escapes.
std::vector<std::string_view> sectionsOf(std::string_view f) {
    std::vector<std::string_view> out;
    std::size_t start = 0, i = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c == '\'' || c == '"') {
            i = skipQuoted(f, i);
        } else if (c == '\\') {
            i += 1 + (i + 1 < f.size() ? charLength(f, i + 1) : 0);
        } else if (c == ';') {
            out.push_back(f.substr(start, i - start));
            start = ++i;
            if (out.size() == 3) return out; // a fourth section is never used
        } else {
            ++i;
        }
    }
    out.push_back(f.substr(start));
    return out;
}

// The section that formats a value of this kind (0 positive, 1 negative,
// 2 zero): a missing or empty section falls back to the first.
std::size_t pickSection(const std::vector<std::string_view>& sections, std::size_t kind) {
    return kind < sections.size() && !sections[kind].empty() ? kind : 0;
}

// An exponent marker at f[i] ("E0", "e+00", "E-0", ...): the position of its
// first zero, or npos when the "E" is a literal letter.
std::size_t exponentZeros(std::string_view f, std::size_t i) {
    if (i + 1 < f.size() && f[i + 1] == '0') return i + 1;
    if (i + 2 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-') && f[i + 2] == '0') return i + 2;
    return std::string_view::npos;
}

// What the placeholders of one section ask for.
struct Layout {
    int digitCount = 0;      // "0" and "#" placeholders (the exponent's zeros not counted)
    int decimalPos = -1;     // placeholders before the decimal point
    int firstZero = INT_MAX; // index of the first "0" placeholder
    int lastZero = 0;        // count of placeholders up to the last "0"
    bool grouping = false;
    int scale = 0; // powers of ten: % and ‰ up, scaling commas down
    bool scientific = false;
};

Layout layoutOf(std::string_view f) {
    Layout l;
    int commaPos = -1, commas = 0;
    for (std::size_t i = 0; i < f.size();) {
        char c = f[i];
        switch (c) {
        case '#': ++l.digitCount; break;
        case '0':
            if (l.firstZero == INT_MAX) l.firstZero = l.digitCount;
            l.lastZero = ++l.digitCount;
            break;
        case '.':
            if (l.decimalPos < 0) l.decimalPos = l.digitCount;
            break;
        case ',':
            if (l.digitCount > 0 && l.decimalPos < 0) {
                if (commaPos >= 0) {
                    if (commaPos == l.digitCount) {
                        ++commas;
                        break;
                    }
                    l.grouping = true;
                }
                commaPos = l.digitCount;
                commas = 1;
            }
            break;
        case '%': l.scale += 2; break;
        case '\'':
        case '"': i = skipQuoted(f, i); continue;
        case '\\': i += 1 + (i + 1 < f.size() ? charLength(f, i + 1) : 0); continue;
        case 'E':
        case 'e':
            if (auto z = exponentZeros(f, i); z != std::string_view::npos) {
                l.scientific = true;
                i = z;
                while (i < f.size() && f[i] == '0') ++i;
                continue;
            }
            break;
        default:
            if (isPerMille(f, i)) {
                l.scale += 3;
                i += kPerMille.size();
                continue;
            }
            break;
        }
        ++i;
    }
    if (l.decimalPos < 0) l.decimalPos = l.digitCount;
    if (commaPos >= 0) {
        if (commaPos == l.decimalPos) l.scale -= 3 * commas; // commas right before the point divide by 1000 each
        else l.grouping = true;
    }
    return l;
}

std::string custom(Dec d, std::string_view format) {
    const auto sections = sectionsOf(format);
    std::size_t section = pickSection(sections, d.digits.empty() ? 2 : d.neg ? 1 : 0);
    Layout l;
    for (;;) {
        l = layoutOf(sections[section]);
        if (d.digits.empty()) {
            d.neg = false;
            d.point = 0;
            break;
        }
        d.point += l.scale;
        roundDigits(d, l.scientific ? l.digitCount : d.point + l.digitCount - l.decimalPos);
        if (d.digits.empty()) {
            // Rounded to zero: the zero section takes over when there is one.
            std::size_t z = pickSection(sections, 2);
            if (z != section) {
                section = z;
                continue;
            }
        }
        break;
    }
    const std::string_view f = sections[section];
    const int firstDigit = l.firstZero < l.decimalPos ? l.decimalPos - l.firstZero : 0;
    const int lastDigit = l.lastZero > l.decimalPos ? l.decimalPos - l.lastZero : 0;
    int digPos, adjust;
    if (l.scientific) {
        digPos = l.decimalPos;
        adjust = 0;
    } else {
        digPos = std::max(d.point, l.decimalPos);
        adjust = d.point - l.decimalPos;
    }
    std::size_t next = 0; // next digit of d to place
    auto hasDigit = [&] { return next < d.digits.size(); };
    std::string out;
    if (d.neg && section == 0) out += '-';
    auto putDigit = [&](char c) {
        out += c;
        if (l.grouping && digPos > 1 && (digPos - 1) % 3 == 0) out += ',';
    };
    bool decimalWritten = false, exponentPending = l.scientific;
    for (std::size_t i = 0; i < f.size();) {
        char c = f[i];
        // Integer digits beyond the placeholders go before the first of them.
        if (adjust > 0 && (c == '#' || c == '0' || c == '.')) {
            while (adjust > 0) {
                putDigit(hasDigit() ? d.digits[next++] : '0');
                --digPos;
                --adjust;
            }
        }
        switch (c) {
        case '#':
        case '0': {
            char digit = 0;
            if (adjust < 0) {
                ++adjust;
                if (digPos <= firstDigit) digit = '0';
            } else if (hasDigit()) {
                digit = d.digits[next++];
            } else if (digPos > lastDigit) {
                digit = '0';
            }
            if (digit) putDigit(digit);
            --digPos;
            ++i;
            continue;
        }
        case '.':
            if (digPos == 0 && !decimalWritten && (lastDigit < 0 || (l.decimalPos < l.digitCount && hasDigit()))) {
                out += '.';
                decimalWritten = true;
            }
            ++i;
            continue;
        case '%':
            out += '%';
            ++i;
            continue;
        case ',': ++i; continue;
        case '\'':
        case '"': {
            std::size_t end = skipQuoted(f, i);
            std::size_t close = end > i + 1 && end <= f.size() && f[end - 1] == c ? end - 1 : end;
            out.append(f.substr(i + 1, close - i - 1));
            i = end;
            continue;
        }
        case '\\':
            if (i + 1 < f.size()) {
                std::size_t n = charLength(f, i + 1);
                out.append(f.substr(i + 1, n));
                i += 1 + n;
            } else {
                ++i;
            }
            continue;
        case 'E':
        case 'e': {
            std::size_t z = exponentZeros(f, i);
            if (z == std::string_view::npos) break;
            if (exponentPending) {
                bool plus = f[i + 1] == '+';
                std::size_t j = z;
                int minDigits = 0;
                while (j < f.size() && f[j] == '0') ++j, ++minDigits;
                int ex = d.digits.empty() ? 0 : d.point - l.decimalPos;
                out += c;
                out += exponent(ex, std::min(minDigits, 10), plus);
                exponentPending = false;
                i = j;
            } else {
                // A later exponent marker is plain text.
                std::size_t j = z;
                while (j < f.size() && f[j] == '0') ++j;
                out.append(f.substr(i, j - i));
                i = j;
            }
            continue;
        }
        default:
            if (isPerMille(f, i)) {
                out += kPerMille;
                i += kPerMille.size();
                continue;
            }
            break;
        }
        out += c;
        ++i;
    }
    return out;
}

// A standard specifier: one ASCII letter and at most two digits.
bool parseStandard(std::string_view specifier, char& letter, int& precision) {
    if (specifier.empty()) {
        letter = 'G';
        precision = -1;
        return true;
    }
    char c = specifier[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || specifier.size() > 3) return false;
    int v = -1;
    for (char digit : specifier.substr(1)) {
        if (digit < '0' || digit > '9') return false;
        v = (v < 0 ? 0 : v * 10) + (digit - '0');
    }
    letter = c;
    precision = v;
    return true;
}

[[noreturn]] void invalidSpecifier() { throw FormatError("Format specifier was invalid."); }

// The digits of a floating value for "R": the usual precision when it reads
// back as the same value, else the larger one.
Dec roundTripDigits(double v, bool isFloat, int& precision) {
    precision = isFloat ? 7 : 15;
    Dec d = fromDouble(v, precision);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    bool same = isFloat ? std::strtof(buf, nullptr) == static_cast<float>(v) : std::strtod(buf, nullptr) == v;
    if (!same) {
        precision = isFloat ? 9 : 17;
        d = fromDouble(v, precision);
    }
    return d;
}

} // namespace

std::string FormatArg::toString(std::string_view specifier) const {
    switch (m_kind) {
    case Kind::Null: return "";
    case Kind::String: return m_str;
    case Kind::Bool: return m_int ? "True" : "False";
    default: break;
    }
    const bool isInt = m_kind == Kind::Int || m_kind == Kind::UInt;
    const bool isFloat = m_kind == Kind::Float;
    if (!isInt && std::isnan(m_double)) return "NaN";
    if (!isInt && std::isinf(m_double)) return m_double < 0 ? "-Infinity" : "Infinity";

    const int significant = isFloat ? 7 : 15;
    auto integer = [&] {
        return m_kind == Kind::Int
                   ? fromUnsigned(m_int < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(m_int)
                                            : static_cast<std::uint64_t>(m_int),
                                  m_int < 0)
                   : fromUnsigned(m_uint, false);
    };
    // Floating values keep more digits where a large precision asks for them.
    auto decimal = [&](int digits) { return isInt ? integer() : fromDouble(m_double, digits); };
    const std::uint64_t bitsOfValue = m_kind == Kind::Int ? static_cast<std::uint64_t>(m_int) : m_uint;

    char kind = 'G';
    int prec = -1;
    if (!parseStandard(specifier, kind, prec)) return custom(decimal(significant), specifier);

    switch (kind) {
    case 'G':
    case 'g': {
        char e = kind == 'g' ? 'e' : 'E';
        if (isInt) {
            if (prec <= 0) {
                Dec d = integer();
                return sign(d) + intPart(d);
            }
            return general(integer(), prec, e);
        }
        int p = prec <= 0 ? significant : prec;
        bool more = isFloat ? p > 7 : p > 15;
        return general(decimal(more ? (isFloat ? 9 : 17) : significant), p, e);
    }
    case 'R':
    case 'r': {
        if (isInt) invalidSpecifier();
        int p = 0;
        Dec d = roundTripDigits(m_double, isFloat, p);
        return general(d, p, 'E');
    }
    case 'D':
    case 'd': {
        if (!isInt) invalidSpecifier();
        Dec d = integer();
        std::string digits = intPart(d);
        if (static_cast<int>(digits.size()) < prec) digits.insert(0, prec - digits.size(), '0');
        return sign(d) + digits;
    }
    case 'F':
    case 'f': return fixed(decimal(significant), prec < 0 ? 2 : prec, false);
    case 'N':
    case 'n': return fixed(decimal(significant), prec < 0 ? 2 : prec, true);
    case 'P':
    case 'p': {
        Dec d = decimal(significant);
        if (!d.digits.empty()) d.point += 2;
        return fixed(d, prec < 0 ? 2 : prec, true) + " %";
    }
    case 'C':
    case 'c': {
        // The invariant culture: "¤" before the amount, negative amounts in parentheses.
        Dec d = decimal(significant);
        std::string amount = "\xC2\xA4" + fixedDigits(d, prec < 0 ? 2 : prec, true);
        return d.neg && !d.digits.empty() ? "(" + amount + ")" : amount;
    }
    case 'E':
    case 'e': {
        int p = prec < 0 ? 6 : prec;
        bool more = isFloat ? p > 6 : p > 14;
        return scientific(decimal(more ? (isFloat ? 9 : 17) : significant), p, kind, 3);
    }
    case 'X':
    case 'x':
        if (!isInt) invalidSpecifier();
        return radix(inWidth(bitsOfValue, m_bits), prec, 4, kind == 'X');
    case 'B':
    case 'b':
        if (!isInt) invalidSpecifier();
        return radix(inWidth(bitsOfValue, m_bits), prec, 1, true);
    default: invalidSpecifier();
    }
}

std::string formatList(std::string_view fmt, const std::vector<FormatArg>& args) {
    auto bad = [] { return FormatError("Input string was not in a correct format."); };
    auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
    };
    std::string out;
    std::size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c == '}') {
            if (i + 1 < fmt.size() && fmt[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw bad();
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        auto close = fmt.find('}', i);
        if (close == std::string_view::npos) throw bad();
        std::string_view item = fmt.substr(i + 1, close - i - 1);
        std::string_view specifier;
        auto colon = item.find(':');
        if (colon != std::string_view::npos) {
            specifier = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        long align = 0;
        auto comma = item.find(',');
        std::string_view idx = trim(item.substr(0, comma));
        if (comma != std::string_view::npos) {
            std::string a(trim(item.substr(comma + 1)));
            char* end = nullptr;
            align = std::strtol(a.c_str(), &end, 10);
            if (a.empty() || *end != '\0' || a.front() == '+' || align > 1000000 || align < -1000000) throw bad();
        }
        if (idx.empty()) throw bad();
        std::size_t n = 0;
        for (char d : idx) {
            if (d < '0' || d > '9') throw bad();
            n = n * 10 + static_cast<std::size_t>(d - '0');
            if (n > 1000000) throw bad();
        }
        if (n >= args.size())
            throw FormatError("Index (zero based) must be greater than or equal to zero and less than the size of the "
                              "argument list.");
        std::string text = args[n].toString(specifier);
        // The width counts characters as the system does (UTF-16 units), not bytes.
        auto width = static_cast<std::size_t>(align < 0 ? -align : align);
        std::size_t length = utf16Length(text);
        if (length < width) {
            if (align > 0) text.insert(0, width - length, ' ');
            else text.append(width - length, ' ');
        }
        out += text;
        i = close + 1;
    }
    return out;
}

} // namespace engine
