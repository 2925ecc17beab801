// Cost of the Lua host's road into Lua and of the framework offered to Lua,
// each against the same work written on the plain Lua C API, measured in
// one run and printed as ratios at the end.
//   calllua:  LuaBridge.CallLua("Echo", short text) vs a bare lua_pcall of
//             the same bridge function                    (target within 2x)
//   iszero:   a Lua loop calling Utils.IsZero vs the same loop calling a
//             hand-written C function                     (target within 1.5x)
//   tick:     frames that make garbage, with the host's per-frame collector
//             tick vs without it (the collector driven by allocation alone)
#include "core/VESKBaseComponent.h"
#include "script/LuaBridge.h"
#include "script/LuaHelper.h"

#include "engine/lua/Lua.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

using Client::Library::LuaBridge;
using Client::Library::LuaHelper;

constexpr int kCallsPerIteration = 1000;

const std::string kBridge = "function Echo(text) return text end\n";

// The host with the bridge loaded from memory.
struct Host {
    Host() {
        Client::Library::Base::VESKBaseComponent::ResetRegistry();
        LuaHelper::ResetForTests();
        LuaBridge::ResetSingletonForTests();
        auto host = LuaHelper::Instance();
        host->Init();
        host->m_loadLuaFunc = [](const std::string& name) -> std::optional<LuaHelper::Bytes> {
            if (name != "LuaBridge.lua") return LuaHelper::Bytes{};
            return LuaHelper::Bytes(kBridge.begin(), kBridge.end());
        };
        LuaBridge::Instance()->Init();
        L = host->Env()->luaState();
    }
    ~Host() {
        LuaHelper::ResetForTests();
        LuaBridge::ResetSingletonForTests();
        Client::Library::Base::VESKBaseComponent::ResetRegistry();
    }
    lua_State* L = nullptr;
};

void BM_CallLua(benchmark::State& st) {
    Host h;
    const std::string text = "Login*{\"uid\":1}";
    std::size_t total = 0;
    for (auto _ : st) {
        for (int i = 0; i < kCallsPerIteration; ++i)
            total += LuaBridge::ResultText(LuaBridge::CallLua("Echo", text)).size();
    }
    benchmark::DoNotOptimize(total);
    st.SetItemsProcessed(st.iterations() * kCallsPerIteration);
}

void BM_CallLuaBare(benchmark::State& st) {
    Host h;
    lua_State* L = h.L;
    LuaBridge::Instance()->ScriptEnv().push(L);
    const int table = luaL_ref(L, LUA_REGISTRYINDEX);
    const std::string text = "Login*{\"uid\":1}";
    std::size_t total = 0;
    for (auto _ : st) {
        for (int i = 0; i < kCallsPerIteration; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, table);
            lua_getfield(L, -1, "Echo"); // looked up by name on every call, as CallLua does
            lua_pushlstring(L, text.data(), text.size());
            if (lua_pcall(L, 1, LUA_MULTRET, 0) != LUA_OK) st.SkipWithError("pcall failed");
            std::size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            total += std::string(s, n).size();
            lua_settop(L, 0);
        }
    }
    benchmark::DoNotOptimize(total);
    luaL_unref(L, LUA_REGISTRYINDEX, table);
    st.SetItemsProcessed(st.iterations() * kCallsPerIteration);
}

int handIsZero(lua_State* L) {
    lua_pushboolean(L, std::fabs(static_cast<float>(luaL_checknumber(L, 1))) < 0.001f);
    return 1;
}

// The same Lua loop over a function found under Client.Library.Utils.IsZero.
const char* kLoop = R"(
local isZero = Client.Library.Utils.IsZero
return function(n)
    local hits = 0
    for i = 1, n do
        if isZero(i * 0.0001 - 0.05) then hits = hits + 1 end
    end
    return hits
end
)";

void runLoop(benchmark::State& st, engine::lua::State& lua) {
    auto loop = lua.run(kLoop, "loop")[0].as<engine::lua::LuaFunction>();
    lua_Integer hits = 0;
    for (auto _ : st) hits += loop.call<lua_Integer>(kCallsPerIteration);
    benchmark::DoNotOptimize(hits);
    st.SetItemsProcessed(st.iterations() * kCallsPerIteration);
}

