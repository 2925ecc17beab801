// Scrambled bundle files (a 20-byte key block, then the payload): reading
// through the stream in chunks and at sought positions gives what
// DecryptAll gives, and the payload then opens as a bundle from that stream.
#include "FuzzSupport.h"

#include "resources/ObfuscatedAssetBundleFile.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/FileUtil.h"

#include <stdexcept>

using Client::Library::ObfuscatedAssetBundleFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    static const std::string path = (eng.root() / "persistent" / "fuzz.asset").string();
    engine::writeFileAtomic(path, vesk::fuzz::text(data, size));
    const auto plain = ObfuscatedAssetBundleFile::DecryptAll(vesk::fuzz::bytes(data, size));
    std::shared_ptr<ObfuscatedAssetBundleFile> file;
    try {
        file = std::make_shared<ObfuscatedAssetBundleFile>(path);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const std::size_t payload = plain ? plain->size() : 0;
    if (file->Length() != static_cast<std::int64_t>(payload))
        vesk::fuzz::fail("stream length differs from the payload");
    // Whole, in chunks of a size the input picks.
    const std::size_t chunk = 1 + (size ? data[0] : 0);
    std::vector<std::uint8_t> got;
    std::vector<std::uint8_t> buf(chunk);
    while (std::size_t n = file->read(buf.data(), chunk)) got.insert(got.end(), buf.begin(), buf.begin() + n);
    if (payload && got != *plain) vesk::fuzz::fail("chunked reads differ from DecryptAll");
    // At positions the input picks.
    for (std::size_t i = 1; i + 1 < size && i < 16; i += 2) {
        const std::int64_t pos = static_cast<std::int64_t>(data[i]) * 7 - 20;
        file->setPosition(pos);
        const std::int64_t at = file->position();
        if (at < 0 || at > file->length()) vesk::fuzz::fail("position outside the payload");
        std::uint8_t b[32];
        const std::size_t n = file->read(b, 1 + data[i + 1] % 32);
        for (std::size_t k = 0; k < n; ++k)
            if (b[k] != (*plain)[static_cast<std::size_t>(at) + k]) vesk::fuzz::fail("a read after a seek differs");
    }
    file->setPosition(0);
    try {
        auto bundle = engine::AssetBundle::loadFromStream(file);
        if (bundle) {
            (void)bundle->loadAllAssets();
            bundle->unload(true);
        }
    } catch (const engine::BundleError&) {
    }
    eng.tick();
    return 0;
}
