#pragma once
// The frame loop. One frame: frame-start hooks; time update; fixed steps by
// accumulator (fixed update, then after-fixed hooks); start + update;
// after-update hooks (routines); late update; after-late hooks; end-of-frame
// hooks; deferred destroys and scene loads.
#include "engine/core/Signal.h"
#include "engine/runtime/Clock.h"

#include <cstdint>
#include <functional>
#include <vector>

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

    using Hook = std::function<void()>;
    int addHook(FramePhase phase, Hook hook);
    void removeHook(int id);

    Clock& clock() { return m_clock; }

private:
    void runHooks(FramePhase phase);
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
    struct HookEntry {
        int id;
        FramePhase phase;
        Hook fn;
    };
    std::vector<HookEntry> m_hooks;
    int m_lastHookId = 0;
    Runtime* m_previous;
};

} // namespace engine
