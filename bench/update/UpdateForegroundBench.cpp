// A foreground update of 200 MB in 20 archives served by the devserver
// process (--updates-root): the update manager driven by a free-running
// frame loop (check, the archives one at a time each held in memory, size
// and MD5 checks, unpack, verify, commit) next to one curl fetching the same
// archives one after the other over one connection, then unzip of each, in
// the same run, the order alternating between rounds. Both sides fetch
// sequentially from the same server, so the server's own pace (it reads an
// archive whole before answering) weighs on both alike; "curl_s" and
// "unzip_s" split the baseline.
// Counters: "time_ratio" = the median over the rounds of ours / (curl +
// unzip) (target <= 1.1), "peak_rss_MB" of this process during our update
// (VmHWM after clear_refs; target <= the largest archive + 64 MB,
// "largest_archive_MB"), "baseline_peak_rss_MB" the largest of curl's and
// unzip's.
#include "update/DownLoader.h"
#include "update/UpdateManager.h"

#include "engine/devices/SystemInfo.h"
#include "engine/native/NativeHost.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"

#include "support/engine/ChildProcess.h"
#include "support/engine/Commands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Client::Library::DownLoader::UpdateManager;

namespace {

constexpr int kArchives = 20;
constexpr int kFilesPerArchive = 10;
constexpr int kFileMB = 1;

void sh(const std::string& cmd) {
    if (vesk::testing::runCommand(cmd) != 0) throw std::runtime_error("failed: " + cmd);
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The versions folder and the devserver serving it.
struct Fixture {
    fs::path dir;
    vesk::testing::ChildProcess server;
    int port = 0;
    std::string archiveBase;

    Fixture() {
        dir = fs::temp_directory_path() / ("vesk-bench-update-" + std::to_string(::getpid()));
        const fs::path fore = dir / "versions/2.0.0/fore";
        fs::create_directories(fore);
        std::string list;
        for (int a = 0; a < kArchives; ++a) {
            const fs::path src = dir / "src" / std::to_string(a);
            const std::string folder = "pack" + std::to_string(a);
            fs::create_directories(src / folder);
            sh("cd '" + (src / folder).string() + "' && for i in $(seq 1 " + std::to_string(kFilesPerArchive) +
               "); do head -c " + std::to_string(kFileMB) + "M /dev/urandom > f$i.bin; done");
            sh("cd '" + src.string() + "' && zip -q -r -1 '" + (fore / (folder + ".zip")).string() + "' " + folder);
            sh("cd '" + src.string() + "' && md5sum " + folder + "/* | awk '{ print $2 \",\" $1 \",\" " +
               std::to_string(kFileMB * 1048576) + " \",0\" }' >> '" + (fore / "files.txt").string() + "'");
        }
        fs::remove_all(dir / "src");
        startServer();
        archiveBase = "http://127.0.0.1:" + std::to_string(port) + "/updates/archives/2.0.0/fore/";
    }
    ~Fixture() {
        server.stop(20);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void startServer() {
        const std::string root = (dir / "versions").string();
        vesk::testing::ChildProcess::Options options;
        options.mergeStderr = false;
        if (!server.start({VESK_DEVSERVER, "--port", "0", "--updates-root", root}, options))
            throw std::runtime_error("devserver: " + server.error());
        port = vesk::testing::waitForPortLine(server, "http", 30);
        if (port <= 0) throw std::runtime_error("devserver: " + server.output());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

long vmHwmKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// One update of a fresh device; returns the wall time.
double ours(const fs::path& device) {
    fs::remove_all(device);
    fs::create_directories(device / "persistent");
    fs::create_directories(device / "streaming/Resources");
    std::ofstream(device / "streaming/Resources/AppVersion.txt") << "1.0.0";
    std::ofstream(device / "streaming/Resources/AssetsVersion.txt") << "1.0.0";
    engine::Application::setPersistentDataPath((device / "persistent").string());
    engine::Application::setStreamingAssetsPath((device / "streaming").string());
    engine::Resources::unloadAll();
    engine::devices::SystemInfo::setInternetReachability(
        engine::devices::NetworkReachability::ReachableViaLocalAreaNetwork);
    auto sdk = std::make_shared<engine::native::FunctionBackend>(
        [](const std::string&, const std::vector<std::string>&) -> std::optional<std::string> {
            return std::string();
        });
    engine::native::NativeHost::setBackend(sdk);
    engine::ManualClock clock;
    engine::Runtime runtime(clock);
    UpdateManager::ResetForTests();
    const std::string base = "http://127.0.0.1:" + std::to_string(fixture().port) + "/game/";
    UpdateManager::ServerUrlSource = [base] { return base; };
    auto um = UpdateManager::Instance();
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    um->CheckAppVersion([&] { done = true; });
    // Frames back to back on a still clock; the frame-counting watchdog is
    // for 60 fps games.
    Client::Library::DownLoader::DownLoader::MaxNoByteChecks = 1 << 30;
    while (!done) {
        std::this_thread::yield();
        clock.advance(0);
        runtime.step();
        um->DownLoadingRes();
        um->ModuleUpdate(0, 0);
        if (seconds(std::chrono::steady_clock::now() - start) > 300)
            throw std::runtime_error("the update did not finish");
    }
    const double t = seconds(std::chrono::steady_clock::now() - start);
    while (UpdateManager::RunningUnpacks() > 0) std::this_thread::yield();
    if (!fs::exists(device / "persistent" / engine::Application::platform() / "pack19/f10.bin"))
        throw std::runtime_error("the update installed nothing");
    um.reset();
    UpdateManager::ResetForTests();
    UpdateManager::ServerUrlSource = nullptr;
    engine::native::NativeHost::setBackend(nullptr);
    return t;
}

struct Baseline {
    double curl = 0;
    double unzip = 0;
};

Baseline curlAndUnzip(const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out / "zips");
    fs::create_directories(out / "files");
    // One curl, the archives one after the other over one kept connection.
    std::string cmd = "cd '" + out.string() + "/zips' && curl -s --fail";
    for (int a = 0; a < kArchives; ++a)
        cmd += " -o pack" + std::to_string(a) + ".zip " + fixture().archiveBase + "pack" + std::to_string(a) + ".zip";
    Baseline b;
    const auto start = std::chrono::steady_clock::now();
    sh(cmd);
    const auto fetched = std::chrono::steady_clock::now();
    sh("cd '" + out.string() + "/zips' && for z in *.zip; do unzip -q -o \"$z\" -d ../files || exit 1; done");
    b.curl = seconds(fetched - start);
    b.unzip = seconds(std::chrono::steady_clock::now() - fetched);
    return b;
}

void BM_ForegroundUpdate(benchmark::State& state) {
    Fixture& f = fixture();
    double oursTotal = 0, baseTotal = 0, curlTotal = 0, unzipTotal = 0;
    long peakKb = 0;
    std::vector<double> ratios;
    int round = 0;
    for (auto _ : state) {
        double t = 0;
        Baseline b;
        auto runOurs = [&] {
            resetPeak();
            t = ours(f.dir / "device");
            peakKb = std::max(peakKb, vmHwmKb());
        };
        if (round++ % 2 == 0) {
            runOurs();
            b = curlAndUnzip(f.dir / "baseline");
        } else {
            b = curlAndUnzip(f.dir / "baseline");
            runOurs();
        }
        oursTotal += t;
        baseTotal += b.curl + b.unzip;
        curlTotal += b.curl;
        unzipTotal += b.unzip;
        ratios.push_back(t / (b.curl + b.unzip));
    }
    std::sort(ratios.begin(), ratios.end());
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    std::uintmax_t largest = 0;
    for (const auto& e : fs::directory_iterator(f.dir / "versions/2.0.0/fore"))
        if (e.path().extension() == ".zip") largest = std::max(largest, fs::file_size(e.path()));
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = oursTotal / n;
    state.counters["curl_unzip_s"] = baseTotal / n;
    state.counters["curl_s"] = curlTotal / n;
    state.counters["unzip_s"] = unzipTotal / n;
    state.counters["time_ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    state.counters["time_ratio_of_sums"] = oursTotal / baseTotal;
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["largest_archive_MB"] = static_cast<double>(largest) / 1048576.0;
    state.counters["baseline_peak_rss_MB"] = static_cast<double>(children.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kArchives * kFilesPerArchive * kFileMB *
                            1048576);
}

} // namespace

BENCHMARK(BM_ForegroundUpdate)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();
