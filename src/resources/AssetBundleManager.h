#pragma once
// The one road every resource bundle is loaded by: the manifest once at boot,
// then bundles on request for a named group, with their dependencies, one
// load per bundle name at a time, from the downloaded copy or the shipped one
// under the channel's storage mode, with a download of bundles that cannot be
// read. Loaded bundles are held by groups; a bundle no group holds unloads 30
// seconds (unscaled) later in the late phase. Main thread only.
#include "core/Delegates.h"
#include "core/Observables.h"
#include "core/Singleton.h"
#include "platform/NativeDataWrapper.h"
#include "resources/CachedResource.h"
#include "resources/ObfuscatedAssetBundleFile.h"

#include "engine/async/Task.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleManifest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {
using AssetBundlePtr = std::shared_ptr<engine::AssetBundle>;
using AssetBundleAction = std::function<void(const AssetBundlePtr&)>;
} // namespace Client::Library

// The observable result of a bundle load run.
class AssetBundleObservable : public Client::Library::ConcreteObservable<Client::Library::AssetBundlePtr> {
public:
    explicit AssetBundleObservable(engine::rx::Observable<Client::Library::AssetBundlePtr> _observable)
        : ConcreteObservable(std::move(_observable)) {}
    using ConcreteObservable::Subscribe;
    // Each handler is skipped when empty; an error arrives as its message.
    Client::Library::ConcreteDisposable Subscribe(Client::Library::AssetBundleAction _onNext,
                                                  Client::Library::EmptyAction _onCompleted,
                                                  Client::Library::StringAction _onError) const {
        return SubscribeWith(std::move(_onNext), std::move(_onCompleted), std::move(_onError));
    }
};

