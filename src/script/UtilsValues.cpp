#include "script/UtilsValues.h"

#include "platform/Md5Digest.h"

#include "core/LogUtils.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>

namespace Client::Library {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

template <typename T>
T swapBytes(T value, int i, int j) {
    static_assert(sizeof(T) == 4);
    unsigned char b[4];
    std::memcpy(b, &value, 4);
    std::swap(b[i], b[j]);
    std::memcpy(&value, b, 4);
    return value;
}

} // namespace

bool UtilsValues::Equals(float a, float b, float eps) { return std::fabs(a - b) < eps; }

bool UtilsValues::Equals(const glm::vec2& a, const glm::vec2& b, float eps) {
    return Equals(a.x, b.x, eps) && Equals(a.y, b.y, eps);
}

bool UtilsValues::Equals(const glm::vec3& a, const glm::vec3& b, float eps) {
    return Equals(a.x, b.x, eps) && Equals(a.y, b.y, eps) && Equals(a.z, b.z, eps);
}

bool UtilsValues::Equals(const Bytes* a, const Bytes* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->size() != b->size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i)
        if ((*a)[i] != (*b)[i]) return false;
    return true;
}

bool UtilsValues::IsZero(float a, float eps) { return std::fabs(a) < eps; }

UtilsValues::Bytes UtilsValues::Concat(const Bytes& a, const Bytes& b) {
    Bytes out;
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

void UtilsValues::ChangeDir(glm::vec2& v, const glm::vec2& newDir) { v = newDir * glm::length(v); }

glm::vec3 UtilsValues::Infinity() {
    float m = std::numeric_limits<float>::max();
    return {m, m, m};
}

// Little-endian byte positions; the integer and float forms use different pairs.
std::int32_t UtilsValues::Encode(std::int32_t i) { return swapBytes(i, 1, 3); }
float UtilsValues::Encode(float f) { return swapBytes(f, 0, 2); }
glm::vec3 UtilsValues::Encode(const glm::vec3& v) { return {Encode(v.x), Encode(v.y), Encode(v.z)}; }

std::string UtilsValues::Md5(const std::string& strToEncrypt) { return VESKUtility::Md5Digest::HexOf(strToEncrypt); }

bool UtilsValues::IsStrEqual(const std::optional<std::string>& str1, const std::optional<std::string>& str2) {
    bool e1 = !str1 || str1->empty(), e2 = !str2 || str2->empty();
    if (e1 && e2) return true;
    if (!str1 || !str2) return false;
    return *str1 == *str2;
}

float UtilsValues::TryParseFloat(const std::optional<std::string>& s, float defaultVal) {
    if (!s) return defaultVal;
    std::string t = trimmed(*s);
    if (t.empty()) return defaultVal;
    // Sign, digits with group separators, decimal point, exponent.
    std::string clean;
    std::size_t i = 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    std::string rest = t.substr(i);
    auto lowerRest = rest;
    for (auto& c : lowerRest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowerRest == "infinity" || lowerRest == "∞")
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (lowerRest == "nan") return std::numeric_limits<float>::quiet_NaN();
    bool digits = false;
    for (; i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == ','); ++i) {
        if (t[i] == ',') {
            if (!digits) return defaultVal;
            continue;
        }
        digits = true;
        clean.push_back(t[i]);
    }
    if (i < t.size() && t[i] == '.') {
        clean.push_back('.');
        for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
            digits = true;
            clean.push_back(t[i]);
        }
    }
    if (!digits) return defaultVal;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        clean.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) clean.push_back(t[i++]);
        bool expDigits = false;
        for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
            expDigits = true;
            clean.push_back(t[i]);
        }
        if (!expDigits) return defaultVal;
    }
    if (i != t.size()) return defaultVal;
    float value = 0;
    auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (ptr != clean.data() + clean.size()) return defaultVal;
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero.
        double d = std::strtod(clean.c_str(), nullptr);
        value = std::isinf(d) || std::fabs(d) > 1 ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (ec != std::errc()) {
        return defaultVal;
    }
    return negative ? -value : value;
}

std::int32_t UtilsValues::TryParseInt(const std::optional<std::string>& s, std::int32_t defaultVal) {
    if (!s) return defaultVal;
    std::string t = trimmed(*s);
    if (t.empty()) return defaultVal;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (*b == '+') ++b;
    // One sign at most: from_chars would take the "-" of "+-5".
    if (b == e || *b == '+' || (*b == '-' && b != t.data())) return defaultVal;
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(b, e, value);
    if (ec != std::errc() || ptr != e) return defaultVal;
    return value;
}

void UtilsValues::Assert(bool condition, const std::optional<std::string>& msg) {
    if (condition) return;
    if (!msg) VESKUtility::LogUtils::LogError("assert failed.");
    else VESKUtility::LogUtils::LogError("assert failed " + *msg);
}

} // namespace Client::Library
