// MD5 of a 256 MB file: FileTools::GetMD5HashFromFile next to `md5sum` of
// the same file in the same run. Counter "throughput_ratio" is ours / md5sum
// (target >= 0.9).
#include "platform/FileTools.h"

#include "support/engine/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Client::Library::VESKUtility::FileTools;

namespace {

constexpr std::size_t kSize = 256u << 20;

struct Data {
    fs::path dir;
    std::string file;
    Data() {
        // The process id in the name keeps runs going at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("vesk-bench-md5-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        file = (dir / "data.bin").string();
        // Local to the constructor, so the stream is flushed and closed before the file is hashed.
        std::ofstream out(file, std::ios::binary);
        std::mt19937_64 rng(7);
        // 2^17 words of 8 bytes make 1 MiB, so 256 writes fill the file. kSize must stay a
        // multiple of this, or the file outgrows the size the rates assume.
        std::vector<std::uint64_t> block(1 << 17);
        for (std::size_t done = 0; done < kSize; done += block.size() * 8) {
            for (auto& w : block) w = rng();
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
    }
    ~Data() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Data& data() {
    // Built on first use, ahead of the timed loop, and removed at normal program exit.
    static Data d;
    return d;
}

std::string md5sum(const std::string& file) {
    std::string out;
    if (vesk::testing::runProcess({"md5sum", file}, &out) != 0) throw std::runtime_error("md5sum: " + out);
    // The digest is the first 32 hex digits; the file name follows it.
    return out.substr(0, 32);
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_Md5File_vs_md5sum(benchmark::State& state) {
    const std::string& file = data().file;
    md5sum(file); // warm the page cache for both
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::string a = FileTools::GetMD5HashFromFile(file);
        auto t1 = std::chrono::steady_clock::now();
        // This span covers the whole child process run, not hashing alone.
        std::string b = md5sum(file);
        auto t2 = std::chrono::steady_clock::now();
        if (a != b) state.SkipWithError("digests differ");
        ours += seconds(t1 - t0);
        theirs += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    double mb = static_cast<double>(kSize) / (1 << 20) * static_cast<double>(state.iterations());
    state.counters["ours_MBps"] = mb / ours;
    state.counters["md5sum_MBps"] = mb / theirs;
    // Both hash the same bytes, so throughputs compare as inverse times: 2.0 s theirs over 1.6 s
    // ours gives 1.25.
    state.counters["throughput_ratio"] = theirs / ours;
    state.SetBytesProcessed(static_cast<std::int64_t>(kSize) * state.iterations());
}
BENCHMARK(BM_Md5File_vs_md5sum)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
