// Cost of the Lua binding against the same calls written by hand on the
// plain Lua C API, measured in one run and printed as ratios at the end.
//   function:  Lua calls a bound free function          (target within 1.5x)
//   member:    Lua calls a method of a bound object     (target within 1.5x)
//   engine:    the same on an engine component (liveness checked per call)
//   delegate:  C++ calls a Lua function via std::function vs a bare lua_pcall (target within 1.5x)
// BM_FunctionBoundVsHand and BM_DelegateBoundVsBare time the two sides in
// turn, round by round, and report the ratio of their best rounds (see
// Paired.h): the steadier figure on a busy machine.
#include "Paired.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/lua/Lua.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr int kCallsPerIteration = 1000;

class Counter {
public:
    lua_Integer Add(lua_Integer v) { return m_total += v; }
    lua_Integer Total() const { return m_total; }

private:
    lua_Integer m_total = 0;
};

class Score : public engine::Component {
public:
    lua_Integer Add(lua_Integer v) { return m_total += v; }
    lua_Integer Total() const { return m_total; }

private:
    lua_Integer m_total = 0;
};

// ---- written by hand on the C API ----

int handAdd(lua_State* L) {
    lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
    return 1;
}

int handCounterAdd(lua_State* L) {
    auto* holder = static_cast<std::shared_ptr<Counter>*>(luaL_checkudata(L, 1, "HandCounter"));
    lua_pushinteger(L, (*holder)->Add(luaL_checkinteger(L, 2)));
    return 1;
}

int handCounterGc(lua_State* L) {
    static_cast<std::shared_ptr<Counter>*>(luaL_checkudata(L, 1, "HandCounter"))->~shared_ptr();
    return 0;
}

int handScoreAdd(lua_State* L) {
    auto* ref = static_cast<engine::Ref<Score>*>(luaL_checkudata(L, 1, "HandScore"));
    Score* s = ref->get();
    if (!s) return luaL_error(L, "destroyed");
    lua_pushinteger(L, s->Add(luaL_checkinteger(L, 2)));
    return 1;
}

int handScoreGc(lua_State* L) {
    static_cast<engine::Ref<Score>*>(luaL_checkudata(L, 1, "HandScore"))->~Ref();
    return 0;
}

void pushHandCounter(lua_State* L, std::shared_ptr<Counter> c) {
    new (lua_newuserdatauv(L, sizeof(std::shared_ptr<Counter>), 0)) std::shared_ptr<Counter>(std::move(c));
    if (luaL_newmetatable(L, "HandCounter")) {
        lua_newtable(L);
        lua_pushcfunction(L, &handCounterAdd);
        lua_setfield(L, -2, "Add");
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &handCounterGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
}

void pushHandScore(lua_State* L, Score* s) {
    new (lua_newuserdatauv(L, sizeof(engine::Ref<Score>), 0)) engine::Ref<Score>(s);
    if (luaL_newmetatable(L, "HandScore")) {
        lua_newtable(L);
        lua_pushcfunction(L, &handScoreAdd);
        lua_setfield(L, -2, "Add");
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &handScoreGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
}

// ---- shared set-up ----

const char* kLoops = R"(
    function callFunction(n) local s = 0 for i = 1, n do s = add(s, i) end return s end
    function callMember(obj, n) local s = 0 for i = 1, n do s = obj:Add(i) end return s end
    function inc(x) return x + 1 end
)";

struct Fixture {
    engine::lua::State lua;
    lua_State* L;
    engine::lua::LuaFunction callFunction, callMember;

    explicit Fixture(bool bound) : L(lua.luaState()) {
        if (bound) {
            lua.function("add", [](lua_Integer a, lua_Integer b) { return a + b; });
            lua.bindClass<Counter>("Counter").method("Add", &Counter::Add).property("Total", &Counter::Total);
            lua.bindClass<Score>("Score").method("Add", &Score::Add).property("Total", &Score::Total);
        } else {
            lua_register(L, "add", &handAdd);
        }
        lua.run(kLoops, "bench");
        callFunction = lua.global<engine::lua::LuaFunction>("callFunction");
        callMember = lua.global<engine::lua::LuaFunction>("callMember");
    }
};

void runLoop(benchmark::State& st, const engine::lua::LuaFunction& fn, const engine::lua::LuaRef& obj) {
    for (auto _ : st) {
        if (obj.isNil()) benchmark::DoNotOptimize(fn.call<lua_Integer>(kCallsPerIteration));
        else benchmark::DoNotOptimize(fn.call<lua_Integer>(obj, kCallsPerIteration));
    }
    st.SetItemsProcessed(st.iterations() * kCallsPerIteration);
}

void BM_FunctionHand(benchmark::State& st) {
    Fixture f(false);
    runLoop(st, f.callFunction, {});
}
void BM_FunctionBound(benchmark::State& st) {
    Fixture f(true);
    runLoop(st, f.callFunction, {});
}

void BM_MemberHand(benchmark::State& st) {
    Fixture f(false);
    pushHandCounter(f.L, std::make_shared<Counter>());
    engine::lua::LuaRef obj(f.L, -1);
    lua_pop(f.L, 1);
    runLoop(st, f.callMember, obj);
}
void BM_MemberBound(benchmark::State& st) {
    Fixture f(true);
    f.lua.setGlobal("obj", std::make_shared<Counter>());
    runLoop(st, f.callMember, f.lua.global("obj"));
}

void BM_EngineMemberHand(benchmark::State& st) {
    engine::World::instance().reset();
    Fixture f(false);
    Score* s = engine::SceneObject::create("bench")->addComponent<Score>();
    pushHandScore(f.L, s);
    engine::lua::LuaRef obj(f.L, -1);
    lua_pop(f.L, 1);
    runLoop(st, f.callMember, obj);
    engine::World::instance().reset();
}
void BM_EngineMemberBound(benchmark::State& st) {
    engine::World::instance().reset();
    Fixture f(true);
    f.lua.setGlobal("obj", engine::SceneObject::create("bench")->addComponent<Score>());
    runLoop(st, f.callMember, f.lua.global("obj"));
    engine::World::instance().reset();
}

// kCallsPerIteration calls of the Lua function at registry reference ref
// with a bare lua_pcall each, x passed along.
lua_Integer bareCalls(benchmark::State& st, lua_State* L, int ref, lua_Integer x) {
    for (int i = 0; i < kCallsPerIteration; ++i) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, x);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) st.SkipWithError("pcall failed");
        x = lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    return x;
}

