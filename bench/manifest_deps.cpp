// All dependencies of the head of a bundle chain (b0 -> b1 -> ... -> bN-1),
// listed last bundle first, for chains of 20,000 and 60,000 bundles. A walk
// that is linear in the chain takes about 3 times as long for the long chain.
// BM_ChainPair times both walks in each iteration, taking turns at going
// first; counter "ratio_60k_20k" is the long chain's time over the short one's.
#include "engine/bundle/BundleManifest.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<engine::BundleManifest> chain(int n) {
    std::vector<engine::BundleManifest::Record> recs;
    recs.reserve(static_cast<std::size_t>(n));
    for (int i = n - 1; i >= 0; --i) {
        engine::BundleManifest::Record r{"sources/product/chain/b" + std::to_string(i) + ".asset", {}};
        if (i + 1 < n) r.dependencies.push_back("sources/product/chain/b" + std::to_string(i + 1) + ".asset");
        recs.push_back(std::move(r));
    }
    return std::make_unique<engine::BundleManifest>("Android", std::move(recs));
}

const std::string kHead = "sources/product/chain/b0.asset";

void BM_Chain(benchmark::State& state) {
    auto m = chain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto deps = m->allDependencies(kHead);
        benchmark::DoNotOptimize(deps.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Chain)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_ChainPair(benchmark::State& state) {
    auto shortChain = chain(20000);
    auto longChain = chain(60000);
    double shortSeconds = 0, longSeconds = 0;
    auto timeOne = [](const engine::BundleManifest& m) {
        const auto t0 = std::chrono::steady_clock::now();
        auto deps = m.allDependencies(kHead);
        benchmark::DoNotOptimize(deps.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    bool longFirst = false;
    for (auto _ : state) {
        if (longFirst) {
            longSeconds += timeOne(*longChain);
            shortSeconds += timeOne(*shortChain);
        } else {
            shortSeconds += timeOne(*shortChain);
            longSeconds += timeOne(*longChain);
        }
        longFirst = !longFirst;
    }
    state.counters["ratio_60k_20k"] = shortSeconds > 0 ? longSeconds / shortSeconds : 0.0;
}
BENCHMARK(BM_ChainPair)->Unit(benchmark::kMillisecond);

} // namespace
