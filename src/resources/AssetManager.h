#pragma once
// The road by which the game reads what it shows: assets asked for by name
// and group. The asset map names each asset's bundle; the bundle manager
// loads the bundle for the group; the asset is read from it, cached and held
// by the group until the group is unloaded. Every load carries a task id so
// that unloading its group cancels it. Main thread only.
#include "core/Delegates.h"
#include "core/Observables.h"
#include "core/Singleton.h"
#include "resources/AssetObservable.h"
#include "resources/CachedResource.h"

#include "engine/async/Task.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/Assets.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

namespace Client::Library {

class AssetManager : public Base::Singleton<AssetManager>, public std::enable_shared_from_this<AssetManager> {
public:
    using Names = std::optional<std::vector<std::string>>;
    using Bytes = std::vector<std::uint8_t>;
    using ObserverPtr = std::shared_ptr<engine::rx::Observer<AssetPtr>>;

    // A loaded asset with the groups that hold it.
    class CachedAsset : public CachedResource<AssetPtr> {
    public:
        CachedAsset(AssetPtr _asset, const std::string& _groupName) : CachedResource(std::move(_asset), _groupName) {}
        const AssetPtr& Asset() const { return m_resource; }
        // Drops the record's reference to the asset.
        void Unload() { m_resource.reset(); }
    };
    // The task ids of one group's loads in flight.
    struct AssetUnit {
        std::set<std::uint32_t> m_taskSet;
    };

    // Map format constants.
    static constexpr char DELIMITER_MAP = ',';
    static constexpr const char* FOLDER_BUILD_BY_FILE = "/bg";
    static constexpr const char* EXTENSTION_TXT = ".txt";
    static constexpr const char* EXTENSTION_PB = ".bytes";
    // The deinitialisation waits at most this long (counted in fixed steps)
    // for the cancelled loads to end.
    static constexpr float DEINIT_WAIT = 3.0f;

    AssetManager();

    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }
    void Initialize() override { Init(); }
    void Init() {}

    // ---- asset map ----
    // Parses map text into the tables; throws std::out_of_range on a
    // non-empty line without a comma (the lines before it stay).
    void BuildAssetMap(std::string_view _text);
    void BuildAssetMap(const Bytes& _text);
    bool IsAtlasBundle(const std::string& _bundleName) const { return m_atlasBundles.count(_bundleName) != 0; }
    std::string GetEditorAssetPath(const std::string& _assetName, const std::string& _bundleName) const;
    // The bundle an asset maps to; empty when it has no entry.
    std::string GetAssetBundleName(const std::string& _assetName) const;

    // ---- loading by group ----
    AssetObservable LoadAssets(const std::string& _groupName, std::uint32_t& _loadingID, const Names& _assetNames);
    AssetObservable LoadAssets(const std::string& _groupName, const Names& _assetNames);
    void LoadAssets(const std::string& _groupName, EmptyAction _onFinished, const Names& _assetNames);
    void LoadAssets4CurGroup(EmptyAction _onFinished, const Names& _assetNames);
    const std::string& GetCurrentGroupName() const { return m_currentGroupName; }
    void SetCurrentGroupName(const std::string& _groupName) { m_currentGroupName = _groupName; }
    // The boot entry: loads the asset map under group "config".
    BoolObservable LoadConfig();
    BoolObservable LoadAssetMap();
    std::uint32_t GetLoadTaskID();
    void RecycleTaskID(std::uint32_t _taskID);

    // ---- cache, groups and unloading ----
    void CacheAsset(const AssetPtr& _asset, const std::string& _groupName);
    AssetPtr GetCachedAsset(const std::string& _name) const;
    template <typename T>
    std::shared_ptr<T> GetCachedAsset(const std::string& _name) const {
        return std::dynamic_pointer_cast<T>(GetCachedAsset(_name));
    }
    std::shared_ptr<engine::AudioClip> GetCachedAudioClip(const std::string& _name) const;
    std::shared_ptr<engine::Sprite> GetCachedSprite(const std::string& _name) const;
    std::shared_ptr<engine::ObjectTemplate> GetCachedGameObject(const std::string& _name) const;
    std::shared_ptr<engine::Material> GetCachedMaterial(const std::string& _name) const;
    std::shared_ptr<engine::TextAsset> GetCachedTextAsset(const std::string& _name) const;
    std::shared_ptr<engine::Texture2D> GetCachedTexture2D(const std::string& _name) const;
    void AddAssetBundleGroup(const std::string& _assetName, const std::string& _groupName);
    void UnloadAssets(const std::string& _groupName);
    void CheckCacheAssets(const std::string& _groupName);
    void UnloadUnusedAssets();
    // Starts the deinitialisation and returns at once.
    void DeInit();
    bool IsDeIniting() const { return m_deIniting; }

