/*
 * Reads assets at once from bundles that are already loaded, and serves script sources the same
 * way. An asset name is mapped to its bundle, the bundle is taken from the bundle manager's cache
 * for the group, and the asset found in it goes into the asset cache under that group. No step
 * here starts a bundle load, so the bundle has to be loaded beforehand.
 */
#include "resources/AssetManager.h"

#include "core/LogUtils.h"
#include "platform/FileTools.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceSettings.h"

namespace Client::Library {

using VESKUtility::LogUtils;

AssetManager::AssetManager() {
    // Room for the expected entries, to avoid rehashing while the tables fill; not an upper limit.
    m_assetMap.reserve(8192);
    m_assetFileMap.reserve(8192);
    m_cachedAssets.reserve(1024);
}

// ---------------------------------------------------------------- immediate loads

AssetPtr AssetManager::LoadAssetsImmediately(const std::string& _assetName, const std::string& _groupName) {
    std::string bundleName = GetAssetBundleName(_assetName);
    if (bundleName.empty()) return nullptr;
    if (!ResourceSettings::LoadFromBundle()) return nullptr;
    auto bundles = AssetBundleManager::Instance();
    if (!bundles) return nullptr;
    // The group takes hold of the bundle and its dependencies here, before the asset is read, so
    // it keeps them even when the asset turns out to be missing.
    AssetBundlePtr bundle = bundles->GetCachedBundle(bundleName, _groupName);
    if (!bundle || !bundle->isLoaded()) return nullptr;
    AssetPtr asset = bundle->loadAsset(_assetName);
    if (asset) CacheAsset(asset, _groupName);
    return asset;
}

std::optional<AssetManager::Bytes> AssetManager::LoadLua(const std::string& _fileName) {
    if (!ResourceSettings::LoadLuaFromBundle()) return std::nullopt;
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(
        LoadAssetsImmediately(_fileName, ResourceSettings::ResourceGroups::LUA));
    // A missing source (no map entry, bundle not loaded, not a text asset)
    // is an empty array; nothing at all means scripts are not read from bundles.
    if (!text) return Bytes{};
    return text->bytes();
}

const std::string& AssetManager::ExternalPath() {
    // The optional tells "not fetched yet" from a fetched empty path, so an empty result is kept
    // as well and not asked for again.
    if (!s_externalPath) {
        s_externalPath = VESKUtility::FileTools::GetAndroidInternalFilesDir();
        LogUtils::Log("ExternalPath:" + *s_externalPath);
    }
    return *s_externalPath;
}

} // namespace Client::Library
