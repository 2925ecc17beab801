#include "resources/LocalResManager.h"

#include "core/LogUtils.h"
#include "platform/FileTools.h"
#include "platform/NativeDataWrapper.h"
#include "platform/RSADecoder.h"
#include "platform/SDKHelper.h"
#include "resources/ConfigUtil.h"

#include "engine/core/FileUtil.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Prefs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {
constexpr const char* kDefault = "default";
} // namespace

// A configured text, or _def when absent; a value of another type is logged
// and reads as _def (lookups never fail).
std::string LocalResManager::configValue(const std::string& _tag, const std::string& _def) {
    try {
        return ConfigUtil::instance()->LoadStrValue(_tag, _def).value_or(std::string());
    } catch (const std::exception& e) {
        LogUtils::LogError(e.what());
        return _def;
    }
}

std::string LocalResManager::defaultLanguage() { return configValue("defaultLanguage", kDefault); }

void LocalResManager::Init() {
    const std::string path = VESKUtility::FileTools::GetDocumentPath() + "/" + LOCALRES_CFG;
    std::string text;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        if (auto data = engine::readFile(path)) text = std::move(*data);
    } else {
        std::string name = LOCALRES_CFG;
        name.resize(name.size() - std::string(".bytes").size());
        try {
            if (auto asset = engine::Resources::loadText(name)) text = asset->text();
        } catch (const std::exception& e) {
            LogUtils::LogError(std::string("to json error:") + e.what());
        }
    }
    // Text readers drop a UTF-8 byte-order mark, before the Base64 text as
    // before the JSON it carries.
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.compare(0, kMark.size(), kMark) == 0) text.erase(0, kMark.size());
    if (text.empty()) return;
    try {
        std::vector<std::uint8_t> bytes = detail::Base64Decode(text);
        if (bytes.size() >= kMark.size() &&
            std::equal(kMark.begin(), kMark.end(), bytes.begin(),
                       [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; }))
            bytes.erase(bytes.begin(), bytes.begin() + kMark.size());
        auto doc = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
        if (!doc.is_object()) throw std::runtime_error("the string table is not a JSON object");
        Table table;
        for (const auto& [lang, entries] : doc.items()) {
            if (!entries.is_object())
                throw std::runtime_error("the table of language " + lang + " is not a JSON object");
            auto& out = table[lang];
            for (const auto& [key, value] : entries.items()) out[key] = value.get<std::string>();
        }
        m_localresDic = std::move(table);
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("to json error:") + e.what());
        m_localresDic.clear();
    }
}

std::string LocalResManager::_GetCurLanguage() {
    if (!NativeDataWrapper::IsEnableUpdate()) return configValue("ArraignmentDefaultLanguage", defaultLanguage());
    std::string lang = engine::Prefs::getString("Language", "");
    std::string list = configValue("Languages", "");
    if (!list.empty()) {
        bool listed = false;
        for (std::size_t start = 0;;) {
            const std::size_t comma = list.find(',', start);
            if (list.substr(start, comma == std::string::npos ? std::string::npos : comma - start) == lang)
                listed = true;
            if (listed || comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!listed) lang = defaultLanguage();
    }
    if (lang.empty()) lang = SDKHelper::GetProperty("languageFromSDK", {}).value_or(std::string());
    return lang;
}

std::string LocalResManager::TryGetLangStr(const std::string& _key) {
    std::string lang = _GetCurLanguage();
    if (lang.empty()) lang = defaultLanguage();
    auto table = m_localresDic.find(lang);
    if (table == m_localresDic.end()) table = m_localresDic.find(defaultLanguage());
    if (table == m_localresDic.end()) return _key;
    auto it = table->second.find(_key);
    return it == table->second.end() ? _key : it->second;
}

} // namespace Client::Library