void BM_DelegateBare(benchmark::State& st) {
    Fixture f(false);
    lua_State* L = f.L;
    lua_getglobal(L, "inc");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_Integer x = 0;
    for (auto _ : st) x = bareCalls(st, L, ref, x);
    benchmark::DoNotOptimize(x);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    st.SetItemsProcessed(st.iterations() * kCallsPerIteration);
}
void BM_DelegateBound(benchmark::State& st) {
    Fixture f(true);
    auto inc = f.lua.global<std::function<lua_Integer(lua_Integer)>>("inc");
    lua_Integer x = 0;
    for (auto _ : st)
        for (int i = 0; i < kCallsPerIteration; ++i) x = inc(x);
    benchmark::DoNotOptimize(x);
    st.SetItemsProcessed(st.iterations() * kCallsPerIteration);
}

void BM_FunctionBoundVsHand(benchmark::State& st) {
    Fixture hand(false), bound(true);
    vesk_bench::PairedRounds rounds;
    for (auto _ : st) {
        rounds.round([&] { benchmark::DoNotOptimize(bound.callFunction.call<lua_Integer>(kCallsPerIteration)); },
                     [&] { benchmark::DoNotOptimize(hand.callFunction.call<lua_Integer>(kCallsPerIteration)); });
    }
    st.counters["bound_over_hand"] = rounds.ratio();
}

void BM_DelegateBoundVsBare(benchmark::State& st) {
    Fixture bare(false), bound(true);
    lua_State* L = bare.L;
    lua_getglobal(L, "inc");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    auto inc = bound.lua.global<std::function<lua_Integer(lua_Integer)>>("inc");
    lua_Integer x = 0, y = 0;
    vesk_bench::PairedRounds rounds;
    for (auto _ : st) {
        rounds.round(
            [&] {
                for (int i = 0; i < kCallsPerIteration; ++i) x = inc(x);
            },
            [&] { y = bareCalls(st, L, ref, y); });
    }
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    st.counters["bound_over_bare"] = rounds.ratio();
}

BENCHMARK(BM_FunctionHand);
BENCHMARK(BM_FunctionBound);
BENCHMARK(BM_MemberHand);
BENCHMARK(BM_MemberBound);
BENCHMARK(BM_EngineMemberHand);
BENCHMARK(BM_EngineMemberBound);
BENCHMARK(BM_DelegateBare);
BENCHMARK(BM_DelegateBound);
BENCHMARK(BM_FunctionBoundVsHand);
BENCHMARK(BM_DelegateBoundVsBare);

// Keeps each run's time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        const std::pair<const char*, const char*> pairs[] = {{"BM_FunctionBound", "BM_FunctionHand"},
                                                             {"BM_MemberBound", "BM_MemberHand"},
                                                             {"BM_EngineMemberBound", "BM_EngineMemberHand"},
                                                             {"BM_DelegateBound", "BM_DelegateBare"}};
        for (const auto& [bound, hand] : pairs) {
            auto b = m_times.find(bound), h = m_times.find(hand);
            if (b == m_times.end() || h == m_times.end() || h->second <= 0) continue;
            std::printf("ratio %-22s / %-22s = %.2fx\n", bound, hand, b->second / h->second);
        }
    }

private:
    std::map<std::string, double> m_times;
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
