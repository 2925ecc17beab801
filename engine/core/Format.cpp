#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// A decimal number: value = 0.digits * 10^point (digits without leading zeros).
struct Dec {
    bool neg = false;
    std::string digits; // empty means zero
    int point = 0;      // count of digits before the decimal point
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

// Rounds half away from zero to `decimals` digits after the point.
void roundDecimals(Dec& d, int decimals) {
    int keep = d.point + decimals;
    if (keep < 0) { d.digits.clear(); d.point = 0; return; }
    if (keep >= static_cast<int>(d.digits.size())) return;
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') { d.digits[i] = '0'; --i; }
        if (i < 0) { d.digits.insert(d.digits.begin(), '1'); d.point += 1; }
        else d.digits[i]++;
    }
    trimZeros(d);
}

// Rounds to `n` significant digits.
void roundSignificant(Dec& d, int n) {
    if (d.digits.empty()) return;
    roundDecimals(d, n - d.point);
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

std::string fixed(Dec d, int decimals, bool grouping) {
    roundDecimals(d, decimals);
    std::string ip = intPart(d);
    if (grouping) ip = group(ip);
    std::string out = sign(d) + ip;
    if (decimals > 0) out += "." + fracPart(d, decimals);
    return out;
}

std::string exponent(int e, int minDigits, bool plus) {
    std::string digits = std::to_string(std::abs(e));
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    return std::string(e < 0 ? "-" : (plus ? "+" : "")) + digits;
}

std::string scientific(Dec d, int decimals, char e, int minExp) {
    if (d.digits.empty()) return (e == 'e' ? "0." : "0.") + std::string(decimals, '0') + e + "+" + std::string(minExp, '0');
    roundSignificant(d, decimals + 1);
    int ex = d.point - 1;
    std::string frac;
    for (int i = 1; i <= decimals; ++i) frac += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    std::string out = sign(d) + d.digits.substr(0, 1);
    if (decimals > 0) out += "." + frac;
    return out + e + exponent(ex, minExp, true);
}

std::string general(Dec d, int precision, char e) {
    if (d.digits.empty()) return "0";
    roundSignificant(d, precision);
    int ex = d.point - 1;
    if (ex >= -5 && ex < precision) {
        int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.point);
        return fixed(d, decimals, false);
    }
    std::string out = sign(d) + d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    return out + e + exponent(ex, 2, true);
}

// Custom numeric pattern: 0 # . , % and literal text.
std::string custom(Dec d, std::string_view pat) {
    auto dotPos = pat.find('.');
    std::string_view ipat = pat.substr(0, dotPos);
    std::string_view fpat = dotPos == std::string_view::npos ? std::string_view() : pat.substr(dotPos + 1);
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool grouping = false, percent = pat.find('%') != std::string_view::npos;
    bool seenDigit = false;
    for (char c : ipat) {
        if (c == '0') { ++minInt; seenDigit = true; }
        else if (c == '#') seenDigit = true;
        else if (c == ',' && seenDigit) grouping = true;
    }
    for (char c : fpat) {
        if (c == '0') { ++minFrac; ++maxFrac; }
        else if (c == '#') ++maxFrac;
    }
    if (percent && !d.digits.empty()) d.point += 2;
    roundDecimals(d, maxFrac);
    std::string ip = d.point > 0 ? intPart(d) : "";
    if (static_cast<int>(ip.size()) < minInt) ip.insert(0, minInt - ip.size(), '0');
    if (grouping) ip = group(ip);
    std::string fp = fracPart(d, maxFrac);
    while (static_cast<int>(fp.size()) > minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    // Literal text around the digits: prefix before the first placeholder, suffix after the last.
    auto isPh = [](char c) { return c == '0' || c == '#' || c == '.' || c == ','; };
    std::size_t first = 0;
    while (first < pat.size() && !isPh(pat[first])) ++first;
    std::size_t last = pat.size();
    while (last > first && !isPh(pat[last - 1])) --last;
    std::string prefix(pat.substr(0, first)), suffix(pat.substr(last));
    std::string num = ip + (fp.empty() ? "" : "." + fp);
    if (num.empty()) num = "0";
    bool zero = d.digits.empty();
    return (d.neg && !zero ? "-" : "") + prefix + num + suffix;
}

std::string hex(std::uint64_t v, int width, bool upper) {
    static const char* U = "0123456789ABCDEF";
    static const char* L = "0123456789abcdef";
    std::string s;
    do { s.insert(s.begin(), (upper ? U : L)[v & 15]); v >>= 4; } while (v);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    return s;
}

bool parsePrecision(std::string_view specifier, int& out) {
    if (specifier.size() <= 1) { out = -1; return true; }
    int v = 0;
    for (char c : specifier.substr(1)) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > 99) return false;
    }
    out = v;
    return true;
}

} // namespace

