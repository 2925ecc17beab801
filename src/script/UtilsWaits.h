#pragma once
// Frame-stepped waits and interpolations of Utils: a progress value stepped
// by frames, one driven by elapsed time, and a delayed call. Each is a
// frame-loop routine; the runner of the component that starts it performs
// its first step at once, inside the start.
#include "core/Delegates.h"

#include "engine/async/Routine.h"

#include <cstdint>

namespace engine {
class Component;
}

namespace Client::Library {

class UtilsWaits {
public:
    // handler(i / nCnt) for i = 0 .. nCnt, one call per frame (single
    // precision: NLerp01(0, h) reports NaN once); finishes the frame after
    // the last call. Not started.
    static engine::async::Routine NLerp01(std::int32_t nCnt, progressDelegate handler);
    // handler(elapsed / duringSec) each frame from 0 while it is not above 1,
    // on the real-time clock (userRealTime) or the scaled game time; then,
    // with force01, handler(1), and onFinish when given. Not started.
    static engine::async::Routine TimeLerp01(float duringSec, bool userRealTime, progressDelegate handler,
                                             bool force01 = true, ActionDelegate onFinish = nullptr);
    // Starts DoWaitFor on mb's runner; an absent mb throws std::invalid_argument.
    static void WaitFor(engine::Component* mb, float sec, ActionDelegate onTime);
    // Waits sec seconds of scaled game time, then calls onTime. Not started.
    static engine::async::Routine DoWaitFor(float sec, ActionDelegate onTime);
};

// A routine made for a script and started later, once, on a component of
// its choice (Lua: component:StartCoroutine(routine)).
class ScriptRoutine {
public:
    explicit ScriptRoutine(engine::async::Routine routine) : m_routine(std::move(routine)) {}
    // Hands the routine to owner's runner; a second start, or an absent
    // owner, throws std::logic_error / std::invalid_argument.
    engine::async::RoutineHandle Start(engine::Component* owner);
    bool Started() const { return m_started; }

private:
    engine::async::Routine m_routine;
    bool m_started = false;
};

} // namespace Client::Library
