#include "resources/AssetManager.h"

#include "core/LogUtils.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceSettings.h"
#include "update/FileTools.h"

#include "engine/async/Awaitables.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Utf16.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Time.h"

#include <algorithm>
#include <stdexcept>

namespace Client::Library {

using engine::async::Task;
using VESKUtility::LogUtils;

namespace {

// The crash reporter's tag in front of a log line it should keep.
constexpr const char* kCrashLogTag = "[CrashReport] <Log>";
constexpr const char* kMapAsset = "asset_mapping";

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

// ---------------------------------------------------------------- asset map

AssetManager::AssetManager() {
    m_assetMap.reserve(8192);
    m_assetFileMap.reserve(8192);
    m_cachedAssets.reserve(1024);
}

void AssetManager::BuildAssetMap(const Bytes& _text) {
    BuildAssetMap(std::string_view(reinterpret_cast<const char*>(_text.data()), _text.size()));
}

void AssetManager::BuildAssetMap(std::string_view _text) {
    m_assetMap.clear();
    const bool fromBundle = ResourceSettings::LoadFromBundle();
    for (const std::string& line : splitLines(mapText(_text))) {
        if (line.empty()) continue;
        const std::size_t first = line.find(DELIMITER_MAP);
        if (first == std::string::npos)
            throw std::out_of_range("asset map line without a comma: \"" + line + "\"");
        const std::size_t second = line.find(DELIMITER_MAP, first + 1);
        const std::size_t last = line.rfind(DELIMITER_MAP);
        std::string name = line.substr(0, first);
        std::string bundle = line.substr(last + 1);
        if (fromBundle && !endsWith(bundle, ".asset")) bundle += ".asset";
        m_assetMap.try_emplace(name, bundle);
        // The flag is a field of its own only when the line has its four
        // fields: name, extension, flag, bundle.
        const bool hasFlagField = second != std::string::npos && second != last;
        if (hasFlagField && line[last - 1] == ResourceSettings::MARK_ATLAS) m_atlasBundles.insert(bundle);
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

AssetObservable AssetManager::LoadAssets(const std::string& _groupName, std::uint32_t& _loadingID, const Names& _assetNames) {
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
        self->LoadAssetsAsync(_assetNames, _groupName, std::make_shared<engine::rx::Observer<AssetPtr>>(std::move(o)), runId);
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
    LoadAssets(_groupName, _assetNames).Subscribe(nullptr, [_onFinished] {
        if (_onFinished) _onFinished();
    }, nullptr);
}

void AssetManager::LoadAssets4CurGroup(EmptyAction _onFinished, const Names& _assetNames) {
    LoadAssets(GetCurrentGroupName(), std::move(_onFinished), _assetNames);
}

void AssetManager::ThrowLoadingException(const ObserverPtr& _observer, const std::string& _msg) {
    if (_observer && _observer->onError) _observer->onError(std::make_exception_ptr(std::runtime_error(_msg)));
}

std::string AssetManager::cancelMessage(const std::string& _groupName, std::uint32_t _taskID) {
    return std::string(kCrashLogTag) + engine::format("Asset [group:{0}_id:{1}] load task be canceled!", _groupName, _taskID);
}

void AssetManager::deliverCached(const std::string& _name, const std::string& _groupName, const ObserverPtr& _observer) {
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
        if (ResourceSettings::LoadFromBundle()) co_await LoadBundleAssets(std::move(toLoad), _groupName, _observer, _taskID);
        else co_await LoadLocalAssets(std::move(toLoad), _groupName, _observer, _taskID);
    } catch (...) {
        // The per-bundle loads report their own failures; this is a last guard.
        if (generation == m_generation) ThrowLoadingException(_observer, engine::rx::errorMessage(std::current_exception()));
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
        if (!stale()) ThrowLoadingException(_observer, engine::rx::errorMessage(error));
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
        if (!text) throw std::runtime_error(std::string("no text asset \"") + kMapAsset + "\" in the configuration bundle");
        self->BuildAssetMap(std::string_view(text->text()));
        return true;
    };
    return BoolObservable(load.Stream().select<bool>(build));
}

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
    if (std::dynamic_pointer_cast<engine::Texture2D>(it->second->Asset()) && std::dynamic_pointer_cast<engine::Sprite>(_asset)) {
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

void AssetManager::UnloadUnusedAssets() { engine::Resources::unloadUnusedAssets(); }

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

// ---------------------------------------------------------------- immediate loads

AssetPtr AssetManager::LoadAssetsImmediately(const std::string& _assetName, const std::string& _groupName) {
    std::string bundleName = GetAssetBundleName(_assetName);
    if (bundleName.empty()) return nullptr;
    if (!ResourceSettings::LoadFromBundle()) return nullptr;
    auto bundles = AssetBundleManager::Instance();
    if (!bundles) return nullptr;
    AssetBundlePtr bundle = bundles->GetCachedBundle(bundleName, _groupName);
    if (!bundle || !bundle->isLoaded()) return nullptr;
    AssetPtr asset = bundle->loadAsset(_assetName);
    if (asset) CacheAsset(asset, _groupName);
    return asset;
}

std::optional<AssetManager::Bytes> AssetManager::LoadLua(const std::string& _fileName) {
    if (!ResourceSettings::LoadLuaFromBundle()) return std::nullopt;
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(LoadAssetsImmediately(_fileName, ResourceSettings::ResourceGroups::LUA));
    if (!text) return std::nullopt;
    return text->bytes();
}

const std::string& AssetManager::ExternalPath() {
    if (!s_externalPath) {
        s_externalPath = VESKUtility::FileTools::GetAndroidInternalFilesDir();
        LogUtils::Log("ExternalPath:" + *s_externalPath);
    }
    return *s_externalPath;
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

// ---- offered to Lua ----
#include "engine/lua/Lua.h"

namespace {
using Client::Library::AssetManager;
using Client::Library::AssetPtr;

VESK_LUA_BINDINGS(bindAssetManager) {
    lua.bindClass<AssetObservable>("AssetObservable")
        .property("TaskId", &AssetObservable::TaskId)
        .method("Subscribe", [](const AssetObservable& o, Client::Library::AssetAction n, Client::Library::EmptyAction c,
                                Client::Library::StringAction e) { return o.Subscribe(std::move(n), std::move(c), std::move(e)); });
    using M = AssetManager;
    using Names = M::Names;
    lua.bindClass<M>("Client.Library.AssetManager")
        .staticProperty("Instance", [] { return M::Instance(); })
        .staticProperty("ExternalPath", [] { return M::ExternalPath(); })
        .constant("__DELIMITER_MAP", std::string(1, M::DELIMITER_MAP))
        .constant("__FOLDER_BUILD_BY_FILE", std::string(M::FOLDER_BUILD_BY_FILE))
        .constant("__EXTENSTION_TXT", std::string(M::EXTENSTION_TXT))
        .constant("__EXTENSTION_PB", std::string(M::EXTENSTION_PB))
        .method("LoadAssets", [](M& m, const std::string& g, const Names& n) { return m.LoadAssets(g, n); })
        .method("LoadAssets", [](M& m, const std::string& g, Client::Library::EmptyAction f, const Names& n) {
            m.LoadAssets(g, std::move(f), n);
        })
        .method("LoadAssets4CurGroup", &M::LoadAssets4CurGroup)
        .method("GetCurrentGroupName", [](const M& m) { return m.GetCurrentGroupName(); })
        .method("SetCurrentGroupName", &M::SetCurrentGroupName)
        .method("LoadConfig", &M::LoadConfig)
        .method("LoadAssetMap", &M::LoadAssetMap)
        .method("GetLoadTaskID", &M::GetLoadTaskID)
        .method("RecycleTaskID", &M::RecycleTaskID)
        .method("BuildAssetMap", [](M& m, const std::string& text) { m.BuildAssetMap(std::string_view(text)); })
        .method("IsAtlasBundle", &M::IsAtlasBundle)
        .method("GetEditorAssetPath", &M::GetEditorAssetPath)
        .method("CacheAsset", &M::CacheAsset)
        .method("GetCachedAsset", [](const M& m, const std::string& n) { return m.GetCachedAsset(n); })
        .method("GetCachedAudioClip", &M::GetCachedAudioClip)
        .method("GetCachedSprite", &M::GetCachedSprite)
        .method("GetCachedGameObject", &M::GetCachedGameObject)
        .method("GetCachedMaterial", &M::GetCachedMaterial)
        .method("GetCachedTextAsset", &M::GetCachedTextAsset)
        .method("GetCachedTexture2D", &M::GetCachedTexture2D)
        .method("AddAssetBundleGroup", &M::AddAssetBundleGroup)
        .method("UnloadAssets", &M::UnloadAssets)
        .method("CheckCacheAssets", &M::CheckCacheAssets)
        .method("UnloadUnusedAssets", &M::UnloadUnusedAssets)
        .method("DeInit", &M::DeInit)
        .method("LoadAssetsImmediately", &M::LoadAssetsImmediately)
        .method("LoadLua", &M::LoadLua)
        .method("ModuleUpdate", &M::ModuleUpdate)
        .method("ModuleLateUpdate", &M::ModuleLateUpdate)
        .method("ModuleFixedUpdate", &M::ModuleFixedUpdate)
        .method("OnShutdown", &M::OnShutdown)
        .method("OnRestart", &M::OnRestart)
        .method("Initialize", &M::Initialize)
        .property("Priority", &M::Priority)
        .property("ShutDownPriority", &M::ShutDownPriority)
        .property("RestartPriority", &M::RestartPriority)
        .property("EnableUpdate", &M::EnableUpdate)
        .property("EnableRestart", &M::EnableRestart);
}
} // namespace
