// Per-frame module pass of the root component's registry next to a bare loop
// of virtual calls over the same modules. Reported per module per frame;
// BM_RegistryPassVsBare times the two in turn, round by round, and reports
// the ratio of their best rounds (pass_over_loop, see Paired.h).
#include "Paired.h"

#include "core/VESKBaseComponent.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

using Client::Library::Base::IGameModule;
using Client::Library::Base::VESKBaseComponent;

namespace {
// Each module needs its own concrete class: the registry holds one per class.
template <int N>
struct BenchModule : IGameModule {
    long ticks = 0;
    bool EnableUpdate() const override { return true; }
    int Priority() const override { return N % 7; }
    void ModuleUpdate(float e, float) override { ticks += static_cast<long>(e >= 0); }
};

template <int... I>
std::vector<std::shared_ptr<IGameModule>> makeModules(std::integer_sequence<int, I...>) {
    // One shared control-block type for all classes keeps the build quick.
    return {std::shared_ptr<IGameModule>(static_cast<IGameModule*>(new BenchModule<I>()))...};
}

std::vector<std::shared_ptr<IGameModule>> modules(int n) {
    static auto all = makeModules(std::make_integer_sequence<int, 1024>{});
    return {all.begin(), all.begin() + n};
}

void registerModules(int n) {
    VESKBaseComponent::ResetRegistry();
    for (auto& m : modules(n)) VESKBaseComponent::RegisterComponent(m);
    VESKBaseComponent::ModuleUpdate(0, 0);
}

void BM_RegistryPass(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    registerModules(n);
    for (auto _ : state) VESKBaseComponent::ModuleUpdate(0.016f, 0.016f);
    state.counters["ns_per_module"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BareVirtualLoop(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    auto mods = modules(n);
    std::vector<IGameModule*> raw;
    for (auto& m : mods) raw.push_back(m.get());
    for (auto _ : state) {
        for (IGameModule* m : raw) m->ModuleUpdate(0.016f, 0.016f);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_module"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The same loop with the check every pass makes: EnableUpdate() read by a
// virtual call before each ModuleUpdate (a second baseline: what the pass
// cannot do without).
void BM_BareLoopWithEnableCheck(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    auto mods = modules(n);
    std::vector<IGameModule*> raw;
    for (auto& m : mods) raw.push_back(m.get());
    for (auto _ : state) {
        for (IGameModule* m : raw)
            if (m->EnableUpdate()) m->ModuleUpdate(0.016f, 0.016f);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_module"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_RegistryPassVsBare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    registerModules(n);
    auto mods = modules(n);
    std::vector<IGameModule*> raw;
    for (auto& m : mods) raw.push_back(m.get());
    constexpr int kPasses = 16; // a round long enough for the clock
    vesk_bench::PairedRounds rounds;
    for (auto _ : state) {
        rounds.round(
            [&] {
                for (int k = 0; k < kPasses; ++k) VESKBaseComponent::ModuleUpdate(0.016f, 0.016f);
            },
            [&] {
                for (int k = 0; k < kPasses; ++k) {
                    for (IGameModule* m : raw) m->ModuleUpdate(0.016f, 0.016f);
                    benchmark::ClobberMemory();
                }
            });
    }
    state.counters["pass_over_loop"] = rounds.ratio();
    state.counters["ns_per_module"] = rounds.bestA() * 1e9 / (kPasses * n);
}
} // namespace

BENCHMARK(BM_RegistryPassVsBare)->Arg(64);
BENCHMARK(BM_RegistryPass)->Arg(64)->Arg(1024);
BENCHMARK(BM_BareVirtualLoop)->Arg(64)->Arg(1024);
BENCHMARK(BM_BareLoopWithEnableCheck)->Arg(64)->Arg(1024);
