#pragma once
// A loaded bundle: a named table of assets read from a file (optionally at a
// byte offset), from bytes in memory or from a seekable stream that stays
// open while the bundle lives.
//
//   auto bundle = co_await AssetBundle::loadFromFileAsync(path);   // header read on a worker
//   auto tex = co_await bundle->loadAssetAsync("hero", AssetKind<Texture2D>::name);
//   auto all = co_await bundle->loadAllAssetsAsync();             // in the bundle's order
//   bundle->unload(true);                                          // loaded assets read as destroyed
//
// Reading, checking and decoding run on worker threads; the async forms
// resume on the main thread. A damaged or truncated bundle, or an asset whose
// bytes fail their checksum, raises BundleError: no half asset is returned.
// The bundle keeps what it loaded until it is unloaded: the same asset
// loaded twice is the same object. Assets are engine objects of the kind's
// type (engine/bundle/Assets.h); an asset that reaches itself through the
// assets it names (a template naming itself) fails with BundleError.
#include "engine/async/Task.h"
#include "engine/bundle/Assets.h"
#include "engine/bundle/BundleFormat.h"
#include "engine/bundle/ReadStream.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace detail {
struct BundleData;
}

class AssetBundle : public Object {
public:
    using Ptr = std::shared_ptr<AssetBundle>;
    using Bytes = std::vector<std::uint8_t>;

    // A path may also be a file:// URL. offset skips a prefix of the file
    // (its bytes are not checked).
    static Ptr loadFromFile(const std::string& path, std::uint64_t offset = 0);
    static Ptr loadFromMemory(Bytes bytes);
    static Ptr loadFromStream(std::shared_ptr<ReadStream> stream);
    static async::Task<Ptr> loadFromFileAsync(const std::string& path, std::uint64_t offset = 0);
    static async::Task<Ptr> loadFromMemoryAsync(Bytes bytes);
    static async::Task<Ptr> loadFromStreamAsync(std::shared_ptr<ReadStream> stream);

    explicit AssetBundle(std::shared_ptr<detail::BundleData> data);
    ~AssetBundle() override;

    const std::vector<bundle_format::Entry>& entries() const;
    std::vector<std::string> allAssetNames() const;
    // A name with any kind, or with the given kind.
    bool contains(const std::string& name, const std::string& kind = {}) const;

    // The first asset of that name (and kind, when given) in the bundle's
    // order; null when the bundle has none. Throws BundleError when the asset
    // is damaged or the bundle is unloaded.
    std::shared_ptr<Object> loadAsset(const std::string& name, const std::string& kind = {});
    template <typename T>
    std::shared_ptr<T> loadAsset(const std::string& name, const std::string& kind = {}) {
        return std::dynamic_pointer_cast<T>(loadAsset(name, kind));
    }
    std::vector<std::shared_ptr<Object>> loadAllAssets();
    async::Task<std::shared_ptr<Object>> loadAssetAsync(const std::string& name, const std::string& kind = {});
    async::Task<std::vector<std::shared_ptr<Object>>> loadAllAssetsAsync();

    // Closes the source (and the stream it was opened from) and drops the
    // bundle's references to its assets; with true they are destroyed too.
    // The bundle object is destroyed.
    void unload(bool unloadAllLoadedObjects);
    bool isLoaded() const;

    // Every loaded bundle lets go of the assets it loaded that nothing else
    // holds (a later load reads them again). Returns how many were let go.
    static std::size_t releaseUnusedAssets();

private:
    std::shared_ptr<detail::BundleData> m_data;
};

} // namespace engine
