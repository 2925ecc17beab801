/*
 * Turns stored configuration text into shared read-only JSON dictionaries and answers typed
 * lookups from them. The encoded sources go through DecodeConfigText, which undoes the Base64,
 * reduces the bytes to ASCII and parses one object; LoadFromBundle joins at the last step because
 * its text is plain. A lookup runs from LoadValue to Find and then to the ConfigCast of the wanted
 * type, which returns the value or throws. A load stores its dictionary only after parsing has
 * succeeded, so a failed one leaves the earlier dictionary in use.
 */
#include "resources/ConfigUtil.h"

#include "platform/JsonUtil.h"
#include "platform/NativeDataWrapper.h"
#include "platform/RSADecoder.h"
#include "resources/AssetManager.h"
#include "resources/ResourceSettings.h"

#include "engine/core/FileUtil.h"
#include "engine/bundle/Assets.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <cstdint>
#include <filesystem>
#include <limits>

namespace Client::Library {

namespace {
using Json = nlohmann::ordered_json;

std::string kindOf(const Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "bool";
    if (v.is_number_integer()) return "integer";
    if (v.is_number_float()) return "float";
    if (v.is_string()) return "string";
    if (v.is_array()) return "array";
    return "object";
}

[[noreturn]] void castError(const Json& v, const std::string& tag, const char* wanted) {
    throw ConfigUtil::CastError("Specified cast is not valid: config value '" + tag + "' is " + kindOf(v) + ", not " +
                                wanted);
}

[[noreturn]] void nullError(const std::string& tag, const char* wanted) {
    throw ConfigUtil::NullValueError("Object reference not set to an instance of an object: config value '" + tag +
                                     "' is null, not " + wanted);
}

// A JSON integer that fits 32 bits.
std::optional<int> asInt32(const Json& v) {
    // The unsigned case comes first because is_number_integer is true for unsigned values too.
    // Read as int64, 18446744073709551615 would become -1 and pass the range test below.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    return std::nullopt;
}

ConfigUtil::DictionaryPtr share(Json j) { return std::make_shared<const Json>(std::move(j)); }

// The text of a built-in text resource; a missing one throws.
std::string resourceText(const char* name) {
    auto text = engine::Resources::loadText(name);
    if (!text)
        throw std::runtime_error(std::string("Text resource '") + name + "' not found in the built-in resources");
    return text->text();
}

// A host without a built-in resources folder ships no configuration.
bool noBuiltinResources(const char* name) {
    std::error_code ec;
    // With an error_code, a folder that cannot be examined gives false instead of throwing, so
    // that case also counts as no folder.
    if (std::filesystem::is_directory(engine::Resources::root(), ec)) return false;
    engine::Log::warning(std::string("ConfigUtil: no built-in resources folder; ") + name + " is not loaded.");
    return true;
}
} // namespace

namespace detail {
template <>
int ConfigCast<int>(const Json& v, const std::string& tag) {
    if (v.is_null()) nullError(tag, "int");
    if (auto i = asInt32(v)) return *i;
    castError(v, tag, "int");
}
template <>
bool ConfigCast<bool>(const Json& v, const std::string& tag) {
    if (v.is_null()) nullError(tag, "bool");
    if (!v.is_boolean()) castError(v, tag, "bool");
    return v.get<bool>();
}
template <>
float ConfigCast<float>(const Json& v, const std::string& tag) {
    if (v.is_null()) nullError(tag, "float");
    if (!v.is_number_float()) castError(v, tag, "float");
    return static_cast<float>(v.get<double>());
}
template <>
std::optional<std::string> ConfigCast<std::optional<std::string>>(const Json& v, const std::string& tag) {
    // Null is a legal result here, unlike for the number and bool casts. It comes back as nullopt
    // and not as the caller's default, which is used only when the key is absent.
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) castError(v, tag, "string");
    return v.get<std::string>();
}
} // namespace detail

std::string ConfigUtil::ToAscii(const std::vector<std::uint8_t>& _bytes) {
    std::string s;
    s.reserve(_bytes.size());
    // One byte gives one character, so a two-byte UTF-8 letter such as C3 A9 becomes two question
    // marks.
    for (std::uint8_t b : _bytes) s.push_back(b > 127 ? '?' : static_cast<char>(b));
    return s;
}

ConfigUtil::Dictionary ConfigUtil::ParsePlainConfig(const std::string& _json) {
    JsonUtil::CheckText(_json);
    auto j = Json::parse(_json);
    // The parser accepts other roots too, such as [1] or 5. The lookups search by key and need an
    // object, so those are refused here.
    if (!j.is_object()) throw CastError("configuration text is not one JSON object");
    return j;
}

ConfigUtil::Dictionary ConfigUtil::DecodeConfigText(const std::string& _text) {
    return ParsePlainConfig(ToAscii(detail::Base64Decode(_text)));
}

