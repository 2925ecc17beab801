#pragma once
// Wrappers that store a list or a dictionary in field-based JSON:
//   Serialization<T>            -> {"m_target": [ ... ]}
//   Serialization<TKey, TValue> -> {"m_keys": [ ... ], "m_values": [ ... ]}
// Element types go through nlohmann-json's to_json / from_json for the JSON
// type used (nlohmann::json unless told otherwise). Unknown fields are
// ignored; absent fields leave their default (empty). A number that does not
// fit a numeric element type throws nlohmann::json::out_of_range; nesting
// beyond JsonUtil::MaxDepth throws JsonDepthError, reading and writing.
#include "platform/JsonUtil.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstddef>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace Client::Library::VESKUtility {

// A repeated key while a dictionary is restored.
class DuplicateKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// Reads j into a number of type T, refusing values T cannot hold (and
// fractions for whole-number types) instead of wrapping or cutting them.
template <typename T, typename Json>
void readChecked(const Json& j, T& out) {
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        auto refuse = [&j] {
            throw Json::out_of_range::create(406, "number " + j.dump() + " does not fit the element type", &j);
        };
        if (j.is_number_unsigned()) {
            auto v = j.template get<std::uint64_t>();
            if constexpr (std::is_integral_v<T>) {
                if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) refuse();
            }
            out = static_cast<T>(v);
        } else if (j.is_number_integer()) {
            auto v = j.template get<std::int64_t>();
            if constexpr (std::is_integral_v<T>) {
                if constexpr (std::is_unsigned_v<T>) {
                    if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) refuse();
                } else if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                           v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
                    refuse();
                }
            }
            out = static_cast<T>(v);
        } else if (j.is_number_float()) {
            auto d = j.template get<double>();
            if constexpr (std::is_integral_v<T>) {
                // The range check runs on doubles; 2^63 and above never fit.
                if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
                    d >= std::ldexp(1.0, std::numeric_limits<T>::digits))
                    refuse();
            } else if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
                refuse();
            }
            out = static_cast<T>(d);
        } else {
            j.get_to(out); // the reader's type_error
        }
    } else {
        j.get_to(out);
    }
}

template <typename T, typename Json>
void readList(const Json& j, std::vector<T>& out) {
    out.clear();
    if (!j.is_array()) {
        j.get_to(out); // the reader's type_error
        return;
    }
    out.reserve(j.size());
    for (const auto& item : j) {
        T value{};
        readChecked(item, value);
        out.push_back(std::move(value));
    }
}

template <typename K>
concept Hashable = requires(const K& k) {
    { std::hash<K>{}(k) } -> std::convertible_to<std::size_t>;
};

} // namespace detail

class JsonSerialization {
public:
    template <typename... Ts>
    class Serialization;
};

template <typename T>
class JsonSerialization::Serialization<T> {
public:
    Serialization() = default;
    explicit Serialization(std::vector<T> target) : m_target(std::move(target)) {}

    std::vector<T>& ToList() { return m_target; }
    const std::vector<T>& ToList() const { return m_target; }

    template <typename Json = nlohmann::json>
    std::string ToJson() const {
        Json j(*this);
        JsonUtil::CheckDocument(j);
        return j.dump();
    }
    template <typename Json = nlohmann::json>
    static Serialization FromJson(const std::string& json) {
        JsonUtil::CheckText(json);
        return Json::parse(json).template get<Serialization>();
    }

    template <typename Json>
    friend void to_json(Json& j, const Serialization& s) {
        j = Json::object();
        j["m_target"] = s.m_target;
    }
    template <typename Json>
    friend void from_json(const Json& j, Serialization& s) {
        s.m_target.clear();
        if (j.is_object() && j.contains("m_target") && !j.at("m_target").is_null())
            detail::readList(j.at("m_target"), s.m_target);
    }

    std::vector<T> m_target;
};

