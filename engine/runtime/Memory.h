#pragma once
// Memory of the process as the engine reports it, and the engine's ways of
// giving memory back.
//
// Figures (bytes): allocated is what the allocator has handed out and not
// got back; reserved is what the process holds from the system (its
// resident set, from /proc/self/statm); unused reserved is the difference.
// The script heap is the scripting environment's, reported by whoever runs
// it (zero while nothing does). Tests put a source of their own in.
//
// Releasing: unloadUnusedAssets() asks every registered asset cache to drop
// the assets nothing holds any more; collect() hands the allocator's free
// memory back to the system. Main thread only.
#include <cstdint>
#include <functional>

namespace engine {

struct MemoryFigures {
    std::uint64_t totalAllocated = 0;
    std::uint64_t totalReserved = 0;
    std::uint64_t totalUnusedReserved = 0;
    std::uint64_t scriptHeapUsed = 0;
    std::uint64_t scriptHeapSize = 0;
};

class Memory {
public:
    static std::uint64_t totalAllocatedMemory();
    static std::uint64_t totalReservedMemory();
    static std::uint64_t totalUnusedReservedMemory();
    static std::uint64_t scriptHeapUsedSize();
    static std::uint64_t scriptHeapSize();
    // All five at once.
    static MemoryFigures figures();

    // Replaces the whole source (null: the process's own figures).
    static void setSource(std::function<MemoryFigures()> source);
    // The script heap's used size and size (null: none).
    struct ScriptHeap {
        std::uint64_t used = 0;
        std::uint64_t size = 0;
    };
    static void setScriptHeapSource(std::function<ScriptHeap()> source);

    using Handler = std::function<void()>;
    // Handlers run in registration order; the ids remove them again.
    static int addUnusedAssetsHandler(Handler handler);
    static void removeHandler(int id);

    static void unloadUnusedAssets();
    static void collect();

    // Calls made so far (for tests).
    static int unloadUnusedAssetsCalls();
    static int collectCalls();

    static void reset();
};

} // namespace engine
