// AssetBundleManager's groups: which groups hold a cached bundle, the list
// of bundles no group holds and their delayed unloading in the late phase,
// and the deinitialisation.
#include "resources/AssetBundleManager.h"
#include "resources/AssetBundleManagerInternal.h"

#include "core/LogUtils.h"

#include "engine/async/Awaitables.h"
#include "engine/core/Log.h"
#include "engine/runtime/Time.h"

#include <algorithm>

namespace Client::Library {

using engine::async::Task;
using internal::findKey;
using VESKUtility::LogUtils;

// The pointer is borrowed from the entry's shared_ptr. Growing m_cachedBundles leaves it valid;
// erasing the entry may not, so don't keep it across an unload or a suspension.
AssetBundleManager::CachedBundle* AssetBundleManager::findCached(const std::string& _bundleName) {
    auto it = findKey(m_cachedBundles, _bundleName);
    return it == m_cachedBundles.end() ? nullptr : it->second.get();
}

const AssetBundleManager::CachedBundle* AssetBundleManager::FindCachedBundle(const std::string& _bundleName) const {
    auto it = findKey(m_cachedBundles, _bundleName);
    return it == m_cachedBundles.end() ? nullptr : it->second.get();
}

std::vector<std::string> AssetBundleManager::CachedBundleNames() const {
    std::vector<std::string> out;
    for (const auto& p : m_cachedBundles) out.push_back(p.first);
    return out;
}

// A hit takes the bundle off the unload list even when the group name is empty. Such a bundle
// gains no holder and stays cached until the next UnloadBundles, of whatever group, finds it
// unheld and lists it again.
AssetBundleManager::Bundle AssetBundleManager::GetCachedBundle(const std::string& _bundleName,
                                                               const std::string& _groupName) {
    CachedBundle* c = findCached(_bundleName);
    if (!c) return nullptr;
    RemoveItemFormZeroRefBundlesList(_bundleName);
    if (!_groupName.empty()) {
        c->AddGroup(_groupName);
        AddDepsGroup(_bundleName, _groupName);
    }
    return c->Resource();
}

void AssetBundleManager::AddBundleGroup(const std::string& _bundleName, const std::string& _groupName) {
    CachedBundle* c = findCached(_bundleName);
    if (!c) {
        engine::Log::error("Can't find [" + _bundleName + "] in cacheBundles.");
        return;
    }
    RemoveItemFormZeroRefBundlesList(_bundleName);
    c->AddGroup(_groupName);
    AddDepsGroup(_bundleName, _groupName);
}

// Dependencies need the group too, or they could be unloaded under a bundle still in use. One that
// is not cached is logged and skipped, and the rest still get the group.
void AssetBundleManager::AddDepsGroup(const std::string& _bundleName, const std::string& _groupName) {
    for (const auto& d : GetDependencies(_bundleName)) {
        CachedBundle* c = findCached(d);
        if (!c) {
            engine::Log::error("Can't find [" + d + "] in cacheBundles.");
            continue;
        }
        RemoveItemFormZeroRefBundlesList(d);
        c->AddGroup(_groupName);
    }
}

// Stops at the first name that is not cached; names handled before it keep the group, and no
// dependencies are reached.
void AssetBundleManager::AddBundlesGroup(const std::string& _groupName, const Names& _bundleNames) {
    if (!_bundleNames) return;
    for (const auto& n : *_bundleNames) {
        CachedBundle* c = findCached(n);
        if (!c) {
            engine::Log::error("Can't find [" + n + "] in cacheBundles.");
            return;
        }
        RemoveItemFormZeroRefBundlesList(n);
        c->AddGroup(_groupName);
    }
    auto deps = GetDependencies(_bundleNames, _groupName);
    if (!deps) return;
    for (const auto& d : *deps) {
        // A dependency that is also a requested name got the group in the first loop.
        if (std::find(_bundleNames->begin(), _bundleNames->end(), d) != _bundleNames->end()) continue;
        CachedBundle* c = findCached(d);
        if (!c) {
            engine::Log::error("Can't find [" + d + "] in cacheBundles.");
            return;
        }
        RemoveItemFormZeroRefBundlesList(d);
        c->AddGroup(_groupName);
    }
}

// The sweep covers all cached bundles, not just those this group held, so it also lists bundles
// that never had a holder. A bundle already waiting keeps its remaining time: with 12 seconds left
// it stays at 12 and does not go back to 30.
void AssetBundleManager::UnloadBundles(const std::string& _groupName) {
    for (auto& [name, c] : m_cachedBundles) {
        c->RemoveGroup(_groupName);
        if (!c->IsReferenced()) AddItemToZeroRefBundlesList(name, MAX_LIFE_TIME);
    }
}

// Names stay unique in the list, which is why removal can stop at the first match.
bool AssetBundleManager::AddItemToZeroRefBundlesList(const std::string& _key, float _lifeTime) {
    for (const auto& e : m_zeroRefBundles)
        if (e.m_keyName == _key) return false;
    m_zeroRefBundles.push_back({_key, _lifeTime});
    return true;
}

bool AssetBundleManager::RemoveItemFormZeroRefBundlesList(const std::string& _key) {
    for (auto it = m_zeroRefBundles.begin(); it != m_zeroRefBundles.end(); ++it)
        if (it->m_keyName == _key) {
            m_zeroRefBundles.erase(it);
            return true;
        }
    return false;
}

// A bundle that is not cached counts as unloaded, so the release pass can drop its stale list
// item. False means a group still holds it; a listed item then stays and is tried again on the
// next pass.
bool AssetBundleManager::UnloadAssetBundle(const std::string& _bundleName) {
    auto it = findKey(m_cachedBundles, _bundleName);
    if (it == m_cachedBundles.end()) return true;
    if (it->second->IsReferenced()) {
        LogUtils::LogError("UnloadAssetBundle:" + _bundleName + " error.");
        return false;
    }
    // This copy keeps the record alive past the erase, so Unload runs when lookups no longer find
    // the bundle.
    auto entry = it->second;
    m_cachedBundles.erase(it);
    entry->Unload(true);
    return true;
}

// Only ends the waiting time. The unloading itself happens in the next release pass, which still
// refuses bundles that a group holds.
void AssetBundleManager::UnloadZeroRefBundles() {
    for (auto& e : m_zeroRefBundles)
        if (e.m_lifeTime > 0) e.m_lifeTime = 0;
}

void AssetBundleManager::AutoReleaseLateUpdate() {
    const float dt = engine::Time::unscaledDeltaTime();
    for (auto& e : m_zeroRefBundles) {
        if (e.m_lifeTime > 0) e.m_lifeTime -= dt;
        // An item that runs out is unloaded in the same pass: 0.25 seconds left and a frame of 0.5
        // gives -0.25. Its name is set aside, because erasing from m_zeroRefBundles here would
        // invalidate the running loop.
        if (e.m_lifeTime <= 0 && UnloadAssetBundle(e.m_keyName)) {
            m_removeItemList.push_back(e.m_keyName);
            m_needClearZeroRefBundles = true;
        }
    }
    if (m_needClearZeroRefBundles) {
        m_needClearZeroRefBundles = false;
        for (const auto& n : m_removeItemList) RemoveItemFormZeroRefBundlesList(n);
        m_removeItemList.clear();
    }
}

void AssetBundleManager::ModuleLateUpdate(float, float) {
    if (IsInitialized()) AutoReleaseLateUpdate();
}

void AssetBundleManager::DeInit() {
    if (m_deIniting) return; // the running one ends the job
    // Set before the task starts, so a repeated call cannot start a second teardown.
    m_deIniting = true;
    DeInitTask();
}

Task<void> AssetBundleManager::DeInitTask() {
    // Keeps the manager alive while the task is suspended between frames.
    auto self = shared_from_this();
    LogUtils::LogFormat("一共有{0}个正在加载的Bundle.", m_loadingBundles.size());
    float waited = 0;
    for (;;) {
        co_await engine::async::NextFrame{};
        // Adds one fixed step per rendered frame, so the limit counts frames and not clock time:
        // with a step of 0.02 it is about 150 frames, or 2.5 seconds at 60 frames per second. On
        // timeout the names still loading are logged and the teardown goes on.
        waited += engine::Time::fixedDeltaTime();
        if (waited >= 3.0f) {
            std::string names;
            for (const auto& n : m_loadingBundles) names += n + "\n";
            LogUtils::LogErrorFormat("还有这些Bundle正在加载{0}", names);
            break;
        }
        if (m_loadingBundles.empty()) break;
    }
    LogUtils::Log("所有正在加载的Bundle取消完成.");
    // From here to the end nothing suspends, so no other task resumes amid a half-cleared state.
    // The list is emptied before the bundles unload, and bundles still held by groups are unloaded
    // too.
    auto cached = std::move(m_cachedBundles);
    m_cachedBundles.clear();
    for (auto& [name, c] : cached) c->Unload(true);
    m_encodedAssetsMapping.clear();
    m_cacheDependencies.clear();
    m_loadingBundles.clear();
    m_needClearZeroRefBundles = false;
    m_removeItemList.clear();
    m_zeroRefBundles.clear();
    if (m_bundleManifest) {
        // Callers of Manifest() may still share this object, so it is marked destroyed before the
        // manager lets go of its own reference.
        m_bundleManifest->markDestroyed();
        m_bundleManifest->onDestroy();
    }
    m_bundleManifest.reset();
    m_isInit = false;
    m_deIniting = false;
}

} // namespace Client::Library