    // ---- immediate loads and script sources ----
    // The asset read now from its already loaded bundle (held by the group);
    // null when unmapped, the bundle is not loaded or it lacks the asset.
    AssetPtr LoadAssetsImmediately(const std::string& _assetName, const std::string& _groupName);
    // The bytes of a Lua source of the "lua" group's bundles; empty bytes when
    // the source is not found, nullopt only when scripts are not read from
    // bundles.
    std::optional<Bytes> LoadLua(const std::string& _fileName);
    // The device's external storage folder, fetched once per process.
    static const std::string& ExternalPath();

    // ---- inspection ----
    const CachedAsset* FindCachedAsset(const std::string& _name) const;
    std::vector<std::string> CachedAssetNames() const;
    // Task ids of a group's loads in flight (empty when it has none).
    std::vector<std::uint32_t> LoadingTaskIDs(const std::string& _groupName) const;
    std::size_t CancelledTaskCount() const { return m_cancelTask.size(); }
    std::size_t AssetMapSize() const { return m_assetMap.size(); }
    std::optional<std::string> GetAssetFileExtension(const std::string& _assetName) const;
    bool IsReadingWholeBundle(const std::string& _bundleName) const;

private:
    // A whole-bundle read in flight.
    struct WholeRead {
        bool done = false;
    };

    engine::async::Task<void> LoadAssetsAsync(Names _assetNames, std::string _groupName, ObserverPtr _observer,
                                              std::uint32_t _taskID);
    engine::async::Task<void> LoadBundleAssets(std::vector<std::string> _assetNames, std::string _groupName,
                                               ObserverPtr _observer, std::uint32_t _taskID);
    engine::async::Task<void> LoadLocalAssets(std::vector<std::string> _assetNames, std::string _groupName,
                                              ObserverPtr _observer, std::uint32_t _taskID);
    engine::async::Task<void> LoadBundleAssetsAsync(std::string _bundleName, std::vector<std::string> _assetNames,
                                                    std::string _groupName, ObserverPtr _observer,
                                                    std::uint32_t _taskID);
    void LoadLocalAsset(const std::string& _assetName, const std::string& _groupName, const ObserverPtr& _observer,
                        std::uint32_t _taskID);
    static void ThrowLoadingException(const ObserverPtr& _observer, const std::string& _msg);
    // Ends a run: clears a cancel mark (releasing the group again) and says
    // whether the run was cancelled.
    bool CheckCancel(const std::string& _groupName, std::uint32_t _taskID);
    engine::async::Task<void> DeInitTask();
    void deliverCached(const std::string& _name, const std::string& _groupName, const ObserverPtr& _observer);
    // Whether the group holds a cached asset or has a load in flight.
    bool groupInUse(const std::string& _groupName) const;
    static std::string cancelMessage(const std::string& _groupName, std::uint32_t _taskID);

    tsl::ordered_map<std::string, std::shared_ptr<CachedAsset>> m_cachedAssets; // in caching order
    std::unordered_map<std::string, std::string> m_assetMap;
    std::unordered_map<std::string, std::string> m_assetFileMap;
    std::set<std::string> m_atlasBundles;
    tsl::ordered_map<std::string, AssetUnit> m_loadingAssets; // by group, in first-use order
    std::set<std::uint32_t> m_cancelTask;
    tsl::ordered_map<std::string, std::shared_ptr<WholeRead>> m_loadAllBundles;
    std::deque<std::uint32_t> m_taskIDQueue;
    std::uint32_t m_taskID = 0;
    std::string m_currentGroupName;
    // Bumped when a deinitialisation clears the state: a load of an older
    // generation is dropped when it resumes.
    std::uint64_t m_generation = 0;
    bool m_deIniting = false;

    static inline std::optional<std::string> s_externalPath;
};

} // namespace Client::Library
