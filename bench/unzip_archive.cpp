// Unpacking a ~200 MB archive of 4000 files into a fresh folder: ZipTools
// next to `unzip -q -o` in the same run. Counters "time_ratio_*" are our
// time / unzip's time (target <= 1.2).
#include "update/ZipTools.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 4000;

// The archive is built in the constructor and its folder deleted in the destructor. The process id
// in the folder name keeps benchmarks running at the same time apart.
struct Archive {
    fs::path dir;
    std::string zip;
    Archive() {
        dir = fs::temp_directory_path() / ("vesk-bench-unzip-" + std::to_string(::getpid()));
        fs::path tree = dir / "tree";
        // The fixed seed gives the same file contents in every run.
        std::mt19937_64 rng(11);
        std::string text;
        for (int i = 0; text.size() < 16 * 1024; ++i) text += "local value_" + std::to_string(i) + " = require('x')\n";
        // Each file is 48 KB of random words, which deflate cannot shrink, and a little over 16 KB
        // of repetitive text, which it can. Over 4000 files the noise alone is 187.5 MB, so it
        // sets most of the archive's size.
        std::vector<std::uint64_t> noise(48 * 1024 / 8);
        for (int i = 0; i < kFiles; ++i) {
            // 40 and 7 share no factor, so the files spread over 280 folders of 14 or 15 each;
            // file 45 goes to group5/sub3.
            fs::path folder = tree / ("group" + std::to_string(i % 40)) / ("sub" + std::to_string(i % 7));
            fs::create_directories(folder);
            for (auto& w : noise) w = rng();
            std::ofstream out(folder / ("asset" + std::to_string(i) + ".bytes"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(noise.size() * 8));
            out << text;
        }
        zip = (dir / "pack.zip").string();
        // Zipping from inside the tree keeps the entry names relative to it.
        std::string cmd = "cd '" + tree.string() + "' && zip -q -r -1 '" + zip + "' .";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("zip failed");
        fs::remove_all(tree);
    }
    ~Archive() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Archive& archive() {
    static Archive a;
    return a;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The old output is deleted before the clock starts, so each run unpacks into a fresh folder and
// the deletion is not counted.
template <typename F>
double timed(const fs::path& out, F&& run) {
    std::error_code ec;
    fs::remove_all(out, ec);
    auto t0 = std::chrono::steady_clock::now();
    run();
    return seconds(std::chrono::steady_clock::now() - t0);
}

void BM_Unzip_vs_unzip(benchmark::State& state) {
    Archive& a = archive();
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(a.zip)) / (1 << 20);
    fs::path outTool = a.dir / "out-unzip", outSeq = a.dir / "out-seq", outSeek = a.dir / "out-seek";
    std::string cmd = "unzip -q -o '" + a.zip + "' -d '" + outTool.string() + "'";
    double tool = 0, seq = 0, seek = 0;
    std::system(cmd.c_str()); // warm the page cache
    for (auto _ : state) {
        tool += timed(outTool, [&] {
            if (std::system(cmd.c_str()) != 0) state.SkipWithError("unzip failed");
        });
        double s = timed(outSeq, [&] {
            if (!ZipTools::UnzipFile(a.zip, outSeq.string())) state.SkipWithError("sequential unpack failed");
        });
        seq += s;
        seek += timed(outSeek, [&] {
            if (!ZipTools::UnzipFile(a.zip, outSeek.string(), "", nullptr, [](float) {}))
                state.SkipWithError("random-access unpack failed");
        });
        // Only the sequential unpack counts as the benchmark's own time; the other two show up in
        // the counters alone.
        state.SetIterationTime(s);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["unzip_s"] = tool / n;
    state.counters["sequential_s"] = seq / n;
    state.counters["random_access_s"] = seek / n;
    // Ratio of the sums over all rounds, so a slow round weighs more than a fast one.
    state.counters["time_ratio_sequential"] = seq / tool;
    state.counters["time_ratio_random_access"] = seek / tool;
    std::error_code ec;
    for (const auto& p : {outTool, outSeq, outSeek}) fs::remove_all(p, ec);
}
BENCHMARK(BM_Unzip_vs_unzip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
