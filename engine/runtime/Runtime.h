#pragma once
// The frame loop. One frame: frame-start hooks; time update; fixed steps by
// accumulator (fixed update, then after-fixed hooks); start + update;
// after-update hooks (routines); late update; after-late hooks; end-of-frame
// hooks; deferred destroys and scene loads.
#include "engine/core/Signal.h"
#include "engine/runtime/Clock.h"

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

    Clock& m_clock;
    double m_lastFrame;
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
