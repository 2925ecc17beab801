// The bundle manifest: every listed bundle's dependencies resolve, cycles included.
#include "FuzzSupport.h"

#include "engine/bundle/BundleManifest.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    (void)eng;
    try {
        auto m = engine::BundleManifest::parse("fuzz", vesk::fuzz::text(data, size));
        // Cycles must not lead back to the start: with a needing b and b needing a,
        // allDependencies of a may hold b but not a. The catch accepts only std::runtime_error, so
        // another exception type escapes.
        for (const auto& b : m->allBundles()) {
            if (!m->contains(b)) vesk::fuzz::fail("a listed bundle is not contained");
            for (const auto& d : m->allDependencies(b))
                if (d == b) vesk::fuzz::fail("a bundle depends on itself");
            (void)m->directDependencies(b);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
