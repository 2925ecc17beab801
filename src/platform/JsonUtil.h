#pragma once
// Generic JSON values for scripts: string-keyed dictionaries (in insertion
// order) and lists, shared by reference like script objects, turned into and
// out of JSON text.
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Client::Library {

struct JsonDictionaryData;
struct JsonListData;

// A null, bool, integer, number, text, dictionary or list. Dictionaries and
// lists are references: copies of a value share the same container.
class JsonValue {
public:
    using Dictionary = std::shared_ptr<JsonDictionaryData>;
    using List = std::shared_ptr<JsonListData>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool v) : m_value(v) {}
    // Any integer; an unsigned value past the 64-bit signed range becomes a number.
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    JsonValue(T v) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (v > static_cast<T>(INT64_MAX)) {
                m_value = static_cast<double>(v);
                return;
            }
        }
        m_value = static_cast<std::int64_t>(v);
    }
    JsonValue(double v) : m_value(v) {}
    JsonValue(const char* v) : m_value(std::string(v)) {}
    JsonValue(std::string v) : m_value(std::move(v)) {}
    JsonValue(Dictionary v) : m_value(std::move(v)) {}
    JsonValue(List v) : m_value(std::move(v)) {}

    bool IsNull() const;
    bool IsBool() const { return std::holds_alternative<bool>(m_value); }
    bool IsInt() const { return std::holds_alternative<std::int64_t>(m_value); }
    bool IsNumber() const { return std::holds_alternative<double>(m_value); }
    bool IsString() const { return std::holds_alternative<std::string>(m_value); }
    bool IsDictionary() const { return std::holds_alternative<Dictionary>(m_value) && std::get<Dictionary>(m_value); }
    bool IsList() const { return std::holds_alternative<List>(m_value) && std::get<List>(m_value); }

    // Typed reads; the wrong kind throws JsonCastError.
    bool AsBool() const;
    std::int64_t AsInt() const;
    double AsNumber() const; // integers too
    const std::string& AsString() const;
    const Dictionary& AsDictionary() const;
    const List& AsList() const;

    // Same kind and, for containers, the very same container.
    bool operator==(const JsonValue& other) const { return m_value == other.m_value; }

    // Releases values without recursing into containers nobody else holds,
    // so a very deep value cannot exhaust the stack when it goes.
    static void ReleaseAll(std::vector<JsonValue>& values);

private:
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Dictionary, List> m_value{nullptr};
};

struct JsonDictionaryData {
    JsonDictionaryData() = default;
    JsonDictionaryData(const JsonDictionaryData&) = default;
    JsonDictionaryData& operator=(const JsonDictionaryData&) = default;
    ~JsonDictionaryData();
    std::vector<std::pair<std::string, JsonValue>> items;
    const JsonValue* find(const std::string& key) const;
    void set(const std::string& key, JsonValue value);
};

struct JsonListData {
    JsonListData() = default;
    JsonListData(const JsonListData&) = default;
    JsonListData& operator=(const JsonListData&) = default;
    ~JsonListData();
    std::vector<JsonValue> items;
};

// A value of the wrong container kind.
class JsonCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// JSON nested deeper than JsonUtil::MaxDepth levels of objects and arrays.
class JsonDepthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A number JSON has no form for (NaN, an infinity) given to a writer.
class JsonNumberError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A null value where a container is needed.
class JsonNullReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonUtil {
public:
    // The deepest nesting of objects and arrays read or written, the same both ways.
    static constexpr int MaxDepth = 512;
    // Checks a text before the reader parses it: a raw NUL byte (the reader
    // would end the text there and ignore the rest) throws the reader's
    // nlohmann::json::parse_error at that byte; nesting of objects and
    // arrays deeper than MaxDepth throws JsonDepthError (brackets inside
    // strings do not count). Linear, no recursion.
    static void CheckText(std::string_view jsonText);
    // Checks a document before it is written (nlohmann::json or
    // ordered_json): nesting beyond MaxDepth throws JsonDepthError, a NaN or
    // an infinity (JSON has no form for them; the writer would put null)
    // JsonNumberError.
    template <typename Json>
    static void CheckDocument(const Json& document) {
        std::vector<std::pair<const Json*, int>> stack{{&document, 1}};
        while (!stack.empty()) {
            auto [j, depth] = stack.back();
            stack.pop_back();
            if (j->is_number_float()) {
                const double v = j->template get<double>();
                if (!std::isfinite(v)) ThrowNotFinite(v);
            }
            if (!j->is_structured()) continue;
            if (depth > MaxDepth) ThrowTooDeep();
            for (const auto& child : *j) stack.emplace_back(&child, depth + 1);
        }
    }
    [[noreturn]] static void ThrowTooDeep();
    [[noreturn]] static void ThrowNotFinite(double value);

    // Objects become dictionaries and arrays lists; malformed text (a NUL
    // byte or bytes after the value included) throws the reader's
    // nlohmann::json::parse_error, nesting beyond MaxDepth JsonDepthError.
    static JsonValue Deserialize(const std::string& jsonStr);
    // Nesting beyond MaxDepth (or a container inside itself) throws
    // JsonDepthError, a NaN or an infinity JsonNumberError.
    static std::string Serialize(const JsonValue& obj);
    static JsonValue createDictionary();
    static JsonValue createList();
    // The value under key; null when absent.
    static JsonValue getJsonValue(const JsonValue& jsonObj, const std::string& key);
    static void addToDictionary(const JsonValue& jsonObj, const std::string& key, const JsonValue& val);
    static void addToList(const JsonValue& jsonObj, const JsonValue& val);
    // Replaces the element at index when 0 <= index < count, else appends.
    static void resetListVal(const JsonValue& jsonObj, const JsonValue& val, int index);
};

} // namespace Client::Library
