#include "engine/runtime/Memory.h"

#include "engine/core/Log.h"

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator statistics.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace engine {

namespace {
struct HandlerEntry {
    int id;
    Memory::Handler fn;
};
struct MemoryState {
    std::function<MemoryFigures()> source;
    std::function<Memory::ScriptHeap()> scriptHeap;
    std::vector<HandlerEntry> unusedAssets;
    int lastId = 0;
    int unloadCalls = 0;
    int collectCalls = 0;
};
MemoryState& mem() {
    static MemoryState s;
    return s;
}

std::uint64_t residentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (n != 2) return 0;
    long page = ::sysconf(_SC_PAGESIZE);
    return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

MemoryFigures processFigures() {
    MemoryFigures f;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator replaces the C library's.
    f.totalAllocated = static_cast<std::uint64_t>(__sanitizer_get_current_allocated_bytes());
#else
    struct mallinfo2 mi = ::mallinfo2();
    f.totalAllocated = static_cast<std::uint64_t>(mi.uordblks) + static_cast<std::uint64_t>(mi.hblkhd);
#endif
    f.totalReserved = residentBytes();
    f.totalUnusedReserved = f.totalReserved > f.totalAllocated ? f.totalReserved - f.totalAllocated : 0;
    if (auto& sh = mem().scriptHeap) {
        auto h = sh();
        f.scriptHeapUsed = h.used;
        f.scriptHeapSize = h.size;
    }
    return f;
}

// Each handler runs inside its own guard: one failing cache does not keep
// the others from releasing.
void runAll(const std::vector<HandlerEntry>& list) {
    auto copy = list;
    for (auto& h : copy) {
        if (!h.fn) continue;
        try {
            h.fn();
        } catch (...) {
            Log::exception(std::current_exception());
        }
    }
}

void removeFrom(std::vector<HandlerEntry>& list, int id) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->id == id) {
            list.erase(it);
            return;
        }
}
} // namespace

MemoryFigures Memory::figures() { return mem().source ? mem().source() : processFigures(); }
std::uint64_t Memory::totalAllocatedMemory() { return figures().totalAllocated; }
std::uint64_t Memory::totalReservedMemory() { return figures().totalReserved; }
std::uint64_t Memory::totalUnusedReservedMemory() { return figures().totalUnusedReserved; }
std::uint64_t Memory::scriptHeapUsedSize() { return figures().scriptHeapUsed; }
std::uint64_t Memory::scriptHeapSize() { return figures().scriptHeapSize; }

void Memory::setSource(std::function<MemoryFigures()> source) { mem().source = std::move(source); }
void Memory::setScriptHeapSource(std::function<ScriptHeap()> source) { mem().scriptHeap = std::move(source); }

int Memory::addUnusedAssetsHandler(Handler h) {
    int id = ++mem().lastId;
    mem().unusedAssets.push_back({id, std::move(h)});
    return id;
}
void Memory::removeHandler(int id) { removeFrom(mem().unusedAssets, id); }

void Memory::unloadUnusedAssets() {
    ++mem().unloadCalls;
    runAll(mem().unusedAssets);
}
void Memory::collect() {
    ++mem().collectCalls;
    ::malloc_trim(0);
}

int Memory::unloadUnusedAssetsCalls() { return mem().unloadCalls; }
int Memory::collectCalls() { return mem().collectCalls; }

void Memory::reset() { mem() = MemoryState{}; }

} // namespace engine
