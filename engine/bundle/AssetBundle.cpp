/*
 * Opens asset bundles from a file, memory or a stream and turns their entries into cached objects.
 * BundleData::open reads and parses the header and registers the bundle in g_live; AssetBundle is
 * a thin front over that shared data. A load looks in the cache, reads the entry and checks its
 * checksum, then calls the loader for its kind, which may resolve other assets of the bundle and
 * so re-enter load. The async forms do this work on a worker, which is why sources and cache have
 * locks.
 */
#include "engine/bundle/AssetBundle.h"

#include "engine/async/Worker.h"
#include "engine/bundle/AssetLoaders.h"
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace detail {

// Offsets count from the start of the bundle, not of the file. After close, readAt throws in the
// three kinds below.
class BundleSource {
public:
    virtual ~BundleSource() = default;
    virtual std::uint64_t size() const = 0;
    // Exactly n bytes at off; throws BundleError otherwise.
    virtual void readAt(std::uint64_t off, void* buffer, std::size_t n) = 0;
    virtual void close() = 0;
};

namespace {

class FileSource : public BundleSource {
public:
    FileSource(const std::string& path, std::uint64_t offset) : m_base(offset) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) throw BundleError("cannot open bundle " + path + ": " + std::strerror(errno));
        struct stat st {};
        // The destructor does not run when a constructor throws, so the descriptor is closed by
        // hand on both error paths.
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(m_fd);
            throw BundleError("not a bundle file: " + path);
        }
        const auto total = static_cast<std::uint64_t>(st.st_size);
        // Keeps the subtraction below from wrapping. An offset equal to the file size passes and
        // leaves size 0, which open refuses as shorter than a header.
        if (offset > total) {
            ::close(m_fd);
            throw BundleError("truncated bundle: " + path + " is shorter than its data offset");
        }
        m_size = total - offset;
    }
    ~FileSource() override { close(); }
    std::uint64_t size() const override { return m_size; }
    void readAt(std::uint64_t off, void* buffer, std::size_t n) override {
        // Readers can share the lock because pread takes its position as an argument and moves no
        // common file offset. close takes the lock alone, so the descriptor cannot be closed, and
        // its number reused, in the middle of a read.
        std::shared_lock lock(m_mutex);
        if (m_fd < 0) throw BundleError("the bundle is unloaded");
        auto* p = static_cast<char*>(buffer);
        std::uint64_t pos = m_base + off;
        while (n > 0) {
            ssize_t got = ::pread(m_fd, p, n, static_cast<off_t>(pos));
            if (got < 0) {
                if (errno == EINTR) continue;
                throw BundleError(std::string("bundle read failed: ") + std::strerror(errno));
            }
            if (got == 0) throw BundleError("truncated bundle: the file ends early");
            p += got;
            pos += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
    }
    void close() override {
        std::unique_lock lock(m_mutex);
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    std::shared_mutex m_mutex;
    int m_fd = -1;
    std::uint64_t m_base;
    std::uint64_t m_size = 0;
};

class MemorySource : public BundleSource {
public:
    explicit MemorySource(AssetBundle::Bytes bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    void readAt(std::uint64_t off, void* buffer, std::size_t n) override {
        std::shared_lock lock(m_mutex);
        if (m_closed) throw BundleError("the bundle is unloaded");
        // Compares by subtraction because off + n could overflow; testing off first keeps the
        // difference from wrapping. With 100 bytes, off 90 and n 20, 20 > 10 is refused.
        if (off > m_bytes.size() || n > m_bytes.size() - off)
            throw BundleError("truncated bundle: the data ends early");
        std::memcpy(buffer, m_bytes.data() + off, n);
    }
    void close() override {
        std::unique_lock lock(m_mutex);
        m_closed = true;
        AssetBundle::Bytes().swap(m_bytes);
    }

private:
    std::shared_mutex m_mutex;
    AssetBundle::Bytes m_bytes;
    bool m_closed = false;
};

class StreamSource : public BundleSource {
public:
    explicit StreamSource(std::shared_ptr<ReadStream> stream) : m_stream(std::move(stream)) {
        if (!m_stream) throw BundleError("no stream to read the bundle from");
        std::int64_t len = m_stream->length();
        m_size = len > 0 ? static_cast<std::uint64_t>(len) : 0;
    }
    std::uint64_t size() const override { return m_size; }
    void readAt(std::uint64_t off, void* buffer, std::size_t n) override {
        // Reads take turns: the stream has one position, and another thread moving it between the
        // seek and the read would give the wrong bytes.
        std::lock_guard lock(m_mutex);
        if (!m_stream) throw BundleError("the bundle is unloaded");
        m_stream->setPosition(static_cast<std::int64_t>(off));
        auto* p = static_cast<char*>(buffer);
        while (n > 0) {
            std::size_t got = 0;
            try {
                got = m_stream->read(p, n);
            } catch (const std::exception& e) {
                throw BundleError(std::string("bundle stream read failed: ") + e.what());
            }
            if (got == 0) throw BundleError("truncated bundle: the stream ends early");
            p += got;
            n -= got;
        }
    }
    void close() override {
        std::lock_guard lock(m_mutex);
        if (m_stream) m_stream->close();
        m_stream.reset();
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<ReadStream> m_stream;
    std::uint64_t m_size = 0;
};

} // namespace

struct BundleData;

namespace {
// The live bundles, for releaseUnusedAssets.
std::mutex g_liveMutex;
// Weak, so the list keeps no bundle alive; expired entries are swept by the next open or
// releaseUnusedAssets.
std::vector<std::weak_ptr<BundleData>> g_live;
} // namespace

// State shared by an AssetBundle and its running jobs, alive until the last of them lets go. Until
// unload, loaded has one slot per header entry at the same index; an empty slot means not loaded
// yet or released. cacheMutex guards the slots.
struct BundleData : std::enable_shared_from_this<BundleData> {
    std::unique_ptr<BundleSource> source;
    bundle_format::Header header;
    std::mutex cacheMutex;
    std::vector<std::shared_ptr<Object>> loaded; // kept while the bundle is loaded
    std::atomic<bool> unloaded{false};

    static std::shared_ptr<BundleData> open(std::unique_ptr<BundleSource> src) {
        auto d = std::make_shared<BundleData>();
        const std::uint64_t size = src->size();
        char first[bundle_format::FixedHeader];
        if (size < sizeof first) throw BundleError("not a bundle: the data is shorter than a bundle header");
        src->readAt(0, first, sizeof first);
        // The fixed part tells how long the whole header is, which is then read again from 0 in
        // one piece.
        const std::uint32_t h = bundle_format::headerSize(first, sizeof first);
        if (h > size) throw BundleError("truncated bundle: the header is cut short");
        std::string head(h, '\0');
        src->readAt(0, head.data(), h);
        d->header = bundle_format::parseHeader(head, size);
        d->loaded.resize(d->header.entries.size());
        d->source = std::move(src);
        std::lock_guard lock(g_liveMutex);
        std::erase_if(g_live, [](const std::weak_ptr<BundleData>& w) { return w.expired(); });
        g_live.push_back(d);
        return d;
    }

    // The first match in header order wins, so with an empty kind two assets of the same name give
    // the earlier one.
    int find(const std::string& name, const std::string& kind) const {
        const auto& es = header.entries;
        for (std::size_t i = 0; i < es.size(); ++i)
            if (es[i].name == name && (kind.empty() || es[i].kind == kind)) return static_cast<int>(i);
        return -1;
    }

    std::string readChecked(const bundle_format::Entry& e) {
        std::string bytes(e.size, '\0');
        // Read and hash in pieces, so the hash runs over data still in cache.
        constexpr std::size_t Piece = 256 * 1024;
        bundle_format::Hasher hasher;
        for (std::uint64_t done = 0; done < e.size;) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(Piece, e.size - done));
            source->readAt(e.offset + done, bytes.data() + done, n);
            hasher.update(bytes.data() + done, n);
            done += n;
        }
        if (hasher.digest() != e.checksum)
            throw BundleError("damaged bundle '" + header.bundleName + "': asset '" + e.name + "' fails its checksum");
        return bytes;
    }

    // cacheMutex is held just to look up and to store. A loader may come back here through
    // resolve, and locking the same mutex twice on one thread would hang. So two threads may
    // decode one asset at once; the first to store wins and the other returns that object.
    std::shared_ptr<Object> load(std::size_t index) {
        if (unloaded) throw BundleError("the bundle '" + header.bundleName + "' is unloaded");
        {
            std::lock_guard lock(cacheMutex);
            // A destroyed object may still sit in its slot; it counts as missing and is loaded
            // anew.
            if (auto& a = loaded[index]; a && !a->isDestroyed()) return a;
        }
        const auto& e = header.entries[index];
        // Assets this thread is loading: one that names itself (directly or
        // through others) would never finish.
        thread_local std::vector<std::pair<const BundleData*, std::size_t>> loading;
        const std::pair<const BundleData*, std::size_t> key{this, index};
        if (std::find(loading.begin(), loading.end(), key) != loading.end())
            throw BundleError("asset '" + e.name + "' (" + e.kind + ") of bundle '" + header.bundleName +
                              "' refers to itself");
        loading.push_back(key);
        // Takes the key off even when the loader throws; a key left behind would make the next
        // load of this asset on this thread look like a self-reference.
        struct Pop {
            std::vector<std::pair<const BundleData*, std::size_t>>& list;
            ~Pop() { list.pop_back(); }
        } pop{loading};
        AssetLoader loader = AssetLoaders::find(e.kind);
        if (!loader) throw BundleError("no loader for asset kind '" + e.kind + "' (asset '" + e.name + "')");
        AssetLoadContext ctx;
        ctx.name = e.name;
        ctx.kind = e.kind;
        ctx.data = readChecked(e);
        // Weak, so a loader that keeps resolve does not keep the bundle's data alive. An unknown
        // name resolves to null.
        std::weak_ptr<BundleData> weak = weak_from_this();
        ctx.resolve = [weak](const std::string& name, const std::string& kind) -> std::shared_ptr<Object> {
            auto self = weak.lock();
            if (!self) return nullptr;
            int i = self->find(name, kind);
            return i < 0 ? nullptr : self->load(static_cast<std::size_t>(i));
        };
        std::shared_ptr<Object> asset;
        try {
            asset = loader(ctx);
        } catch (const BundleError&) {
            throw;
        } catch (const std::exception& ex) {
            throw BundleError("asset '" + e.name + "' (" + e.kind + ") of bundle '" + header.bundleName +
                              "' cannot be decoded: " + ex.what());
        }
        if (!asset) throw BundleError("the loader of kind '" + e.kind + "' gave no asset for '" + e.name + "'");
        std::lock_guard lock(cacheMutex);
        if (auto& a = loaded[index]; a && !a->isDestroyed()) return a; // another thread was first
        loaded[index] = asset;
        return asset;
    }
};

} // namespace detail

