#pragma once
// Shared set-up of the fuzz targets (each includes this header once): the
// console log off from the start, one engine per process on a manual clock,
// persistent and streaming folders in a fresh
// temporary folder (in memory where possible) that goes when the process ends.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

// Called by libFuzzer once, before the first input: the console log is off
// in every target (inputs make the engine log errors by design, and on
// standard error they would bury libFuzzer's own report).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setConsoleEnabled(false);
    return 0;
}

namespace vesk::fuzz {

class Engine {
public:
    static Engine& get() {
        static Engine* e = new Engine(); // never destroyed: the fuzzer leaves through exit()
        return *e;
    }
    void tick(double dt = 1.0 / 60.0) {
        m_clock.advance(dt);
        m_runtime->step();
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    Engine() {
        engine::Log::setConsoleEnabled(false);
        // Memory-backed when the machine has it: state files are synced on every write.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        m_root = base / ("vesk-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "persistent");
        std::filesystem::create_directories(m_root / "streaming");
        engine::Application::setPersistentDataPath((m_root / "persistent").string());
        engine::Application::setStreamingAssetsPath((m_root / "streaming").string());
        m_runtime = std::make_unique<engine::Runtime>(m_clock);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(get().m_root, ec);
        });
    }
    engine::ManualClock m_clock;
    std::unique_ptr<engine::Runtime> m_runtime;
    std::filesystem::path m_root;
};

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline std::vector<std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) {
    return std::vector<std::uint8_t>(data, data + size);
}

// Every file and folder below dir, relative to it.
inline std::vector<std::string> listTree(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        out.push_back(std::filesystem::relative(it->path(), dir, ec).string());
    return out;
}

// A failed check of a target: aborts, so the fuzzer saves the input.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

// After an unpack into box/out: fails when anything below box lies outside
// out and the names kept (the archive's own file), or is a link; then
// empties out for the next input.
inline void checkUnpacked(const std::filesystem::path& box, const std::filesystem::path& out,
                          const std::vector<std::string>& kept = {}) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string outName = out.filename().string();
    for (auto it = fs::recursive_directory_iterator(box, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), box, ec);
        const std::string first = rel.begin()->string();
        if (first != outName && std::find(kept.begin(), kept.end(), first) == kept.end())
            fail("written outside the folder: " + rel.string());
        if (it->is_symlink(ec)) fail("a link was written: " + rel.string());
    }
    fs::remove_all(out, ec);
}

} // namespace vesk::fuzz
