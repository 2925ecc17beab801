// The asset decoders behind bundles and the resources folder (PNG textures,
// sprite and material JSON, WAV audio, templates, text, the manifest), fed
// directly so the bundle checksums do not stop the fuzzer. First byte: the
// kind; the rest: the asset's bytes.
#include "FuzzSupport.h"

#include "engine/bundle/AssetLoaders.h"
#include "engine/core/Object.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    static const std::vector<std::string> kinds = [] {
        auto k = engine::AssetLoaders::kinds();
        std::sort(k.begin(), k.end());
        return k;
    }();
    if (size < 1 || kinds.empty()) return 0;
    engine::AssetLoadContext ctx;
    ctx.kind = kinds[data[0] % kinds.size()];
    ctx.name = "fuzz";
    ctx.data = vesk::fuzz::text(data + 1, size - 1);
    ctx.resolve = [](const std::string&, const std::string&) -> std::shared_ptr<engine::Object> { return nullptr; };
    try {
        auto loader = engine::AssetLoaders::find(ctx.kind);
        auto asset = loader(ctx);
        if (!asset) vesk::fuzz::fail("a loader answered null without an error");
    } catch (const std::exception&) {
    }
    eng.tick();
    return 0;
}