namespace {
std::string localPath(const std::string& path) {
    return net::WebRequest::isFileUrl(path) ? net::WebRequest::fileUrlToPath(path) : path;
}
} // namespace

// The base is built before m_data takes the pointer over, so data can still be read for the name.
AssetBundle::AssetBundle(std::shared_ptr<detail::BundleData> data)
    : Object(data->header.bundleName), m_data(std::move(data)) {}

AssetBundle::~AssetBundle() = default;

AssetBundle::Ptr AssetBundle::loadFromFile(const std::string& path, std::uint64_t offset) {
    return std::make_shared<AssetBundle>(
        detail::BundleData::open(std::make_unique<detail::FileSource>(localPath(path), offset)));
}

AssetBundle::Ptr AssetBundle::loadFromMemory(Bytes bytes) {
    return std::make_shared<AssetBundle>(
        detail::BundleData::open(std::make_unique<detail::MemorySource>(std::move(bytes))));
}

AssetBundle::Ptr AssetBundle::loadFromStream(std::shared_ptr<ReadStream> stream) {
    return std::make_shared<AssetBundle>(
        detail::BundleData::open(std::make_unique<detail::StreamSource>(std::move(stream))));
}

// The worker opens and parses the file; the AssetBundle itself is made after the await, on the
// main thread. The job holds its own copy of the path, as the reference may be gone by the time it
// runs.
async::Task<AssetBundle::Ptr> AssetBundle::loadFromFileAsync(const std::string& path, std::uint64_t offset) {
    std::string file = localPath(path);
    auto job = [file, offset] { return detail::BundleData::open(std::make_unique<detail::FileSource>(file, offset)); };
    auto data = co_await async::RunOnWorker(job);
    co_return std::make_shared<AssetBundle>(std::move(data));
}