namespace Client::Library {

class AssetBundleManager : public Base::Singleton<AssetBundleManager>,
                           public std::enable_shared_from_this<AssetBundleManager> {
public:
    using Bundle = AssetBundlePtr;
    using Names = std::optional<std::vector<std::string>>;
    using StreamPtr = std::shared_ptr<engine::ReadStream>;
    using ObserverPtr = std::shared_ptr<engine::rx::Observer<Bundle>>;

    class CachedBundle : public CachedResource<Bundle> {
    public:
        CachedBundle(Bundle _bundle, const std::string& _groupName, StreamPtr _stream)
            : CachedResource(std::move(_bundle), _groupName), m_bundleStream(std::move(_stream)) {}
        // Unloads a still loaded bundle (with or without the assets loaded
        // from it), drops it and closes its stream.
        void Unload(bool _unloadAllLoadedObject);
        StreamPtr m_bundleStream;
    };
    struct BundleToLoad {
        std::string BundleName;
        ObserverPtr Observer;
    };
    struct DownloadBundleTask {
        AssetBundlePtr Bundle;
        StreamPtr BundleStream;
    };
    struct CWait4DelBundleData {
        std::string m_keyName;
        float m_lifeTime = 0;
    };

    // Offered to scripts as "__MNSF" and "__MAX_LIFE_TIME".
    static constexpr int MNSF = 4;
    static constexpr float MAX_LIFE_TIME = 30.0f;
    // Download attempts of one missing bundle; seconds of engine real time an
    // attempt may go without receiving a byte; most bytes a bundle may have.
    static inline int DownloadAttempts = 5;
    static inline double DownloadInactivitySeconds = 60.0;
    static inline std::uint64_t MaxBundleBytes = 256ull * 1024 * 1024;

    AssetBundleManager();

    int ShutDownPriority() const override { return 100; }
    bool EnableUpdate() const override { return true; }
    // The release pass, while IsInitialized().
    void ModuleLateUpdate(float _elapseSeconds, float _realElapseSeconds) override;
    void Initialize() override { Init(); }
    void Init() { m_isInit = true; }

    // ---- manifest and loading ----
    BoolObservable LoadConfigAsync();
    void LoadConfig(EmptyAction _onFinished);
    AssetBundleObservable LoadBundles(const std::string& _groupName, const Names& _bundleNames);
    void LoadBundles(const std::string& _groupName, EmptyAction _onFinished, const Names& _bundleNames);
    bool IsInitialized() const;
    bool CheckRSABundles(const std::string& _bundleName) const { return m_rsaBundles.count(_bundleName) != 0; }
    // Dependencies of a bundle as the manifest gives them (memoised).
    std::vector<std::string> GetDependencies(const std::string& _bundleName);
    // Combined dependencies of the names in first-seen order; nullopt with no
    // manifest or no dependency.
    Names GetDependencies(const Names& _bundleNames, const std::string& _groupName);
    // The stored name of a logical name (memoised).
    std::string GetEncodedAssetsName(const std::string& _bundleName);
    // The downloaded copy when it exists, else the shipped one (stored name).
    std::string GetBundlePath(const std::string& _bundleName) const;
    std::shared_ptr<engine::BundleManifest> Manifest() const { return m_bundleManifest; }

    // ---- groups and delayed unloading ----
    Bundle GetCachedBundle(const std::string& _bundleName, const std::string& _groupName);
    void AddBundleGroup(const std::string& _bundleName, const std::string& _groupName);
    void AddDepsGroup(const std::string& _bundleName, const std::string& _groupName);
    void AddBundlesGroup(const std::string& _groupName, const Names& _bundleNames);
    void UnloadBundles(const std::string& _groupName);
    bool AddItemToZeroRefBundlesList(const std::string& _key, float _lifeTime);
    bool RemoveItemFormZeroRefBundlesList(const std::string& _key);
    bool UnloadAssetBundle(const std::string& _bundleName);
    void UnloadZeroRefBundles();
    void AutoReleaseLateUpdate();
    // Starts the deinitialisation and returns at once.
    void DeInit();
    // True from creation until a deinitialisation ends, and again once the
    // manager is used after it.
    bool IsInit() const { return m_isInit; }
    bool IsDeIniting() const { return m_deIniting; }

    // ---- download of missing bundles ----
    const std::string& DownBundlePath() const { return m_downloadPath; }
    void SetDownBundlePath(const std::string& _value);
    engine::async::Task<DownloadBundleTask> DownloadBundle(std::string _url, std::string _bundleSavePath,
                                                           std::uint64_t _offset, ObfuscateOptionPtr _obfuscateOption);

    // The channel's storage mode (unset: bundles are read as plain files).
    static ObfuscateOptionPtr GetObfuscateOption() { return NativeDataWrapper::ObfuscateOption(); }
    static void SetObfuscateOption(ObfuscateOptionPtr _option) {
        NativeDataWrapper::SetObfuscateOption(std::move(_option));
    }
    static std::vector<std::string>& NeedSaveBundleNameList() { return s_needSaveBundleNameList; }

    // ---- inspection ----
    bool IsLoading(const std::string& _bundleName) const { return m_loadingBundles.count(_bundleName) != 0; }
    const CachedBundle* FindCachedBundle(const std::string& _bundleName) const;
    std::vector<std::string> CachedBundleNames() const;
    std::vector<CWait4DelBundleData> ZeroRefBundles() const { return m_zeroRefBundles; }

private:
    engine::async::Task<void> LoadBundlesAsync(Names _bundleNames, std::string _groupName, ObserverPtr _observer);
    engine::async::Task<void> LoadBundlesTask(std::vector<BundleToLoad> _bundles, std::string _groupName);
    engine::async::Task<void> LoadOneBundleTask(std::string _bundleName, std::string _groupName, ObserverPtr _observer);
    engine::async::Task<Bundle> LoadRSABundle(std::string _bundleName, std::string _path, std::uint64_t _offset);
    // The download of a bundle the device cannot read, framed by the mask events.
    engine::async::Task<DownloadBundleTask> FetchMissingBundle(std::string _stored, std::uint64_t _offset);
    engine::async::Task<void> LoadManifest(Bundle _bundle, std::shared_ptr<engine::rx::Observer<bool>> _observer);
    engine::async::Task<void> DeInitTask();
    static void ThrowLoadingException(const ObserverPtr& _observer, const std::string& _msg);
    std::uint64_t DataOffset(const std::string& _bundleName) const;
    CachedBundle* findCached(const std::string& _bundleName);

    std::set<std::string> m_rsaBundles;
    std::vector<std::pair<std::string, std::shared_ptr<CachedBundle>>> m_cachedBundles; // in load order
    std::shared_ptr<engine::BundleManifest> m_bundleManifest;
    std::set<std::string> m_loadingBundles;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_cacheDependencies;
    std::vector<std::pair<std::string, std::string>> m_encodedAssetsMapping;
    bool m_isInit = false;
    bool m_deIniting = false;
    std::string m_downloadPath;
    bool m_needClearZeroRefBundles = false;
    std::vector<std::string> m_removeItemList;
    std::vector<CWait4DelBundleData> m_zeroRefBundles; // in listing order

    static inline std::vector<std::string> s_needSaveBundleNameList;
};

} // namespace Client::Library