// The flags must fall together with the dictionaries: with a flag left true, LoadConfig or
// LoadThirdPartyConfig would return at once and its dictionary would stay null.
void ConfigUtil::Clear() {
    m_dict.reset();
    m_languageDict.reset();
    m_thirdpartyDict.reset();
    m_loaded = false;
    m_thirdpartyLoaded = false;
}

void ConfigUtil::LoadConfig() {
    if (m_loaded) return;
    if (noBuiltinResources(APP_CONFIG)) return;
    LoadFromResource();
    // A missing resources folder returns before this line, so the next call looks for the folder
    // again and repeats the warning.
    m_loaded = true;
}

void ConfigUtil::LoadFromResource() { m_dict = share(DecodeConfigText(resourceText(APP_CONFIG))); }

void ConfigUtil::LoadLanguageConfig() {
    try {
        std::string path = ResourceSettings::GetBundlePath(LANGUAGE_CONFIG);
        std::error_code ec;
        // Only a missing downloaded file leads to the shipped one. A downloaded copy that exists
        // but does not decode ends in the catch below.
        if (!std::filesystem::is_regular_file(path, ec)) path = ResourceSettings::GetLocalBundlePath(LANGUAGE_CONFIG);
        auto text = engine::readFile(path);
        if (!text) throw std::runtime_error("cannot read " + path);
        m_languageDict = share(DecodeConfigText(*text));
    } catch (...) {
        engine::Log::info("No LanguageConfig.txt, use default.");
    }
}

void ConfigUtil::LoadThirdPartyConfig() {
    if (m_thirdpartyLoaded) return;
    if (noBuiltinResources(THIRDPARTY_CONFIG)) return;
    m_thirdpartyDict = share(DecodeConfigText(resourceText(THIRDPARTY_CONFIG)));
    m_thirdpartyLoaded = true;
}

void ConfigUtil::LoadFromBundle(ActionDelegate _onFinished) {
    // A weak pointer, so that a pending load does not keep this object alive. If it is gone when
    // the asset arrives, nothing is replaced and the callback does not run.
    std::weak_ptr<ConfigUtil> weak = _instance;
    auto load = AssetManager::Instance()->LoadAssets(ResourceSettings::ResourceGroups::CONFIG,
                                                     std::vector<std::string>{APP_CONFIG});
    AssetAction onNext = [weak, onFinished = std::move(_onFinished)](const AssetPtr& _asset) {
        auto self = weak.lock();
        if (!self) return;
        auto text = std::dynamic_pointer_cast<engine::TextAsset>(_asset);
        if (!text) {
            engine::Log::error(std::string("ConfigUtil.LoadFromBundle: no text asset \"") + APP_CONFIG + "\"");
            return;
        }
        try {
            self->m_dict = share(ParsePlainConfig(text->text()));
        } catch (const std::exception& e) {
            engine::Log::error(std::string("ConfigUtil.LoadFromBundle: bad ") + APP_CONFIG + ": " + e.what());
            return;
        }
        if (onFinished) onFinished();
    };
    load.Subscribe(std::move(onNext), nullptr, nullptr);
}

// The result points into the dictionary and is valid only until that dictionary is released. A
// stored null gives a non-null pointer to a null value; nullptr means that no dictionary asked has
// the key. A null in the language dictionary therefore hides the app configuration's value.
const Json* ConfigUtil::Find(const std::string& _tag) const {
    if (NativeDataWrapper::IsEnableUpdate() && m_languageDict) {
        auto it = m_languageDict->find(_tag);
        if (it != m_languageDict->end()) return &*it;
    }
    if (m_dict) {
        auto it = m_dict->find(_tag);
        if (it != m_dict->end()) return &*it;
    }
    return nullptr;
}

std::optional<std::string> ConfigUtil::LoadStrValue(const std::string& _tag,
                                                    const std::optional<std::string>& _def) const {
    return LoadValue<std::optional<std::string>>(_tag, _def);
}
int ConfigUtil::LoadIntValue(const std::string& _tag, int _def) const { return LoadValue<int>(_tag, _def); }
bool ConfigUtil::LoadBoolValue(const std::string& _tag, bool _def) const { return LoadValue<bool>(_tag, _def); }
float ConfigUtil::LoadFloatValue(const std::string& _tag, float _def) const { return LoadValue<float>(_tag, _def); }

// Asks its own dictionary directly and not through Find, so the language configuration never
// answers for these keys.
std::optional<std::string> ConfigUtil::LoadThirdPartyValue(const std::string& _tag) const {
    if (!m_thirdpartyDict) return std::nullopt;
    auto it = m_thirdpartyDict->find(_tag);
    if (it == m_thirdpartyDict->end()) return std::nullopt;
    return detail::ConfigCast<std::optional<std::string>>(*it, _tag);
}

} // namespace Client::Library