std::string FormatArg::toString(std::string_view specifier) const {
    switch (m_kind) {
    case Kind::Null: return "";
    case Kind::String: return m_str;
    case Kind::Bool: return m_int ? "True" : "False";
    default: break;
    }
    bool isInt = m_kind == Kind::Int || m_kind == Kind::UInt;
    bool isFloat = m_kind == Kind::Float;
    if (!isInt && std::isnan(m_double)) return "NaN";
    if (!isInt && std::isinf(m_double)) return m_double < 0 ? "-Infinity" : "Infinity";

    int significant = isFloat ? 7 : 15;
    Dec d = isInt ? (m_kind == Kind::Int
                         ? fromUnsigned(m_int < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(m_int)
                                                  : static_cast<std::uint64_t>(m_int),
                                        m_int < 0)
                         : fromUnsigned(m_uint, false))
                  : fromDouble(m_double, significant);

    char kind = specifier.empty() ? 'G' : specifier[0];
    int prec = -1;
    bool standard = std::string_view("GgDdFfNnPpEeXxRr").find(kind) != std::string_view::npos &&
                    parsePrecision(specifier, prec);
    if (!standard) return custom(d, specifier);

    switch (kind) {
    case 'G': case 'g': {
        if (isInt && prec <= 0) return sign(d) + intPart(d);
        int p = prec <= 0 ? significant : prec;
        return general(d, p, kind == 'g' ? 'e' : 'E');
    }
    case 'R': case 'r': {
        if (isInt) return sign(d) + intPart(d);
        char buf[64];
        auto res = isFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(m_double), std::chars_format::scientific)
                           : std::to_chars(buf, buf + sizeof buf, m_double, std::chars_format::scientific);
        std::string s(buf, res.ptr);
        auto e = s.find('e');
        Dec r;
        r.neg = std::signbit(m_double);
        for (std::size_t i = 0; i < e; ++i)
            if (s[i] != '.' && s[i] != '-') r.digits += s[i];
        r.point = std::atoi(s.c_str() + e + 1) + 1;
        trimZeros(r);
        return general(r, 17, 'E');
    }
    case 'D': case 'd': {
        if (!isInt) throw FormatError("Format specifier was invalid.");
        std::string digits = intPart(d);
        if (static_cast<int>(digits.size()) < prec) digits.insert(0, prec - digits.size(), '0');
        return sign(d) + digits;
    }
    case 'F': case 'f': return fixed(d, prec < 0 ? 2 : prec, false);
    case 'N': case 'n': return fixed(d, prec < 0 ? 2 : prec, true);
    case 'P': case 'p': {
        if (!d.digits.empty()) d.point += 2;
        return fixed(d, prec < 0 ? 2 : prec, true) + " %";
    }
    case 'E': case 'e': return scientific(d, prec < 0 ? 6 : prec, kind, 3);
    case 'X': case 'x': {
        if (!isInt) throw FormatError("Format specifier was invalid.");
        return hex(m_kind == Kind::Int ? static_cast<std::uint64_t>(m_int) : m_uint, prec, kind == 'X');
    }
    }
    return custom(d, specifier);
}

std::string formatList(std::string_view fmt, const std::vector<FormatArg>& args) {
    std::string out;
    std::size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c == '}') {
            if (i + 1 < fmt.size() && fmt[i + 1] == '}') { out += '}'; i += 2; continue; }
            throw FormatError("Input string was not in a correct format.");
        }
        if (c != '{') { out += c; ++i; continue; }
        if (i + 1 < fmt.size() && fmt[i + 1] == '{') { out += '{'; i += 2; continue; }
        auto close = fmt.find('}', i);
        if (close == std::string_view::npos) throw FormatError("Input string was not in a correct format.");
        std::string_view item = fmt.substr(i + 1, close - i - 1);
        std::string_view specifier;
        auto colon = item.find(':');
        if (colon != std::string_view::npos) { specifier = item.substr(colon + 1); item = item.substr(0, colon); }
        int align = 0;
        auto comma = item.find(',');
        std::string_view idx = item.substr(0, comma);
        if (comma != std::string_view::npos) {
            std::string a(item.substr(comma + 1));
            char* end = nullptr;
            align = static_cast<int>(std::strtol(a.c_str(), &end, 10));
            if (a.empty() || *end != '\0') throw FormatError("Input string was not in a correct format.");
        }
        while (!idx.empty() && idx.back() == ' ') idx.remove_suffix(1);
        while (!idx.empty() && idx.front() == ' ') idx.remove_prefix(1);
        if (idx.empty()) throw FormatError("Input string was not in a correct format.");
        std::size_t n = 0;
        for (char d : idx) {
            if (d < '0' || d > '9') throw FormatError("Input string was not in a correct format.");
            n = n * 10 + static_cast<std::size_t>(d - '0');
        }
        if (n >= args.size())
            throw FormatError("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        std::string text = args[n].toString(specifier);
        auto width = static_cast<std::size_t>(std::abs(align));
        if (text.size() < width) {
            if (align > 0) text.insert(0, width - text.size(), ' ');
            else text.append(width - text.size(), ' ');
        }
        out += text;
        i = close + 1;
    }
    return out;
}

} // namespace engine