// The wrapped dictionary keeps insertion order.
template <typename TKey, typename TValue>
class JsonSerialization::Serialization<TKey, TValue> {
public:
    using Dictionary = nlohmann::ordered_map<TKey, TValue>;

    Serialization() = default;
    explicit Serialization(Dictionary _target) : m_target(std::move(_target)) {}
    // From any map-like range of (key, value) pairs, in its order.
    template <typename Map, typename = decltype(std::declval<const Map&>().begin()->second)>
    explicit Serialization(const Map& _target) {
        for (const auto& [k, v] : _target) m_target.emplace(TKey(k), TValue(v));
    }

    Dictionary& ToDictionary() { return m_target; }
    const Dictionary& ToDictionary() const { return m_target; }

    // Before writing: the key and value lists from the dictionary, in its order.
    void OnBeforeSerialize() {
        m_keys.clear();
        m_values.clear();
        m_keys.reserve(m_target.size());
        m_values.reserve(m_target.size());
        for (const auto& [k, v] : m_target) {
            m_keys.push_back(k);
            m_values.push_back(v);
        }
    }
    // After reading: the dictionary from the pairs up to the shorter list, in
    // linear time; a repeated key throws DuplicateKeyError.
    void OnAfterDeserialize() {
        std::size_t n = std::min(m_keys.size(), m_values.size());
        Dictionary target;
        target.reserve(n);
        // Keys are checked for repeats on the side; the pairs are appended as they come.
        auto& entries = static_cast<typename Dictionary::Container&>(target);
        if constexpr (detail::Hashable<TKey>) {
            auto hash = [](const TKey* k) { return std::hash<TKey>{}(*k); };
            auto same = [](const TKey* a, const TKey* b) { return *a == *b; };
            std::unordered_set<const TKey*, decltype(hash), decltype(same)> seen(n * 2 + 1, hash, same);
            for (std::size_t k = 0; k < n; ++k) {
                if (!seen.insert(&m_keys[k]).second) throwDuplicate();
                entries.emplace_back(m_keys[k], TValue(m_values[k]));
            }
        } else {
            auto less = [](const TKey* a, const TKey* b) { return *a < *b; };
            std::set<const TKey*, decltype(less)> seen(less);
            for (std::size_t k = 0; k < n; ++k) {
                if (!seen.insert(&m_keys[k]).second) throwDuplicate();
                entries.emplace_back(m_keys[k], TValue(m_values[k]));
            }
        }
        m_target = std::move(target);
    }

    template <typename Json = nlohmann::json>
    std::string ToJson() {
        OnBeforeSerialize();
        Json j = Json::object();
        j["m_keys"] = m_keys;
        j["m_values"] = m_values;
        JsonUtil::CheckDocument(j);
        return j.dump();
    }
    template <typename Json = nlohmann::json>
    static Serialization FromJson(const std::string& json) {
        JsonUtil::CheckText(json);
        return Json::parse(json).template get<Serialization>();
    }

    template <typename Json>
    friend void to_json(Json& j, const Serialization& s) {
        Serialization copy(s.m_target);
        copy.OnBeforeSerialize();
        j = Json::object();
        j["m_keys"] = copy.m_keys;
        j["m_values"] = copy.m_values;
    }
    template <typename Json>
    friend void from_json(const Json& j, Serialization& s) {
        s.m_keys.clear();
        s.m_values.clear();
        if (j.is_object()) {
            if (j.contains("m_keys") && !j.at("m_keys").is_null()) detail::readList(j.at("m_keys"), s.m_keys);
            if (j.contains("m_values") && !j.at("m_values").is_null()) detail::readList(j.at("m_values"), s.m_values);
        }
        s.OnAfterDeserialize();
    }

    std::vector<TKey> m_keys;
    std::vector<TValue> m_values;
    Dictionary m_target; // not serialized

private:
    [[noreturn]] static void throwDuplicate() {
        throw DuplicateKeyError("JsonSerialization: an item with the same key has already been added");
    }
};

} // namespace Client::Library::VESKUtility
