#pragma once
// Wrappers that store a list or a dictionary in field-based JSON:
//   Serialization<T>            -> {"m_target": [ ... ]}
//   Serialization<TKey, TValue> -> {"m_keys": [ ... ], "m_values": [ ... ]}
// Element types go through nlohmann-json's to_json / from_json for the JSON
// type used (nlohmann::json unless told otherwise). Unknown fields are
// ignored; absent fields leave their default (empty).
#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace Client::Library::VESKUtility {

// A repeated key while a dictionary is restored.
class DuplicateKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
        return Json(*this).dump();
    }
    template <typename Json = nlohmann::json>
    static Serialization FromJson(const std::string& json) {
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
            j.at("m_target").get_to(s.m_target);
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
    // After reading: the dictionary from the pairs up to the shorter list;
    // a repeated key throws DuplicateKeyError.
    void OnAfterDeserialize() {
        std::size_t n = std::min(m_keys.size(), m_values.size());
        Dictionary target;
        target.reserve(n);
        for (std::size_t k = 0; k < n; ++k)
            if (!target.emplace(m_keys[k], TValue(m_values[k])).second)
                throw DuplicateKeyError("JsonSerialization: an item with the same key has already been added");
        m_target = std::move(target);
    }

    template <typename Json = nlohmann::json>
    std::string ToJson() {
        OnBeforeSerialize();
        Json j = Json::object();
        j["m_keys"] = m_keys;
        j["m_values"] = m_values;
        return j.dump();
    }
    template <typename Json = nlohmann::json>
    static Serialization FromJson(const std::string& json) {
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
            if (j.contains("m_keys") && !j.at("m_keys").is_null()) j.at("m_keys").get_to(s.m_keys);
            if (j.contains("m_values") && !j.at("m_values").is_null()) j.at("m_values").get_to(s.m_values);
        }
        s.OnAfterDeserialize();
    }

    std::vector<TKey> m_keys;
    std::vector<TValue> m_values;
    Dictionary m_target; // not serialized
};

} // namespace Client::Library::VESKUtility
