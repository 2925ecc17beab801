// A 50 MB bundle (50 text assets of 1 MB): opening it and reading every asset
// through AssetBundle (async, on a worker, checksums checked) next to reading
// the same byte ranges of the same file with plain read calls into buffers
// held together, in the same run. Counter "time_ratio" is bundle / plain (target <= 1.3).
#include "engine/async/Scheduler.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleFormat.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kAssets = 50;
constexpr std::size_t kAssetSize = 1u << 20;

struct Data {
    fs::path dir;
    std::string file;
    std::vector<engine::bundle_format::Entry> entries;
    Data() {
        dir = fs::temp_directory_path() / ("vesk-bench-bundle-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        file = (dir / "big.asset").string();
        engine::bundle_format::Writer w("big.asset");
        std::mt19937_64 rng(11);
        for (int i = 0; i < kAssets; ++i) {
            std::string data(kAssetSize, '\0');
            for (std::size_t j = 0; j + 8 <= data.size(); j += 8) {
                std::uint64_t v = rng();
                std::memcpy(data.data() + j, &v, 8);
            }
            w.add("asset" + std::to_string(i), "TextAsset", std::move(data));
        }
        std::string bytes = w.finish();
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        entries = engine::bundle_format::parseHeader(bytes, bytes.size()).entries;
    }
    ~Data() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Data& data() {
    static Data d;
    return d;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Every asset's bytes held at once, as the bundle's loaded assets are.
std::size_t readPlain(const Data& d) {
    int fd = ::open(d.file.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t total = 0;
    std::vector<std::string> held;
    held.reserve(d.entries.size());
    for (const auto& e : d.entries) {
        held.emplace_back(e.size, '\0');
        std::string& buf = held.back();
        std::size_t done = 0;
        while (done < e.size) {
            ssize_t n = ::pread(fd, buf.data() + done, e.size - done, static_cast<off_t>(e.offset + done));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        total += done;
        benchmark::DoNotOptimize(buf.data());
    }
    ::close(fd);
    return total;
}

std::size_t readBundle(const Data& d, engine::Runtime& runtime, engine::ManualClock& clock) {
    auto open = engine::AssetBundle::loadFromFileAsync(d.file);
    while (!open.isDone()) {
        clock.advance(0);
        runtime.step();
    }
    auto bundle = open.result();
    auto all = bundle->loadAllAssetsAsync();
    while (!all.isDone()) {
        clock.advance(0);
        runtime.step();
    }
    std::size_t total = 0;
    for (auto& a : all.result()) total += std::static_pointer_cast<engine::TextAsset>(a)->size();
    bundle->unload(true);
    return total;
}

void BM_BundleReadAll_vs_PlainRead(benchmark::State& state) {
    const Data& d = data();
    engine::ManualClock clock;
    engine::Runtime runtime(clock);
    engine::async::Scheduler::instance().attach(runtime);
    readPlain(d); // warm the page cache for both
    readBundle(d, runtime, clock);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::size_t a = readBundle(d, runtime, clock);
        auto t1 = std::chrono::steady_clock::now();
        std::size_t b = readPlain(d);
        auto t2 = std::chrono::steady_clock::now();
        if (a != b || a != kAssets * kAssetSize) state.SkipWithError("sizes differ");
        ours += seconds(t1 - t0);
        plain += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.counters["bundle_ms"] = ours * 1000 / static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain * 1000 / static_cast<double>(state.iterations());
    state.counters["time_ratio"] = ours / plain;
}
BENCHMARK(BM_BundleReadAll_vs_PlainRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
