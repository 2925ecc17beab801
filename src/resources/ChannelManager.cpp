#include "resources/ChannelManager.h"

#include "platform/FileTools.h"
#include "platform/JsonUtil.h"
#include "platform/NativeDataWrapper.h"
#include "resources/ObfuscatedAssetBundleFile.h"

#include "engine/core/FileUtil.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {
std::optional<std::string> member(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw std::invalid_argument(std::string("member ") + key + " is not a string");
    return it->get<std::string>();
}
} // namespace

ChannelManager::CChannelConfig ChannelManager::Parse(const std::string& _text) {
    JsonUtil::CheckText(_text); // a NUL byte would end the text early; deep nesting
    auto j = nlohmann::json::parse(_text);
    if (!j.is_object()) throw std::invalid_argument("the channel file is not a JSON object");
    CChannelConfig c;
    c.m_zoneTag = member(j, "m_zoneTag");
    c.m_channel = member(j, "m_channel");
    c.m_encodeAssets = member(j, "m_encodeAssets");
    c.m_encodeSuffix = member(j, "m_encodeSuffix");
    c.m_obfuscateAssets = member(j, "m_obfuscateAssets");
    return c;
}

void ChannelManager::Init() {
    std::string text;
    std::string path = VESKUtility::FileTools::GetDocumentPath() + "/" + __CHANNEL_CFG;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        auto data = engine::readFile(path);
        if (!data) throw std::runtime_error("cannot read " + path);
        text = std::move(*data);
    } else if (auto res = engine::Resources::loadText("channel")) {
        text = res->text();
    }
    if (text.empty()) return;

    // Parsed whole before anything is applied.
    ObfuscateOptionPtr option;
    ConfigPtr config;
    try {
        config = std::make_shared<CChannelConfig>(Parse(text));
        option = ObfuscatedAssetBundleFile::ConvertObfuscateOption(config->m_encodeAssets == "1",
                                                                   config->m_encodeSuffix.value_or(""), true,
                                                                   config->m_obfuscateAssets == "1", "");
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("ReadChannelConfig error:") + e.what());
        m_channelConfig = nullptr;
        return;
    }
    m_channelConfig = config;
    NativeDataWrapper::SetZoneTag(config->m_zoneTag.value_or(""));
    NativeDataWrapper::SetObfuscateOption(option);
}

} // namespace Client::Library
