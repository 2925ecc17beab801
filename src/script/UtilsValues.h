#pragma once
// Value family of Utils: tolerance tests, byte arrays, vectors, the byte-order
// scrambler, MD5 of texts, text equality, lenient parsing and assertions.
#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

class UtilsValues {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr float EPS = 0.001f;

    static bool Equals(float a, float b, float eps = EPS);
    static bool Equals(const glm::vec2& a, const glm::vec2& b, float eps = EPS);
    static bool Equals(const glm::vec3& a, const glm::vec3& b, float eps = EPS);
    // Byte arrays; nullptr is an absent array.
    static bool Equals(const Bytes* a, const Bytes* b);
    static bool Equals(const Bytes& a, const Bytes& b) { return Equals(&a, &b); }
    static bool IsZero(float a, float eps = EPS);
    static Bytes Concat(const Bytes& a, const Bytes& b);

    // v becomes newDir (used as given, not normalised) times the length of v.
    static void ChangeDir(glm::vec2& v, const glm::vec2& newDir);
    static glm::vec2 ToVec2(const glm::vec3& vec3) { return {vec3.x, vec3.z}; }
    static glm::vec3 ToVec3(const glm::vec2& vec2) { return {vec2.x, 0.0f, vec2.y}; }
    // The largest finite float in every component.
    static glm::vec3 Infinity();

    // Byte-order scrambler; each form is its own inverse.
    static std::int32_t Encode(std::int32_t i);
    static float Encode(float f);
    static glm::vec3 Encode(const glm::vec3& v);
    static std::int32_t Decode(std::int32_t i) { return Encode(i); }
    static float Decode(float f) { return Encode(f); }
    static glm::vec3 Decode(const glm::vec3& v) { return Encode(v); }

    // 32 lower-case hexadecimal digits of the MD5 of the UTF-8 bytes.
    static std::string Md5(const std::string& strToEncrypt);
    // Absent and empty texts count as equal; otherwise ordinal equality.
    static bool IsStrEqual(const std::optional<std::string>& str1, const std::optional<std::string>& str2);
    static float TryParseFloat(const std::optional<std::string>& s, float defaultVal = -1.0f);
    static std::int32_t TryParseInt(const std::optional<std::string>& s, std::int32_t defaultVal = -1);
    // Logs "assert failed." or "assert failed <msg>" when the condition is false.
    static void Assert(bool condition, const std::optional<std::string>& msg = std::nullopt);
};

} // namespace Client::Library