async::Task<AssetBundle::Ptr> AssetBundle::loadFromMemoryAsync(Bytes bytes) {
    // RunOnWorker takes the job by value, so a captured vector would be copied with it. Behind a
    // shared pointer the bytes stay in place and can be moved out even though the lambda's
    // captures are const.
    auto shared = std::make_shared<Bytes>(std::move(bytes));
    auto job = [shared] {
        return detail::BundleData::open(std::make_unique<detail::MemorySource>(std::move(*shared)));
    };
    auto data = co_await async::RunOnWorker(job);
    co_return std::make_shared<AssetBundle>(std::move(data));
}

async::Task<AssetBundle::Ptr> AssetBundle::loadFromStreamAsync(std::shared_ptr<ReadStream> stream) {
    auto job = [stream] { return detail::BundleData::open(std::make_unique<detail::StreamSource>(stream)); };
    auto data = co_await async::RunOnWorker(job);
    co_return std::make_shared<AssetBundle>(std::move(data));
}

const std::vector<bundle_format::Entry>& AssetBundle::entries() const { return m_data->header.entries; }

std::vector<std::string> AssetBundle::allAssetNames() const {
    std::vector<std::string> out;
    for (const auto& e : m_data->header.entries) out.push_back(e.name);
    return out;
}

bool AssetBundle::contains(const std::string& name, const std::string& kind) const {
    return m_data->find(name, kind) >= 0;
}

