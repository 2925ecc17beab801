// The asset map text ("name,...,bundle" lines): every mapped asset answers a bundle.
#include "FuzzSupport.h"

#include "resources/AssetManager.h"

#include <stdexcept>

using namespace Client::Library;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    (void)eng;
    static auto am = AssetManager::Instance();
    const std::string text = vesk::fuzz::text(data, size);
    try {
        am->BuildAssetMap(std::string_view(text));
    } catch (const std::out_of_range&) {
    }
    (void)am->GetAssetBundleName("a");
    // The bytes spell "z,w", one line that maps asset z to bundle w. Building it after the fuzzed
    // text, even one that ended in out_of_range, checks that nothing left behind hides the new
    // entry.
    am->BuildAssetMap(AssetManager::Bytes{'z', ',', 'w'});
    if (am->GetAssetBundleName("z").empty()) vesk::fuzz::fail("a map after a fuzzed one lost its entry");
    return 0;
}
