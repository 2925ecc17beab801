// The asset cache: entries held by groups, group unloads, deinitialisation.
#include "resources/AssetManager.h"

#include "core/LogUtils.h"
#include "resources/AssetBundleManager.h"

#include "engine/async/Awaitables.h"
#include "engine/runtime/Memory.h"
#include "engine/runtime/Time.h"

namespace Client::Library {

using engine::async::Task;
using VESKUtility::LogUtils;

// ---------------------------------------------------------------- cache and groups

void AssetManager::CacheAsset(const AssetPtr& _asset, const std::string& _groupName) {
    if (!_asset) {
        LogUtils::LogError("CacheAsset error, asset is null. groupName = " + _groupName);
        return;
    }
    const std::string& name = _asset->name();
    auto it = m_cachedAssets.find(name);
    if (it == m_cachedAssets.end()) {
        m_cachedAssets.emplace(name, std::make_shared<CachedAsset>(_asset, _groupName));
        return;
    }
    // A sprite wins over the texture of the same name.
    if (std::dynamic_pointer_cast<engine::Texture2D>(it->second->Asset()) &&
        std::dynamic_pointer_cast<engine::Sprite>(_asset)) {
        it.value() = std::make_shared<CachedAsset>(_asset, _groupName);
        return;
    }
    it->second->AddGroup(_groupName);
}

AssetPtr AssetManager::GetCachedAsset(const std::string& _name) const {
    auto it = m_cachedAssets.find(_name);
    return it == m_cachedAssets.end() ? nullptr : it->second->Asset();
}

std::shared_ptr<engine::AudioClip> AssetManager::GetCachedAudioClip(const std::string& _name) const {
    return GetCachedAsset<engine::AudioClip>(_name);
}
std::shared_ptr<engine::Sprite> AssetManager::GetCachedSprite(const std::string& _name) const {
    return GetCachedAsset<engine::Sprite>(_name);
}
std::shared_ptr<engine::ObjectTemplate> AssetManager::GetCachedGameObject(const std::string& _name) const {
    return GetCachedAsset<engine::ObjectTemplate>(_name);
}
std::shared_ptr<engine::Material> AssetManager::GetCachedMaterial(const std::string& _name) const {
    return GetCachedAsset<engine::Material>(_name);
}
std::shared_ptr<engine::TextAsset> AssetManager::GetCachedTextAsset(const std::string& _name) const {
    return GetCachedAsset<engine::TextAsset>(_name);
}
std::shared_ptr<engine::Texture2D> AssetManager::GetCachedTexture2D(const std::string& _name) const {
    return GetCachedAsset<engine::Texture2D>(_name);
}

const AssetManager::CachedAsset* AssetManager::FindCachedAsset(const std::string& _name) const {
    auto it = m_cachedAssets.find(_name);
    return it == m_cachedAssets.end() ? nullptr : it->second.get();
}

std::vector<std::string> AssetManager::CachedAssetNames() const {
    std::vector<std::string> out;
    out.reserve(m_cachedAssets.size());
    for (const auto& [name, entry] : m_cachedAssets) out.push_back(name);
    return out;
}

void AssetManager::AddAssetBundleGroup(const std::string& _assetName, const std::string& _groupName) {
    std::string bundle = GetAssetBundleName(_assetName);
    if (bundle.empty()) {
        LogUtils::LogError("can't find [" + _assetName + "] mapping bundle.");
        return;
    }
    if (auto bundles = AssetBundleManager::Instance()) bundles->AddBundleGroup(bundle, _groupName);
}

void AssetManager::UnloadAssets(const std::string& _groupName) {
    if (auto it = m_loadingAssets.find(_groupName); it != m_loadingAssets.end())
        m_cancelTask.insert(it->second.m_taskSet.begin(), it->second.m_taskSet.end());
    CheckCacheAssets(_groupName);
}

void AssetManager::CheckCacheAssets(const std::string& _groupName) {
    std::vector<std::string> released;
    for (auto it = m_cachedAssets.begin(); it != m_cachedAssets.end(); ++it) {
        it.value()->RemoveGroup(_groupName);
        if (!it->second->IsReferenced()) {
            released.push_back(it->first);
            it.value()->Unload();
        }
    }
    for (const auto& name : released) m_cachedAssets.erase(name);
    if (auto bundles = AssetBundleManager::Instance()) bundles->UnloadBundles(_groupName);
}

void AssetManager::UnloadUnusedAssets() { engine::Memory::unloadUnusedAssets(); }

void AssetManager::DeInit() {
    if (m_deIniting) return; // the running one ends the job
    m_deIniting = true;
    DeInitTask();
}

Task<void> AssetManager::DeInitTask() {
    auto self = shared_from_this();
    for (const auto& [group, unit] : m_loadingAssets) m_cancelTask.insert(unit.m_taskSet.begin(), unit.m_taskSet.end());
    LogUtils::LogFormat("一共有{0}个正在加载中的资源.", m_cancelTask.size());
    float waited = 0;
    for (;;) {
        co_await engine::async::NextFrame{};
        waited += engine::Time::fixedDeltaTime();
        if (waited >= DEINIT_WAIT || m_cancelTask.empty()) break;
    }
    LogUtils::Log("所有正在加载的资源取消完成.");
    for (auto& [name, entry] : m_cachedAssets) entry->Unload();
    m_cachedAssets.clear();
    m_assetMap.clear();
    m_assetFileMap.clear();
    m_atlasBundles.clear();
    m_loadingAssets.clear();
    for (auto& [name, read] : m_loadAllBundles) read->done = true;
    m_loadAllBundles.clear();
    m_cancelTask.clear();
    m_taskIDQueue.clear();
    m_taskID = 0;
    ++m_generation;
    m_deIniting = false;
    if (auto bundles = AssetBundleManager::Instance()) bundles->DeInit();
}

} // namespace Client::Library
