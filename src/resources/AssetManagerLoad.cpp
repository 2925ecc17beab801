// Loads by group: task ids, the group road through the bundle manager,
// whole-bundle reads, cancellation, the boot's map load.
#include "resources/AssetManager.h"

#include "core/LogUtils.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceSettings.h"

#include "engine/async/Awaitables.h"
#include "engine/core/Format.h"

#include <algorithm>
#include <stdexcept>

namespace Client::Library {

using engine::async::Task;
using VESKUtility::LogUtils;

namespace {

// The crash reporter's tag in front of a log line it should keep.
constexpr const char* kCrashLogTag = "[CrashReport] <Log>";
constexpr const char* kMapAsset = "asset_mapping";

// Waits for a bundle load run to end; its error comes out of the co_await.
Task<void> awaitRun(AssetBundleObservable _run) {
    engine::async::TaskSource<void> done;
    engine::rx::Observer<AssetBundlePtr> o;
    o.onError = [done](std::exception_ptr e) mutable { done.setError(e); };
    o.onCompleted = [done]() mutable { done.setResult(); };
    _run.Subscribe(std::move(o));
    co_await done.task();
}

} // namespace

// ---------------------------------------------------------------- task ids

std::uint32_t AssetManager::GetLoadTaskID() {
    if (!m_taskIDQueue.empty()) {
        std::uint32_t id = m_taskIDQueue.front();
        m_taskIDQueue.pop_front();
        return id;
    }
    return m_taskID++;
}

void AssetManager::RecycleTaskID(std::uint32_t _taskID) {
    if (std::find(m_taskIDQueue.begin(), m_taskIDQueue.end(), _taskID) == m_taskIDQueue.end())
        m_taskIDQueue.push_back(_taskID);
}

std::vector<std::uint32_t> AssetManager::LoadingTaskIDs(const std::string& _groupName) const {
    auto it = m_loadingAssets.find(_groupName);
    if (it == m_loadingAssets.end()) return {};
    return {it->second.m_taskSet.begin(), it->second.m_taskSet.end()};
}

bool AssetManager::IsReadingWholeBundle(const std::string& _bundleName) const {
    return m_loadAllBundles.count(_bundleName) != 0;
}

// ---------------------------------------------------------------- loading by group

AssetObservable AssetManager::LoadAssets(const std::string& _groupName, std::uint32_t& _loadingID,
                                         const Names& _assetNames) {
    const std::uint32_t id = GetLoadTaskID();
    _loadingID = id;
    std::weak_ptr<AssetManager> weak = weak_from_this();
    // The first run uses the id handed out; every further run takes its own.
    auto firstFree = std::make_shared<bool>(true);
    const std::uint64_t generation = m_generation;
    auto subscribe = [weak, firstFree, generation, id, _groupName, _assetNames](engine::rx::Observer<AssetPtr> o) {
        auto self = weak.lock();
        if (!self) return engine::rx::Disposable::empty();
        std::uint32_t runId;
        if (*firstFree && generation == self->m_generation) runId = id;
        else runId = self->GetLoadTaskID();
        *firstFree = false;
        self->LoadAssetsAsync(_assetNames, _groupName, std::make_shared<engine::rx::Observer<AssetPtr>>(std::move(o)),
                              runId);
        return engine::rx::Disposable::empty();
    };
    return AssetObservable(engine::rx::Observable<AssetPtr>::create(subscribe), id);
}

AssetObservable AssetManager::LoadAssets(const std::string& _groupName, const Names& _assetNames) {
    std::uint32_t id = 0;
    return LoadAssets(_groupName, id, _assetNames);
}

void AssetManager::LoadAssets(const std::string& _groupName, EmptyAction _onFinished, const Names& _assetNames) {
    if (_groupName.empty() || !_assetNames) return;
    LoadAssets(_groupName, _assetNames)
        .Subscribe(
            nullptr,
            [_onFinished] {
                if (_onFinished) _onFinished();
            },
            nullptr);
}

void AssetManager::LoadAssets4CurGroup(EmptyAction _onFinished, const Names& _assetNames) {
    LoadAssets(GetCurrentGroupName(), std::move(_onFinished), _assetNames);
}

void AssetManager::ThrowLoadingException(const ObserverPtr& _observer, const std::string& _msg) {
    if (_observer && _observer->onError) _observer->onError(std::make_exception_ptr(std::runtime_error(_msg)));
}

std::string AssetManager::cancelMessage(const std::string& _groupName, std::uint32_t _taskID) {
    return std::string(kCrashLogTag) +
           engine::format("Asset [group:{0}_id:{1}] load task be canceled!", _groupName, _taskID);
}

void AssetManager::deliverCached(const std::string& _name, const std::string& _groupName,
                                 const ObserverPtr& _observer) {
    auto it = m_cachedAssets.find(_name);
    if (it == m_cachedAssets.end()) return;
    std::shared_ptr<CachedAsset> entry = it->second;
    entry->AddGroup(_groupName);
    AddAssetBundleGroup(_name, _groupName);
    if (_observer->onNext) _observer->onNext(entry->Asset());
}

bool AssetManager::groupInUse(const std::string& _groupName) const {
    for (const auto& [name, entry] : m_cachedAssets)
        if (entry->IsHaveGroup(_groupName)) return true;
    auto it = m_loadingAssets.find(_groupName);
    return it != m_loadingAssets.end() && !it->second.m_taskSet.empty();
}

Task<void> AssetManager::LoadAssetsAsync(Names _assetNames, std::string _groupName, ObserverPtr _observer,
                                         std::uint32_t _taskID) {
    auto self = shared_from_this();
    const std::uint64_t generation = m_generation;
    if (!_assetNames || _groupName.empty()) {
        RecycleTaskID(_taskID);
        ThrowLoadingException(_observer, "assetNames or groupName is null");
        co_return;
    }
    std::vector<std::string> toLoad;
    for (const auto& name : *_assetNames) {
        if (m_cachedAssets.count(name)) {
            deliverCached(name, _groupName, _observer);
        } else {
            toLoad.push_back(name);
            m_loadingAssets[_groupName].m_taskSet.insert(_taskID);
        }
    }
    if (toLoad.empty()) {
        RecycleTaskID(_taskID);
        if (_observer->onCompleted) _observer->onCompleted();
        co_return;
    }

    try {
        if (ResourceSettings::LoadFromBundle())
            co_await LoadBundleAssets(std::move(toLoad), _groupName, _observer, _taskID);
        else co_await LoadLocalAssets(std::move(toLoad), _groupName, _observer, _taskID);
    } catch (...) {
        // The per-bundle loads report their own failures; this is a last guard.
        if (generation == m_generation)
            ThrowLoadingException(_observer, engine::rx::errorMessage(std::current_exception()));
    }

    if (generation != m_generation) {
        // A deinitialisation cleared the state while this load ran: its ids
        // and cancel marks are gone, and what it loaded is not kept.
        if (!groupInUse(_groupName)) {
            if (auto bundles = AssetBundleManager::Instance()) bundles->UnloadBundles(_groupName);
        }
        ThrowLoadingException(_observer, cancelMessage(_groupName, _taskID));
        co_return;
    }
    if (auto it = m_loadingAssets.find(_groupName); it != m_loadingAssets.end()) it.value().m_taskSet.erase(_taskID);
    const bool canceled = CheckCancel(_groupName, _taskID);
    RecycleTaskID(_taskID);
    if (canceled) ThrowLoadingException(_observer, cancelMessage(_groupName, _taskID));
    else if (_observer->onCompleted) _observer->onCompleted();
}

bool AssetManager::CheckCancel(const std::string& _groupName, std::uint32_t _taskID) {
    if (!m_cancelTask.erase(_taskID)) return false;
    CheckCacheAssets(_groupName);
    return true;
}

Task<void> AssetManager::LoadBundleAssets(std::vector<std::string> _assetNames, std::string _groupName,
                                          ObserverPtr _observer, std::uint32_t _taskID) {
    auto self = shared_from_this();
    tsl::ordered_map<std::string, std::vector<std::string>> byBundle;
    for (const auto& name : _assetNames) {
        if (m_cachedAssets.count(name)) {
            deliverCached(name, _groupName, _observer);
            continue;
        }
        std::string bundle = GetAssetBundleName(name);
        if (bundle.empty()) {
            ThrowLoadingException(_observer, "Asset map record not found:" + name);
            co_return;
        }
        byBundle[bundle].push_back(name);
    }
    std::vector<Task<void>> loads;
    loads.reserve(byBundle.size());
    for (const auto& [bundle, names] : byBundle)
        loads.push_back(LoadBundleAssetsAsync(bundle, names, _groupName, _observer, _taskID));
    co_await engine::async::whenAll(std::move(loads));
}

Task<void> AssetManager::LoadBundleAssetsAsync(std::string _bundleName, std::vector<std::string> _assetNames,
                                               std::string _groupName, ObserverPtr _observer, std::uint32_t _taskID) {
    auto self = shared_from_this();
    const std::uint64_t generation = m_generation;
    auto stale = [this, generation] { return generation != m_generation; };
    std::shared_ptr<WholeRead> ownRead;
    try {
        auto bundles = AssetBundleManager::Instance();
        if (!bundles) throw std::runtime_error("the bundle manager is gone");
        AssetBundleObservable run = bundles->LoadBundles(_groupName, std::vector<std::string>{_bundleName});
        co_await awaitRun(std::move(run));
        if (stale()) co_return;
        AssetBundlePtr bundle = bundles->GetCachedBundle(_bundleName, "");
        if (!bundle) throw std::runtime_error("Can't load and download assetBundle:" + _bundleName);
        if (m_cancelTask.count(_taskID)) co_return;

        if (_assetNames.size() > 1 || IsAtlasBundle(_bundleName)) {
            // One whole read of a bundle at a time: wait for the one in flight
            // and take its assets from the cache. When they were released
            // before this load could take them, read the bundle again.
            for (auto it = m_loadAllBundles.find(_bundleName); it != m_loadAllBundles.end();
                 it = m_loadAllBundles.find(_bundleName)) {
                std::shared_ptr<WholeRead> other = it->second;
                auto finished = [other] { return other->done; };
                co_await engine::async::WaitUntil{finished};
                if (stale()) co_return;
                bool allCached = true;
                for (const auto& name : _assetNames) allCached = allCached && m_cachedAssets.count(name) != 0;
                if (!allCached) continue;
                for (const auto& name : _assetNames) {
                    std::shared_ptr<CachedAsset> entry = m_cachedAssets.find(name)->second;
                    entry->AddGroup(_groupName);
                    if (_observer->onNext) _observer->onNext(entry->Asset());
                }
                co_return;
            }
            if (!bundle->isLoaded()) throw std::runtime_error("Can't load and download assetBundle:" + _bundleName);
            ownRead = std::make_shared<WholeRead>();
            m_loadAllBundles[_bundleName] = ownRead;
            std::vector<AssetPtr> assets = co_await bundle->loadAllAssetsAsync();
            ownRead->done = true;
            if (stale()) co_return;
            m_loadAllBundles.erase(_bundleName);
            std::vector<std::string> missing = _assetNames;
            for (const auto& asset : assets) {
                CacheAsset(asset, _groupName);
                if (!asset) continue;
                auto want = std::find(_assetNames.begin(), _assetNames.end(), asset->name());
                if (want == _assetNames.end()) continue;
                missing.erase(std::remove(missing.begin(), missing.end(), asset->name()), missing.end());
                if (_observer->onNext) _observer->onNext(asset);
            }
            if (!missing.empty())
                throw std::runtime_error("Can't find asset [" + missing.front() + "] in bundle [" + _bundleName + "].");
            co_return;
        }

        AssetPtr asset = co_await bundle->loadAssetAsync(_assetNames.front());
        if (stale()) co_return;
        CacheAsset(asset, _groupName);
        if (_observer->onNext) _observer->onNext(asset);
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        if (ownRead) {
            ownRead->done = true;
            if (auto it = m_loadAllBundles.find(_bundleName); it != m_loadAllBundles.end() && it->second == ownRead)
                m_loadAllBundles.erase(it);
        }
        // A cancelled load ends with its cancel error (reported once the run
        // ends), not with what its bundle going away made of the read.
        if (!stale() && !m_cancelTask.count(_taskID)) ThrowLoadingException(_observer, engine::rx::errorMessage(error));
    }
}

Task<void> AssetManager::LoadLocalAssets(std::vector<std::string> _assetNames, std::string _groupName,
                                         ObserverPtr _observer, std::uint32_t _taskID) {
    for (const auto& name : _assetNames) {
        if (m_cachedAssets.count(name)) deliverCached(name, _groupName, _observer);
        else LoadLocalAsset(name, _groupName, _observer, _taskID);
    }
    co_return;
}

// Resources are always read from bundles on this host; the road outside
// bundles has no single-asset loader.
void AssetManager::LoadLocalAsset(const std::string&, const std::string&, const ObserverPtr&, std::uint32_t) {}

BoolObservable AssetManager::LoadConfig() { return LoadAssetMap(); }

BoolObservable AssetManager::LoadAssetMap() {
    std::string bundle = ResourceSettings::SourcesGlobalConf();
    if (ResourceSettings::LoadFromBundle()) bundle += ".asset";
    m_assetMap.clear();
    m_assetFileMap.clear();
    m_atlasBundles.clear();
    m_assetMap[kMapAsset] = bundle;
    m_assetFileMap[kMapAsset] = EXTENSTION_TXT;
    std::weak_ptr<AssetManager> weak = weak_from_this();
    auto load = LoadAssets(ResourceSettings::ResourceGroups::CONFIG, std::vector<std::string>{kMapAsset});
    std::function<bool(const AssetPtr&)> build = [weak](const AssetPtr&) {
        auto self = weak.lock();
        if (!self) throw std::runtime_error("the asset manager is gone");
        auto text = self->GetCachedTextAsset(kMapAsset);
        if (!text)
            throw std::runtime_error(std::string("no text asset \"") + kMapAsset + "\" in the configuration bundle");
        self->BuildAssetMap(std::string_view(text->text()));
        return true;
    };
    return BoolObservable(load.Stream().select<bool>(build));
}

} // namespace Client::Library

// ---------------------------------------------------------------- observable

Client::Library::ConcreteDisposable AssetObservable::Subscribe(Client::Library::AssetAction _onNext,
                                                               Client::Library::EmptyAction _onCompleted,
                                                               Client::Library::StringAction _onError) const {
    engine::rx::Observer<Client::Library::AssetPtr> o;
    if (_onNext) o.onNext = [_onNext](const Client::Library::AssetPtr& a) { _onNext(a); };
    o.onError = [_onError](std::exception_ptr e) {
        std::string msg = engine::rx::errorMessage(e);
        if (_onError) _onError(msg);
        else Client::Library::VESKUtility::LogUtils::LogError(msg);
    };
    // The run has given its task id back before it completes.
    if (_onCompleted) o.onCompleted = [_onCompleted] { _onCompleted(); };
    // The load and its callbacks run to their end: the handle stops nothing.
    Stream().subscribe(std::move(o));
    return Client::Library::ConcreteDisposable(engine::rx::Disposable::empty());
}