std::shared_ptr<Object> AssetBundle::loadAsset(const std::string& name, const std::string& kind) {
    if (!isLoaded()) throw BundleError("the bundle '" + this->name() + "' is unloaded");
    int i = m_data->find(name, kind);
    return i < 0 ? nullptr : m_data->load(static_cast<std::size_t>(i));
}

// One failing asset makes the whole call throw; those loaded before it stay in the cache.
std::vector<std::shared_ptr<Object>> AssetBundle::loadAllAssets() {
    if (!isLoaded()) throw BundleError("the bundle '" + this->name() + "' is unloaded");
    std::vector<std::shared_ptr<Object>> out;
    for (std::size_t i = 0; i < m_data->header.entries.size(); ++i) out.push_back(m_data->load(i));
    return out;
}

async::Task<std::shared_ptr<Object>> AssetBundle::loadAssetAsync(const std::string& name, const std::string& kind) {
    if (!isLoaded()) throw BundleError("the bundle '" + this->name() + "' is unloaded");
    int i = m_data->find(name, kind);
    if (i < 0) co_return nullptr;
    // The job holds the shared data instead of this, so the AssetBundle may go away while it
    // waits. If unload comes before the job starts, load throws and the error reaches the awaiter.
    auto data = m_data;
    auto job = [data, i] { return data->load(static_cast<std::size_t>(i)); };
    co_return co_await async::RunOnWorker(job);
}

async::Task<std::vector<std::shared_ptr<Object>>> AssetBundle::loadAllAssetsAsync() {
    if (!isLoaded()) throw BundleError("the bundle '" + this->name() + "' is unloaded");
    auto data = m_data;
    auto job = [data] {
        std::vector<std::shared_ptr<Object>> out;
        out.reserve(data->header.entries.size());
        for (std::size_t i = 0; i < data->header.entries.size(); ++i) out.push_back(data->load(i));
        return out;
    };
    co_return co_await async::RunOnWorker(job);
}

void AssetBundle::unload(bool unloadAllLoadedObjects) {
    // Setting the flag first turns new loads away before the source closes. Later calls return
    // here, so unload(true) after unload(false) destroys no assets.
    if (m_data->unloaded.exchange(true)) return;
    m_data->source->close();
    // Assets are moved out under the lock and destroyed after it, so onDestroy and destructors run
    // without the mutex held.
    std::vector<std::shared_ptr<Object>> live;
    {
        std::lock_guard lock(m_data->cacheMutex);
        for (auto& a : m_data->loaded)
            if (a) live.push_back(std::move(a));
        m_data->loaded.clear();
    }
    // With false the bundle just gives up its own references, and assets held elsewhere live on.
    if (unloadAllLoadedObjects)
        for (auto& a : live) {
            a->markDestroyed();
            a->onDestroy();
        }
    markDestroyed();
}

bool AssetBundle::isLoaded() const { return !m_data->unloaded && !isDestroyed(); }

std::size_t AssetBundle::releaseUnusedAssets() {
    // Strong references keep the bundles alive during the sweep, and the list lock is released
    // before a cache lock is taken.
    std::vector<std::shared_ptr<detail::BundleData>> live;
    {
        std::lock_guard lock(detail::g_liveMutex);
        std::erase_if(detail::g_live, [](const std::weak_ptr<detail::BundleData>& w) { return w.expired(); });
        for (auto& w : detail::g_live)
            if (auto d = w.lock()) live.push_back(std::move(d));
    }
    // An asset held only by another unused one (a sprite's texture) goes in
    // a later pass.
    std::size_t total = 0;
    for (bool again = true; again;) {
        again = false;
        for (auto& d : live) {
            // Declared outside the lock, so the objects die after it is released. For an otherwise
            // unheld sprite and its texture in one bundle, pass 1 drops the sprite, pass 2 the
            // texture, pass 3 nothing, and total is 2.
            std::vector<std::shared_ptr<Object>> dropped;
            {
                std::lock_guard lock(d->cacheMutex);
                // A count of 1 means that just this slot holds the asset. The slot is left empty,
                // so a later load reads the asset from the source again.
                for (auto& a : d->loaded)
                    if (a && a.use_count() == 1) dropped.push_back(std::move(a));
            }
            total += dropped.size();
            again = again || !dropped.empty();
        }
    }
    return total;
}

} // namespace engine
