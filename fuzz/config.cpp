// Configuration files (Base64 of ASCII JSON) and the plain JSON form of the
// bundle asset: a text either gives one JSON object or throws.
#include "FuzzSupport.h"

#include "resources/ConfigUtil.h"

#include <stdexcept>

using Client::Library::ConfigUtil;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    (void)eng;
    const std::string text = vesk::fuzz::text(data, size);
    try {
        auto d = ConfigUtil::DecodeConfigText(text);
        if (!d.is_object()) vesk::fuzz::fail("decoded configuration is not an object");
    } catch (const std::exception&) {
    }
    try {
        auto d = ConfigUtil::ParsePlainConfig(text);
        if (!d.is_object()) vesk::fuzz::fail("plain configuration is not an object");
    } catch (const std::exception&) {
    }
    (void)ConfigUtil::ToAscii(vesk::fuzz::bytes(data, size));
    return 0;
}
