// The asset map: asset names to bundles, atlas bundles, source paths.
#include "resources/AssetManager.h"

#include "resources/ResourceSettings.h"

#include "engine/core/Utf16.h"

#include <stdexcept>

namespace Client::Library {

namespace {

bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Map text as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16 text (by its
// mark) is converted.
std::string mapText(std::string_view raw) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(raw[i]); };
    if (raw.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return std::string(raw.substr(3));
    if (raw.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
        const bool little = at(0) == 0xFF;
        std::u16string units;
        for (std::size_t i = 2; i + 1 < raw.size(); i += 2)
            units.push_back(static_cast<char16_t>(little ? at(i) | (at(i + 1) << 8) : (at(i) << 8) | at(i + 1)));
        return engine::toUtf8(units);
    }
    return std::string(raw);
}

// Lines ended by LF, CR or CR LF.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    bool pending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(std::move(cur));
            cur.clear();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
            pending = true;
        }
    }
    if (pending) out.push_back(std::move(cur));
    return out;
}

} // namespace

// ---------------------------------------------------------------- asset map


void AssetManager::BuildAssetMap(const Bytes& _text) {
    BuildAssetMap(std::string_view(reinterpret_cast<const char*>(_text.data()), _text.size()));
}

void AssetManager::BuildAssetMap(std::string_view _text) {
    m_assetMap.clear();
    const bool fromBundle = ResourceSettings::LoadFromBundle();
    for (const std::string& line : splitLines(mapText(_text))) {
        if (line.empty()) continue;
        const std::size_t first = line.find(DELIMITER_MAP);
        if (first == std::string::npos) throw std::out_of_range("asset map line without a comma: \"" + line + "\"");
        const std::size_t second = line.find(DELIMITER_MAP, first + 1);
        const std::size_t last = line.rfind(DELIMITER_MAP);
        std::string name = line.substr(0, first);
        std::string bundle = line.substr(last + 1);
        if (fromBundle && !endsWith(bundle, ".asset")) bundle += ".asset";
        m_assetMap.try_emplace(name, bundle);
        // The flag is the character just before the last comma, on every
        // line: on a line of two fields that is the name's last character.
        if (last > 0 && line[last - 1] == ResourceSettings::MARK_ATLAS) m_atlasBundles.insert(bundle);
        if (!fromBundle && second != std::string::npos && second >= first + 2)
            m_assetFileMap.try_emplace(name, line.substr(first + 1, second - first - 1));
    }
}

std::string AssetManager::GetEditorAssetPath(const std::string& _assetName, const std::string& _bundleName) const {
    std::string path = "Assets/" + _bundleName;
    const std::size_t slash = _bundleName.rfind('/');
    if (slash != std::string::npos && slash >= 3 && _bundleName.compare(slash - 3, 3, FOLDER_BUILD_BY_FILE) == 0)
        return path;
    path += "/" + _assetName;
    if (auto it = m_assetFileMap.find(_assetName); it != m_assetFileMap.end()) path += it->second;
    return path;
}

std::string AssetManager::GetAssetBundleName(const std::string& _assetName) const {
    auto it = m_assetMap.find(_assetName);
    return it == m_assetMap.end() ? std::string() : it->second;
}

std::optional<std::string> AssetManager::GetAssetFileExtension(const std::string& _assetName) const {
    auto it = m_assetFileMap.find(_assetName);
    if (it == m_assetFileMap.end()) return std::nullopt;
    return it->second;
}

} // namespace Client::Library