void BM_IsZeroBound(benchmark::State& st) {
    Host h;
    runLoop(st, *LuaHelper::Instance()->Env());
}

void BM_IsZeroHand(benchmark::State& st) {
    Host h;
    lua_State* L = h.L;
    // Replaces the bound function by the hand-written one under the same name.
    lua_getglobal(L, "Client");
    lua_getfield(L, -1, "Library");
    lua_newtable(L);
    lua_pushcfunction(L, &handIsZero);
    lua_setfield(L, -2, "IsZero");
    lua_setfield(L, -2, "Utils");
    lua_settop(L, 0);
    runLoop(st, *LuaHelper::Instance()->Env());
}

// The host's per-frame tick (LuaHelper::ModuleUpdate) on a large live heap:
// what a frame pays for the collector when nothing is allocated, and when
// every frame makes garbage, next to the same frames without the tick (the
// collector driven by allocation alone). heap_kb is the heap at the end,
// peak_kb the largest heap seen (sampled every 16 frames).
const char* kLargeHeap = R"(
keep = {}
for i = 1, 100000 do keep[i] = {i, i + 1} end
function churn()
    local t
    for i = 1, 64 do t = {i, i + 1, i + 2, i + 3} end
    return t
end
)";

struct LargeHeap : Host {
    LargeHeap() {
        LuaHelper::Instance()->Env()->run(kLargeHeap, "heap");
        LuaHelper::Instance()->LuaGC();
        churn = LuaHelper::Instance()->Env()->global<engine::lua::LuaFunction>("churn");
    }
    engine::lua::LuaFunction churn;
};

void heapCounters(benchmark::State& st, double peakKb) {
    st.counters["heap_kb"] = static_cast<double>(LuaHelper::Instance()->Env()->memoryBytes()) / 1024.0;
    st.counters["peak_kb"] = peakKb;
}

void BM_TickIdle(benchmark::State& st) {
    LargeHeap h;
    auto host = LuaHelper::Instance();
    for (auto _ : st) host->ModuleUpdate(0.016f, 0.016f);
    heapCounters(st, 0);
}

void framesWithGarbage(benchmark::State& st, bool tick) {
    LargeHeap h;
    auto host = LuaHelper::Instance();
    double peak = 0;
    long frame = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(h.churn.call<engine::lua::LuaRef>());
        if (tick) host->ModuleUpdate(0.016f, 0.016f);
        if (++frame % 16 == 0) peak = std::max(peak, static_cast<double>(host->Env()->memoryBytes()) / 1024.0);
    }
    heapCounters(st, peak);
}
void BM_FrameWithGarbage(benchmark::State& st) { framesWithGarbage(st, true); }
void BM_FrameWithGarbageNoTick(benchmark::State& st) { framesWithGarbage(st, false); }
BENCHMARK(BM_TickIdle);
BENCHMARK(BM_FrameWithGarbage);
BENCHMARK(BM_FrameWithGarbageNoTick);

// Each is repeated; the fastest repetition is the one a busy machine disturbed least.
double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
#define VESK_BENCH(fn) BENCHMARK(fn)->Repetitions(15)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest)
VESK_BENCH(BM_CallLuaBare);
VESK_BENCH(BM_CallLua);
VESK_BENCH(BM_IsZeroHand);
VESK_BENCH(BM_IsZeroBound);

// Keeps each benchmark's fastest repetition (CPU time) so the ratios can be
// printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "min") continue;
            if (r.run_type == Run::RT_Aggregate || !m_median.count(name)) m_times[name] = r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Aggregate) m_median.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        const std::pair<const char*, const char*> pairs[] = {{"BM_CallLua", "BM_CallLuaBare"},
                                                             {"BM_IsZeroBound", "BM_IsZeroHand"},
                                                             {"BM_FrameWithGarbage", "BM_FrameWithGarbageNoTick"}};
        for (const auto& [mine, base] : pairs) {
            auto b = m_times.find(mine), h = m_times.find(base);
            if (b == m_times.end() || h == m_times.end() || h->second <= 0) continue;
            std::printf("ratio %-16s / %-16s = %.2fx\n", mine, base, b->second / h->second);
        }
    }

private:
    std::map<std::string, double> m_times;
    std::set<std::string> m_median;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
