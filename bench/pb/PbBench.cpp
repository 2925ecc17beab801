// pb.decode of a 276-byte message (10 repeated sub-messages, 16 packed
// integers) next to building the same table in Lua, and pb.encode of that
// table next to the protoc-generated C++ encoder. Prints the ratios, and
// the cost of building the table through the Lua C API from values at hand
// (no wire reading) next to the Lua constructor: the part of pb.decode's
// ratio that any C decoder pays.
// Default options: the sub-messages' absent repeated field decodes as an
// empty list (proto3 default values), and the Lua-built table has one too.
#include "../Paired.h"
#include "bench.pb.h"
#include "engine/pb/PbModules.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kPerCall = 64; // operations per Lua call, so the call itself hardly counts

vesk::bench::Batch makeBatch() {
    vesk::bench::Batch b;
    b.set_id(7);
    b.set_title("weekly ranking batch of players!");
    for (int i = 0; i < 10; ++i) {
        auto* it = b.add_items();
        it->set_id(1000 + i);
        it->set_name("p-" + std::to_string(i));
        it->set_value(int64_t{123456789} * (i + 1));
        it->set_active(i % 3 != 0);
    }
    for (int i = 0; i < 16; ++i) b.add_numbers(i * 37 - 100);
    b.set_stamp(1700000000123ULL);
    b.set_ratio(0.625);
    return b;
}

// The decoded table built through the Lua C API from values at hand (no
// wire reading): what any C decoder pays Lua for the table alone.
int apiBuild(lua_State* L) {
    static const char* const names[] = {"p-0", "p-1", "p-2", "p-3", "p-4", "p-5", "p-6", "p-7", "p-8", "p-9"};
    lua_createtable(L, 0, 6);
    lua_pushinteger(L, 7);
    lua_setfield(L, -2, "id");
    lua_pushliteral(L, "weekly ranking batch of players!");
    lua_setfield(L, -2, "title");
    lua_createtable(L, 10, 0);
    for (int i = 0; i < 10; ++i) {
        lua_createtable(L, 0, 5);
        lua_pushinteger(L, 1000 + i);
        lua_setfield(L, -2, "id");
        lua_pushstring(L, names[i]);
        lua_setfield(L, -2, "name");
        lua_pushinteger(L, int64_t{123456789} * (i + 1));
        lua_setfield(L, -2, "value");
        lua_pushboolean(L, i % 3 != 0);
        lua_setfield(L, -2, "active");
        lua_createtable(L, 0, 0);
        lua_setfield(L, -2, "tags");
        lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, "items");
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushinteger(L, i * 37 - 100);
        lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, "numbers");
    lua_pushinteger(L, 1700000000123LL);
    lua_setfield(L, -2, "stamp");
    lua_pushnumber(L, 0.625);
    lua_setfield(L, -2, "ratio");
    return 1;
}

