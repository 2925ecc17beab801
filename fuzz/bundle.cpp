// The bundle container from memory and from a stream, with every asset
// decoded by its kind's loader (textures, sprites, materials, audio,
// templates, text, the manifest): damage gives BundleError, never a crash.
#include "FuzzSupport.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/ReadStream.h"

#include <cstring>
#include <stdexcept>

namespace {
class MemoryStream : public engine::ReadStream {
public:
    explicit MemoryStream(std::vector<std::uint8_t> b) : m_bytes(std::move(b)) {}
    std::int64_t length() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    std::int64_t position() const override { return m_pos; }
    // Takes any position, even a negative one or one past the end; read then answers 0 bytes.
    void setPosition(std::int64_t p) override { m_pos = p; }
    std::size_t read(void* buffer, std::size_t count) override {
        // The sign is tested before the cast below, which would turn a negative position into a
        // huge offset.
        if (m_pos < 0 || m_pos >= length()) return 0;
        const std::size_t n = std::min(count, m_bytes.size() - static_cast<std::size_t>(m_pos));
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += static_cast<std::int64_t>(n);
        return n;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_pos = 0;
};

// Loads each asset by name, then all of them together. A BundleError ends the loading but not the
// function, so unload still runs; a null bundle is skipped.
void loadAll(const engine::AssetBundle::Ptr& b) {
    if (!b) return;
    try {
        for (const auto& name : b->allAssetNames()) (void)b->loadAsset(name);
        (void)b->loadAllAssets();
    } catch (const engine::BundleError&) {
    }
    b->unload(true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    try {
        loadAll(engine::AssetBundle::loadFromMemory(vesk::fuzz::bytes(data, size)));
    } catch (const engine::BundleError&) {
    }
    // The same input again, through the stream path. Its own try block lets it run even when
    // loading from memory threw a BundleError.
    try {
        loadAll(engine::AssetBundle::loadFromStream(std::make_shared<MemoryStream>(vesk::fuzz::bytes(data, size))));
    } catch (const engine::BundleError&) {
    }
    eng.tick();
    return 0;
}
