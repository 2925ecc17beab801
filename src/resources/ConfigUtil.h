#pragma once
// The client's three configuration dictionaries and their typed lookups:
// the app configuration (built-in resource "appConfig"; a host without a
// built-in resources folder loads none, with a warning), the language
// configuration ("LanguageConfig.txt", the downloaded copy before the
// shipped one) and the external-services configuration (built-in resource
// "thirdpartyConfig"). Stored form of all three: Base64 of 7-bit ASCII JSON
// (every byte above 127 reads as "?"), one JSON object.
//
// While updates are enabled the language configuration (the downloaded
// copy as much as the shipped one) answers before the app configuration, key
// by key, for every key; with updates disabled it is not asked. The getters convert nothing: a stored
// value of another type is a CastError, a stored null read as a number or
// bool a NullValueError. JSON integers within 32 bits read as int, numbers
// with a fraction or exponent as float, other integers as neither.
//
// LoadFromBundle replaces the app configuration with the bundle asset
// "appConfig" (plain JSON, asset group "config"). Main thread only.
#include "core/Delegates.h"
#include "core/Singleton.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Client::Library {

class ConfigUtil : public SingletonScriptable<ConfigUtil> {
public:
    using Dictionary = nlohmann::ordered_json; // a JSON object
    using DictionaryPtr = std::shared_ptr<const Dictionary>;

    // A stored value of another type than asked.
    class CastError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // A stored null read as a number or bool.
    class NullValueError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr const char* APP_CONFIG = "appConfig";
    static constexpr const char* LANGUAGE_CONFIG = "LanguageConfig.txt";
    static constexpr const char* THIRDPARTY_CONFIG = "thirdpartyConfig";
    // Key of the crash reporter's Android application id in "thirdpartyConfig".
    static constexpr const char* CRASH_REPORTER_APP_ID_KEY = "crashReportAndroidAppId";

    DictionaryPtr m_dict;
    DictionaryPtr m_languageDict;
    DictionaryPtr m_thirdpartyDict;
    bool m_loaded = false;
    bool m_thirdpartyLoaded = false;

    void onDestroy() override {}
    void AfterCreate() override {}
    void Clear() override;

    // Loads "appConfig" once (a failure propagates and a later call tries again).
    void LoadConfig();
    // Reads "LanguageConfig.txt" again on every call; any failure logs
    // "No LanguageConfig.txt, use default." and keeps the earlier dictionary.
    void LoadLanguageConfig();
    // Loads "thirdpartyConfig" once (a failure propagates).
    void LoadThirdPartyConfig();
    // Loads the asset "appConfig" into the group "config"; on arrival its
    // text replaces m_dict, then _onFinished runs. A failed load goes to the
    // error log; an asset that is missing, not text or not one JSON object
    // is logged too. Either way m_dict stays and _onFinished is not called.
    void LoadFromBundle(ActionDelegate _onFinished);

    template <typename T>
    T LoadValue(const std::string& _tag, T _def) const;
    std::optional<std::string> LoadStrValue(const std::string& _tag,
                                            const std::optional<std::string>& _def = std::string()) const;
    int LoadIntValue(const std::string& _tag, int _def = 0) const;
    bool LoadBoolValue(const std::string& _tag, bool _def = false) const;
    float LoadFloatValue(const std::string& _tag, float _def = 0.0f) const;
    // Null when absent or not loaded; a non-string value is a CastError.
    std::optional<std::string> LoadThirdPartyValue(const std::string& _tag) const;

    // The encoded configuration text as its dictionary. Bad Base64, bad JSON
    // or a text that is not one JSON object throws.
    static Dictionary DecodeConfigText(const std::string& _text);
    // Plain JSON text (the bundle asset's form) as its dictionary.
    static Dictionary ParsePlainConfig(const std::string& _json);
    // The decoded bytes as 7-bit ASCII.
    static std::string ToAscii(const std::vector<std::uint8_t>& _bytes);

private:
    void LoadFromResource();
    // The stored value for the tag (language first when allowed), or null.
    const nlohmann::ordered_json* Find(const std::string& _tag) const;
};

namespace detail {
template <typename T>
T ConfigCast(const nlohmann::ordered_json& v, const std::string& tag);
template <>
int ConfigCast<int>(const nlohmann::ordered_json& v, const std::string& tag);
template <>
bool ConfigCast<bool>(const nlohmann::ordered_json& v, const std::string& tag);
template <>
float ConfigCast<float>(const nlohmann::ordered_json& v, const std::string& tag);
template <>
std::optional<std::string> ConfigCast<std::optional<std::string>>(const nlohmann::ordered_json& v,
                                                                  const std::string& tag);
} // namespace detail

template <typename T>
T ConfigUtil::LoadValue(const std::string& _tag, T _def) const {
    const nlohmann::ordered_json* v = Find(_tag);
    if (!v) return _def;
    return detail::ConfigCast<T>(*v, _tag);
}

} // namespace Client::Library
