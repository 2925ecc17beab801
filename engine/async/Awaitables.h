#pragma once
// What a routine or task can wait for on the frame loop. Each wait takes an
// optional cancellation token; a canceled wait ends with
// OperationCanceledError at the co_await.
//
//   co_await NextFrame{};                       // after the next frame's Update
//   co_await WaitForFrames{3};                  // three frames on
//   co_await WaitForSeconds{1.5};               // scaled game time
//   co_await WaitForSecondsRealtime{1.5};       // real time, whatever the time scale
//   co_await WaitUntil{[&] { return done; }};   // checked at once, then once per frame
#include "engine/async/Scheduler.h"

#include <functional>
#include <stdexcept>

namespace engine::async {

namespace detail {
// Common part: cancellation and the suspended job.
class WaitBase {
public:
    WaitBase() = default;
    explicit WaitBase(CancellationToken token) : m_token(std::move(token)) {}
    void await_resume() {
        if (m_job) rethrowResumeError(m_job);
        else m_token.throwIfCancellationRequested();
    }

protected:
    template <typename P>
    void suspendOn(std::coroutine_handle<P> h, Scheduler::WaitSpec wait) {
        m_job = jobOf(h);
        wait.token = &m_token;
        Scheduler::instance().suspend(m_job, wait);
    }
    CancellationToken m_token;
    Job* m_job = nullptr;
};
double scaledTimeNow();
double realTimeNow();
} // namespace detail

struct NextFrame : detail::WaitBase {
    NextFrame() = default;
    explicit NextFrame(CancellationToken token) : WaitBase(std::move(token)) {}
    // A token canceled already ends the wait at once, with its error.
    bool await_ready() const {
        m_token.throwIfCancellationRequested();
        return false;
    }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        m_job = detail::jobOf(h);
        Scheduler::instance().suspendNextFrame(m_job, m_token);
    }
    void await_resume() {
        if (m_job->resumeError) [[unlikely]]
            std::rethrow_exception(std::exchange(m_job->resumeError, nullptr));
    }
};

// n frames on (n <= 0 does not wait).
struct WaitForFrames : detail::WaitBase {
    explicit WaitForFrames(long frames, CancellationToken token = {}) : WaitBase(std::move(token)), m_frames(frames) {}
    bool await_ready() const { return m_token.isCancellationRequested() || m_frames <= 0; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        Scheduler::WaitSpec wait{detail::WaitKind::Frames};
        wait.frames = m_frames;
        suspendOn(h, wait);
    }

private:
    long m_frames;
};

// Scaled game time; at least until the next frame, also for 0 seconds.
struct WaitForSeconds : detail::WaitBase {
    explicit WaitForSeconds(double seconds, CancellationToken token = {})
        : WaitBase(std::move(token)), m_seconds(seconds) {}
    bool await_ready() const { return m_token.isCancellationRequested(); }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        Scheduler::WaitSpec wait{detail::WaitKind::ScaledTime};
        wait.until = detail::scaledTimeNow() + m_seconds;
        suspendOn(h, wait);
    }

private:
    double m_seconds;
};

// Real time since start-up, free of the time scale.
struct WaitForSecondsRealtime : detail::WaitBase {
    explicit WaitForSecondsRealtime(double seconds, CancellationToken token = {})
        : WaitBase(std::move(token)), m_seconds(seconds) {}
    bool await_ready() const { return m_token.isCancellationRequested(); }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        Scheduler::WaitSpec wait{detail::WaitKind::Realtime};
        wait.until = detail::realTimeNow() + m_seconds;
        suspendOn(h, wait);
    }

private:
    double m_seconds;
};

// Until the predicate holds: checked at the co_await, then once per frame.
// An exception thrown by the predicate comes out of the co_await.
struct WaitUntil : detail::WaitBase {
    explicit WaitUntil(std::function<bool()> predicate, CancellationToken token = {})
        : WaitBase(std::move(token)), m_predicate(std::move(predicate)) {}
    bool await_ready() const {
        if (m_token.isCancellationRequested()) return true;
        if (!m_predicate) throw std::invalid_argument("WaitUntil needs a predicate.");
        return m_predicate();
    }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        Scheduler::WaitSpec wait{detail::WaitKind::Until};
        wait.predicate = &m_predicate;
        suspendOn(h, wait);
    }

private:
    std::function<bool()> m_predicate;
};

} // namespace engine::async
