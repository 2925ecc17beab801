#include "resources/AssetBundleManager.h"
#include "resources/AssetBundleManagerInternal.h"

#include "core/LogUtils.h"
#include "platform/RSADecoder.h"
#include "resources/ResourceSettings.h"

#include "engine/async/Awaitables.h"
#include "engine/async/Worker.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Utf16.h"
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Client::Library {

using engine::AssetBundle;
using engine::async::Task;
using internal::findKey;
using VESKUtility::LogUtils;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLoadError = "Can't load and download assetBundle:";

// A logical name that would leave the bundle folders once used as a path.
bool unsafeBundleName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return true;
    if (name.size() >= 2 && name[1] == ':') return true; // a drive letter
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- records

void AssetBundleManager::CachedBundle::Unload(bool _unloadAllLoadedObject) {
    if (!m_resource || !m_resource->isLoaded()) return;
    m_resource->unload(_unloadAllLoadedObject);
    m_resource.reset();
    if (m_bundleStream) {
        m_bundleStream->close();
        m_bundleStream.reset();
    }
}

AssetBundleManager::AssetBundleManager() {
    m_rsaBundles = {ResourceSettings::LuaBundleNames::FRAMEWORK, ResourceSettings::LuaBundleNames::CODE,
                    ResourceSettings::LuaBundleNames::PB, ResourceSettings::LuaBundleNames::DATA};
}

// ---------------------------------------------------------------- manifest

BoolObservable AssetBundleManager::LoadConfigAsync() {
    m_isInit = true;
    if (!ResourceSettings::LoadFromBundle()) return BoolObservable(engine::rx::Observable<bool>::just(true));
    std::weak_ptr<AssetBundleManager> weak = weak_from_this();
    return BoolObservable(engine::rx::Observable<bool>::create([weak](engine::rx::Observer<bool> o) {
        auto self = weak.lock();
        auto out = std::make_shared<engine::rx::Observer<bool>>(std::move(o));
        if (!self) return engine::rx::Disposable::empty();
        std::optional<std::string> platform = ResourceSettings::Platform();
        if (!platform) {
            out->onError(
                std::make_exception_ptr(std::invalid_argument("Value cannot be null. (Parameter 'platform')")));
            return engine::rx::Disposable::empty();
        }
        auto run = self->LoadBundles(ResourceSettings::ResourceGroups::BUNDLE_MANIFEST,
                                     std::vector<std::string>{*platform});
        run.Stream().subscribe(
            [weak, out](const Bundle& b) {
                if (auto s = weak.lock()) s->LoadManifest(b, out);
            },
            [out](std::exception_ptr e) { out->onError(e); });
        return engine::rx::Disposable::empty();
    }));
}

Task<void> AssetBundleManager::LoadManifest(Bundle _bundle, std::shared_ptr<engine::rx::Observer<bool>> _observer) {
    auto self = shared_from_this();
    std::exception_ptr error;
    try {
        auto asset = co_await _bundle->loadAssetAsync(ResourceSettings::AssetNames::BUNDLE_MANIFEST,
                                                      engine::AssetKind<engine::BundleManifest>::name);
        auto manifest = std::dynamic_pointer_cast<engine::BundleManifest>(asset);
        if (!manifest)
            throw std::runtime_error("bundle " + _bundle->name() + " holds no manifest named " +
                                     ResourceSettings::AssetNames::BUNDLE_MANIFEST);
        m_bundleManifest = std::move(manifest);
        m_cacheDependencies.clear();
    } catch (...) {
        error = std::current_exception();
    }
    // The manifest object outlives its bundle.
    _bundle->unload(false);
    UnloadBundles(ResourceSettings::ResourceGroups::BUNDLE_MANIFEST);
    if (error) {
        if (_observer->onError) _observer->onError(error);
        co_return;
    }
    if (_observer->onNext) _observer->onNext(true);
    if (_observer->onCompleted) _observer->onCompleted();
}

void AssetBundleManager::LoadConfig(EmptyAction _onFinished) {
    LoadConfigAsync().Stream().subscribe([_onFinished](const bool&) {
        if (_onFinished) _onFinished();
    });
}

bool AssetBundleManager::IsInitialized() const {
    return !ResourceSettings::LoadFromBundle() || m_bundleManifest != nullptr;
}

// ---------------------------------------------------------------- load runs

AssetBundleObservable AssetBundleManager::LoadBundles(const std::string& _groupName, const Names& _bundleNames) {
    m_isInit = true;
    if (!ResourceSettings::LoadFromBundle()) return AssetBundleObservable(engine::rx::Observable<Bundle>::empty());
    std::weak_ptr<AssetBundleManager> weak = weak_from_this();
    return AssetBundleObservable(
        engine::rx::Observable<Bundle>::create([weak, _groupName, _bundleNames](engine::rx::Observer<Bundle> o) {
            if (auto self = weak.lock())
                self->LoadBundlesAsync(_bundleNames, _groupName,
                                       std::make_shared<engine::rx::Observer<Bundle>>(std::move(o)));
            return engine::rx::Disposable::empty();
        }));
}

void AssetBundleManager::LoadBundles(const std::string& _groupName, EmptyAction _onFinished,
                                     const Names& _bundleNames) {
    if (_groupName.empty() || !_bundleNames) return;
    engine::rx::Observer<Bundle> o;
    o.onError = [](std::exception_ptr) {};
    o.onCompleted = [_onFinished] {
        if (_onFinished) _onFinished();
    };
    LoadBundles(_groupName, _bundleNames).Subscribe(std::move(o));
}

void AssetBundleManager::ThrowLoadingException(const ObserverPtr& _observer, const std::string& _msg) {
    if (_observer && _observer->onError) _observer->onError(std::make_exception_ptr(std::runtime_error(_msg)));
}

Task<void> AssetBundleManager::LoadBundlesAsync(Names _bundleNames, std::string _groupName, ObserverPtr _observer) {
    auto self = shared_from_this();
    if (!_bundleNames || _groupName.empty()) {
        ThrowLoadingException(_observer, "bundleNames is null");
        co_return;
    }
    std::vector<BundleToLoad> entries;
    if (auto deps = GetDependencies(_bundleNames, _groupName))
        for (auto& d : *deps) entries.push_back({d, nullptr});
    for (const auto& n : *_bundleNames) entries.push_back({n, _observer});
    co_await LoadBundlesTask(std::move(entries), _groupName);
    if (_observer->onCompleted) _observer->onCompleted();
}

Task<void> AssetBundleManager::LoadBundlesTask(std::vector<BundleToLoad> _bundles, std::string _groupName) {
    auto self = shared_from_this();
    std::vector<Task<void>> tasks;
    tasks.reserve(_bundles.size());
    for (auto& b : _bundles) tasks.push_back(LoadOneBundleTask(b.BundleName, _groupName, b.Observer));
    co_await engine::async::whenAll(std::move(tasks));
}

std::uint64_t AssetBundleManager::DataOffset(const std::string& _bundleName) const {
    // No storage option reads as plain files.
    if (!GetObfuscateOption() || GetObfuscateOption()->ObfuscateType() == ObfuscateType::None) return 0;
    return engine::utf16Length(_bundleName) + MNSF;
}

Task<void> AssetBundleManager::LoadOneBundleTask(std::string _bundleName, std::string _groupName,
                                                 ObserverPtr _observer) {
    auto self = shared_from_this();
    auto notLoading = [this, _bundleName] { return m_loadingBundles.count(_bundleName) == 0; };
    co_await engine::async::WaitUntil{notLoading};

    if (CachedBundle* cached = findCached(_bundleName)) {
        RemoveItemFormZeroRefBundlesList(_bundleName);
        cached->AddGroup(_groupName);
        Bundle b = cached->Resource();
        if (_observer && _observer->onNext) _observer->onNext(b);
        co_return;
    }

    m_loadingBundles.insert(_bundleName);
    Bundle bundle;
    StreamPtr stream;
    try {
        if (unsafeBundleName(_bundleName)) {
            LogUtils::LogError("Refused bundle name [" + _bundleName + "]: it is not a relative bundle path.");
        } else {
            const std::uint64_t offset = DataOffset(_bundleName);
            const std::string stored = GetEncodedAssetsName(_bundleName);
            const std::string path = GetBundlePath(stored);
            if (CheckRSABundles(_bundleName)) {
                bundle = co_await LoadRSABundle(_bundleName, path, offset);
            } else {
                bool fetchFailed = false;
                const ObfuscateOptionPtr option = GetObfuscateOption();
                const ObfuscateType mode = option ? option->ObfuscateType() : ObfuscateType::None;
                try {
                    switch (mode) {
                    case ObfuscateType::None: bundle = co_await AssetBundle::loadFromFileAsync(path); break;
                    case ObfuscateType::Encode: bundle = co_await AssetBundle::loadFromFileAsync(path, offset); break;
                    case ObfuscateType::Obfuscate:
                        if (path.find("://") != std::string::npos) {
                            auto req = engine::net::WebRequest::get(path);
                            co_await req->send();
                            if (req->result() != engine::net::WebResult::Success) {
                                LogUtils::LogError("Load RSAAssetBundleError:[" + _bundleName + "] from [" + path +
                                                   "] error: [" + req->error() + "].");
                                fetchFailed = true;
                            } else {
                                const std::string& d = req->data();
                                auto plain = ObfuscatedAssetBundleFile::DecryptAll(
                                    ObfuscatedAssetBundleFile::Bytes(d.begin(), d.end()));
                                if (!plain) throw engine::BundleError("scrambled bundle " + path + " holds no payload");
                                LogUtils::LogFormat("Load RSAAssetBundle:[{0}] from [{1}] length:[{2}].", _bundleName,
                                                    path, d.size());
                                bundle = co_await AssetBundle::loadFromMemoryAsync(std::move(*plain));
                            }
                        } else {
                            stream = std::make_shared<ObfuscatedAssetBundleFile>(path);
                            bundle = co_await AssetBundle::loadFromStreamAsync(stream);
                        }
                        break;
                    default: throw std::out_of_range("ObfuscateType");
                    }
                } catch (...) {
                    engine::Log::exception(std::current_exception());
                    bundle = nullptr;
                }
                if (!bundle && !fetchFailed) {
                    if (stream) stream->close();
                    stream.reset();
                    auto got = co_await FetchMissingBundle(stored, offset);
                    bundle = got.Bundle;
                    stream = got.BundleStream;
                }
            }
        }
    } catch (...) {
        engine::Log::exception(std::current_exception());
        bundle = nullptr;
    }

    if (bundle) {
        auto entry = std::make_shared<CachedBundle>(bundle, _groupName, stream);
        if (auto it = findKey(m_cachedBundles, _bundleName); it != m_cachedBundles.end()) it->second = entry;
        else m_cachedBundles.emplace_back(_bundleName, entry);
    } else if (stream) {
        stream->close();
    }
    m_loadingBundles.erase(_bundleName);
    try {
        if (bundle) {
            if (_observer && _observer->onNext) _observer->onNext(bundle);
        } else {
            ThrowLoadingException(_observer, kLoadError + _bundleName);
        }
    } catch (...) {
        engine::Log::exception(std::current_exception());
    }
}

Task<AssetBundleManager::Bundle> AssetBundleManager::LoadRSABundle(std::string _bundleName, std::string _path,
                                                                   std::uint64_t _offset) {
    auto self = shared_from_this();
    auto bytes = std::make_shared<RSADecoder::Bytes>();
    if (_path.find("://") != std::string::npos) {
        auto req = engine::net::WebRequest::get(_path);
        co_await req->send();
        if (req->result() != engine::net::WebResult::Success) {
            std::string line = "Load RSAAssetBundleError:[" + _bundleName + "] from [" + _path + "] error: [" +
                               req->error() + "].";
            LogUtils::LogError(line);
            throw std::runtime_error(line);
        }
        bytes->assign(req->data().begin(), req->data().end());
    } else {
        auto file = engine::readFile(_path);
        if (!file) throw std::runtime_error("Could not find file \"" + _path + "\".");
        bytes->assign(file->begin(), file->end());
    }
    LogUtils::LogFormat("Load RSAAssetBundle:[{0}] from [{1}] length:[{2}].", _bundleName, _path, bytes->size());
    auto decoder = RSADecoder::Instance();
    auto decode = [decoder, bytes] { return decoder->Decode(*bytes); };
    std::optional<RSADecoder::Bytes> plain = co_await engine::async::RunOnWorker(decode);
    if (!plain) throw std::runtime_error("script bundle " + _bundleName + " does not decrypt with the bundle key");
    const ObfuscateType mode = GetObfuscateOption() ? GetObfuscateOption()->ObfuscateType() : ObfuscateType::None;
    AssetBundle::Bytes data;
    switch (mode) {
    case ObfuscateType::None: data = std::move(*plain); break;
    case ObfuscateType::Encode:
        if (plain->size() < _offset)
            throw engine::BundleError("script bundle " + _bundleName + " is shorter than its header");
        data.assign(plain->begin() + static_cast<std::ptrdiff_t>(_offset), plain->end());
        break;
    case ObfuscateType::Obfuscate: {
        auto d = ObfuscatedAssetBundleFile::DecryptAll(*plain);
        if (!d) throw engine::BundleError("script bundle " + _bundleName + " holds no payload");
        data = std::move(*d);
        break;
    }
    default: throw std::out_of_range("ObfuscateType");
    }
    co_return co_await AssetBundle::loadFromMemoryAsync(std::move(data));
}

// ---------------------------------------------------------------- names and paths

std::vector<std::string> AssetBundleManager::GetDependencies(const std::string& _bundleName) {
    if (auto it = findKey(m_cacheDependencies, _bundleName); it != m_cacheDependencies.end()) return it->second;
    if (!m_bundleManifest) return {};
    auto deps = m_bundleManifest->allDependencies(_bundleName);
    m_cacheDependencies.emplace_back(_bundleName, deps);
    return deps;
}

AssetBundleManager::Names AssetBundleManager::GetDependencies(const Names& _bundleNames, const std::string&) {
    if (!m_bundleManifest || !_bundleNames) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& n : *_bundleNames)
        for (const auto& d : GetDependencies(n))
            if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
    if (out.empty()) return std::nullopt;
    return out;
}

std::string AssetBundleManager::GetEncodedAssetsName(const std::string& _bundleName) {
    if (!GetObfuscateOption() || GetObfuscateOption()->ObfuscateType() == ObfuscateType::None) return _bundleName;
    if (auto it = findKey(m_encodedAssetsMapping, _bundleName); it != m_encodedAssetsMapping.end()) return it->second;
    std::string stored = ObfuscatedAssetBundleFile::ObfuscateString(_bundleName, GetObfuscateOption());
    m_encodedAssetsMapping.emplace_back(_bundleName, stored);
    return stored;
}

std::string AssetBundleManager::GetBundlePath(const std::string& _bundleName) const {
    std::string downloaded = ResourceSettings::GetBundlePath(_bundleName);
    std::error_code ec;
    if (fs::is_regular_file(downloaded, ec)) return downloaded;
    return ResourceSettings::GetLocalBundlePath(_bundleName);
}

} // namespace Client::Library
