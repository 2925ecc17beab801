#pragma once
// Frame-loop routines: coroutines that belong to a component.
//
//   Routine blink(Lamp* lamp) {
//       for (;;) {
//           lamp->toggle();
//           co_await WaitForSeconds{0.5};
//       }
//   }
//   RoutineHandle h = startRoutine(lamp, blink(lamp)); // first step runs here
//   stopRoutine(h);                                    // or stopAllRoutines(lamp)
//
// A routine may await NextFrame, WaitForFrames, WaitForSeconds,
// WaitForSecondsRealtime, WaitUntil and any Task<T>. A Routine object does
// nothing until it is started; dropping it unstarted destroys it.
#include "engine/async/Awaitables.h"
#include "engine/async/Scheduler.h"

#include <coroutine>
#include <utility>

namespace engine::async {

class Routine {
public:
    struct promise_type : detail::PromiseBase {
        Routine get_return_object() {
            m_job->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            m_job->isRoutine = true;
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Logs the error; the routine ends.
        void unhandled_exception() noexcept;
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, nullptr);
        }
        return *this;
    }
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }
    bool valid() const { return static_cast<bool>(m_handle); }
    // Hands the coroutine to the scheduler.
    std::coroutine_handle<promise_type> release() { return std::exchange(m_handle, nullptr); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    std::coroutine_handle<promise_type> m_handle;
};

// A started routine. Copies refer to the same routine; main thread only.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(detail::Job* job) : m_job(job) {}
    // True until the routine has ended (finished, stopped, thrown, owner gone).
    bool isRunning() const { return m_job && m_job->handle; }
    std::uint64_t id() const { return m_job ? m_job->id : 0; }
    detail::Job* job() const { return m_job.get(); }
    explicit operator bool() const { return static_cast<bool>(m_job); }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a.m_job.get() == b.m_job.get(); }

private:
    detail::JobPtr m_job;
};

inline RoutineHandle startRoutine(Component* owner, Routine routine) {
    return Scheduler::instance().startRoutine(owner, std::move(routine));
}
inline void stopRoutine(const RoutineHandle& routine) { Scheduler::instance().stopRoutine(routine); }
inline void stopAllRoutines(Component* owner) { Scheduler::instance().stopAllRoutines(owner); }

} // namespace engine::async
