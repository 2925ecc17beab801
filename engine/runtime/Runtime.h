#pragma once
// The frame loop. One frame: frame-start hooks; time update; fixed steps by
// accumulator (fixed update, then after-fixed hooks); start + update;
// after-update hooks (routines); late update; after-late hooks; end-of-frame
// hooks; deferred destroys and scene loads.
#include "engine/core/Signal.h"
#include "engine/runtime/Clock.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>

namespace engine {

enum class FramePhase { FrameStart, AfterFixedUpdate, AfterUpdate, AfterLateUpdate, EndOfFrame };

class Runtime {
public:
    // The runtime becomes the current one; the clock must outlive it.
    explicit Runtime(Clock& clock);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* current();

    // Runs one frame.
    void step();
    // Runs frames until quit is asked or maxFrames ran (< 0: no limit),
    // pacing to the target frame rate. Returns the frames run.
    long run(long maxFrames = -1);

    // Hooks of one phase run in the order they were added. A hook added
    // during a pass first runs in the next pass of its phase; a hook removed
    // during a pass (by itself or another) does not run again, and its
    // callable is destroyed once it is no longer running.
    using Hook = std::function<void()>;
    int addHook(FramePhase phase, Hook hook);
    void removeHook(int id);

    Clock& clock() { return m_clock; }

private:
    void runHooks(FramePhase phase);
    // Drops the entries of removed hooks (between passes).
    void sweepHooks();
    // Frame time from a clock of whole ticks: exact game and unscaled time.
    void advanceExact(std::int64_t ticks);

    Clock& m_clock;
    double m_lastFrame;
    // Ticking clocks: the game time is m_timeBase plus m_segmentTicks at
    // m_segmentScale since the last change of scale (or a clamped frame, or
    // a write of Time's state from outside); the unscaled time likewise.
    bool m_exact = false;
    std::int64_t m_ticksPerSecond = 0;
    std::int64_t m_lastTicks = 0;
    double m_timeBase = 0;
    std::int64_t m_segmentTicks = 0;
    float m_segmentScale = 1.0f;
    double m_timeWritten = 0;
    double m_unscaledBase = 0;
    std::int64_t m_unscaledTicks = 0;
    double m_unscaledWritten = 0;
    double m_fixedAccumulator = 0;
    // Exact time: the ticks one segment of game time at m_segmentScale may span.
    std::int64_t m_segmentLimit = 0;
    struct HookEntry {
        int id;
        Hook fn;
        bool removed = false;
    };
    // One list per phase. A deque keeps each entry in place when hooks are
    // added, so a pass calls each hook where it lies, without a copy.
    static constexpr std::size_t kPhases = 5;
    std::array<std::deque<HookEntry>, kPhases> m_hooks;
    const HookEntry* m_runningHook = nullptr;
    bool m_hooksRemoved = false;
    int m_lastHookId = 0;
    Runtime* m_previous;
};

} // namespace engine