std::string readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct LuaBench {
    lua_State* L = nullptr;
    std::string wire;

    LuaBench() {
        L = luaL_newstate();
        luaL_openlibs(L);
        engine::pb::preloadModules(L);
        wire = makeBatch().SerializeAsString();
        if (wire.size() != 276)
            throw std::runtime_error("benchmark message is " + std::to_string(wire.size()) + " bytes, not 276");
        std::string schema = readAll(PB_BENCH_SCHEMA);
        lua_pushlstring(L, schema.data(), schema.size());
        lua_setglobal(L, "SCHEMA");
        lua_pushlstring(L, wire.data(), wire.size());
        lua_setglobal(L, "WIRE");
        lua_pushinteger(L, kPerCall);
        lua_setglobal(L, "N");
        lua_pushcfunction(L, apiBuild);
        lua_setglobal(L, "apiBuild");
        // The constructor is written out from the decoded table, so both sides build the same table.
        const char* setup = R"lua(
            pb = require 'pb'
            assert(pb.load(SCHEMA))
            TABLE = pb.decode('vesk.bench.Batch', WIRE)
            assert(type(TABLE.items[1].tags) == 'table', 'empty lists decoded')
            local function lit(v)
              if type(v) == 'string' then return string.format('%q', v) end
              if type(v) ~= 'table' then return math.type(v) == 'float' and string.format('%.17g', v) or tostring(v) end
              local parts = {}
              for i, x in ipairs(v) do parts[#parts + 1] = lit(x) end
              local keys = {}
              for k in pairs(v) do if type(k) == 'string' then keys[#keys + 1] = k end end
              table.sort(keys)
              for _, k in ipairs(keys) do parts[#parts + 1] = k .. ' = ' .. lit(v[k]) end
              return '{' .. table.concat(parts, ', ') .. '}'
            end
            local build = load('return function() return ' .. lit(TABLE) .. ' end')()
            pb.option 'encode_order'
            assert(pb.encode('vesk.bench.Batch', build()) == WIRE)
            assert(pb.encode('vesk.bench.Batch', TABLE) == WIRE)
            pb.option 'no_encode_order'
            function decodeMany() local t for i = 1, N do t = pb.decode('vesk.bench.Batch', WIRE) end return t end
            function buildMany() local t for i = 1, N do t = build() end return t end
            pb.option 'encode_order'
            assert(pb.encode('vesk.bench.Batch', apiBuild()) == WIRE, 'the C API builds the same table')
            pb.option 'no_encode_order'
            function apiBuildMany() local t for i = 1, N do t = apiBuild() end return t end
            function encodeMany() local s for i = 1, N do s = pb.encode('vesk.bench.Batch', TABLE) end return s end
        )lua";
        if (luaL_dostring(L, setup) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    }
    ~LuaBench() { lua_close(L); }

    void call(const char* fn) {
        lua_getglobal(L, fn);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
};

LuaBench& lua() {
    static LuaBench b;
    return b;
}

void runLua(benchmark::State& state, const char* fn) {
    LuaBench& b = lua();
    lua_gc(b.L, LUA_GCCOLLECT);
    for (auto _ : state) b.call(fn);
    state.SetItemsProcessed(state.iterations() * kPerCall);
}

void BM_LuaDecode(benchmark::State& state) { runLua(state, "decodeMany"); }
void BM_LuaBuildTable(benchmark::State& state) { runLua(state, "buildMany"); }
void BM_LuaEncode(benchmark::State& state) { runLua(state, "encodeMany"); }

void BM_CppEncode(benchmark::State& state) {
    const vesk::bench::Batch batch = makeBatch();
    for (auto _ : state) {
        for (int i = 0; i < kPerCall; ++i) {
            std::string s = batch.SerializeAsString();
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPerCall);
}

BENCHMARK(BM_LuaDecode);
BENCHMARK(BM_LuaBuildTable);
BENCHMARK(BM_LuaEncode);
BENCHMARK(BM_CppEncode);

// Console output plus the best time per operation of each benchmark over the
// repetitions (the least disturbed by other load), for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            const std::string name = r.run_name.function_name;
            const double t = r.GetAdjustedRealTime() / kPerCall;
            if (!perOp.count(name) || t < perOp[name]) perOp[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perOp;
};

// Best time of a over best time of b, a and b run in turn, a first; and
// the two best times of one operation, in nanoseconds.
struct PairedResult {
    double ratio, aNs, bNs;
};
template <class A, class B>
PairedResult paired(A a, B b, int rounds = 300) {
    vesk_bench::PairedRounds p(false);
    for (int r = 0; r < rounds; ++r) p.round(a, b);
    const double aNs = p.bestA() * 1e9 / kPerCall;
    return {p.ratio(), aNs, aNs / p.ratio()};
}

} // namespace

int main(int argc, char** argv) {
    // PB_BENCH_COUNT="decode|build|apiBuild K": K calls of that 64-message
    // loop with the collector stopped after a full collection, then an exit
    // without cleanup; for instruction counts (callgrind's total with K = 20
    // less the total with K = 0, over 20 * 64, is the cost of one message).
    // "decode K gc" keeps the collector running (its share counted too).
    if (const char* count = std::getenv("PB_BENCH_COUNT")) {
        char what[16] = {};
        char gc[4] = {};
        int k = 0;
        if (std::sscanf(count, "%15s %d %3s", what, &k, gc) < 2) return 2;
        const std::string fn = std::string(what) + "Many";
        LuaBench& b = lua();
        lua_gc(b.L, LUA_GCCOLLECT);
        if (std::string(gc) != "gc") lua_gc(b.L, LUA_GCSTOP);
        for (int i = 0; i < k; ++i) b.call(fn.c_str());
        std::_Exit(0); // nothing freed: freeing is the collector's work, left out like the collection
    }
    // Repeated runs by default; the ratios use the best of them.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=7";
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) args.push_back(reps.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.perOp;
    auto ratio = [&](const char* a, const char* b, const char* what, const char* target) {
        if (t.count(a) && t.count(b)) std::printf("%-44s %6.2fx  (%s)\n", what, t[a] / t[b], target);
    };
    std::printf("\nbest of the repetitions above:\n");
    ratio("BM_LuaDecode", "BM_LuaBuildTable", "pb.decode / building the table in Lua", "target <= 1.5x");
    ratio("BM_LuaEncode", "BM_CppEncode", "pb.encode / protoc C++ SerializeAsString", "target <= 5x");
    // The same pairs measured in alternation, round by round, so that load from
    // elsewhere hits both sides alike; the best round of each side counts.
    std::printf("paired rounds:\n");
    LuaBench& b = lua();
    const vesk::bench::Batch batch = makeBatch();
    auto cppEncode = [&] {
        for (int i = 0; i < kPerCall; ++i) {
            std::string s = batch.SerializeAsString();
            benchmark::DoNotOptimize(s.data());
        }
    };
    const PairedResult decode = paired([&] { b.call("decodeMany"); }, [&] { b.call("buildMany"); });
    std::printf("%-44s %6.2fx  (target <= 1.5x; %.0f / %.0f ns)\n", "pb.decode / building the table in Lua",
                decode.ratio, decode.aNs, decode.bNs);
    const PairedResult floor = paired([&] { b.call("apiBuildMany"); }, [&] { b.call("buildMany"); });
    std::printf("%-44s %6.2fx  (the C API's share of pb.decode; %.0f / %.0f ns)\n",
                "the table built through the C API / in Lua", floor.ratio, floor.aNs, floor.bNs);
    const PairedResult encode = paired([&] { b.call("encodeMany"); }, cppEncode);
    std::printf("%-44s %6.2fx  (target <= 5x; %.0f / %.0f ns)\n", "pb.encode / protoc C++ SerializeAsString",
                encode.ratio, encode.aNs, encode.bNs);
    benchmark::Shutdown();
    return 0;
}
