#pragma once
// Worker threads for jobs that must not block the frame loop.
//
//   Task<Digest> t = RunOnWorker([path] { return md5OfFile(path); });
//   Digest d = co_await t;              // resumes on the main thread, in a later frame
//
// The job runs on the shared worker pool; its result or error travels back
// through the main-thread queue. The job must touch only its own data: no
// engine objects and no Lua. With a token, a job not yet started is skipped,
// and canceling ends the wait at once (the job's late result is dropped).
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine::async {

class WorkerPool {
public:
    // threads < 1 is raised to 1.
    explicit WorkerPool(int threads);
    // Lets running jobs finish, drops queued ones and joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> job);
    int threadCount() const { return static_cast<int>(m_threads.size()); }
    // Blocks until no job is queued or running.
    void waitIdle();

    // The pool behind RunOnWorker (created on first use).
    static WorkerPool& shared();
    static WorkerPool* sharedIfCreated();

private:
    void loop();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    int m_busy = 0;
    int m_sleeping = 0;
    // One idle worker at a time stays ready for a short while before it
    // sleeps, so that a job handed in soon after another needs no wake-up.
    int m_spinning = 0;
    std::atomic<int> m_queued{0};
    std::atomic<bool> m_stopping{false};
    bool m_stop = false;
};

// Name a job whose captures have destructors before awaiting it (see Async.h).
template <typename F>
auto RunOnWorker(F fn, CancellationToken token = {}) -> Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    TaskSource<R> source;
    Task<R> task = source.task();
    if (token.isCancellationRequested()) {
        source.setCanceled();
        return task;
    }
    Scheduler::instance().ensureAttached();
    auto job = std::make_shared<F>(std::move(fn));
    WorkerPool::shared().submit([job, token, state = task.sharedState()]() mutable {
        // Only the main thread may drop the last reference to the task state:
        // it is moved into the message and never released here.
        struct Outcome {
            std::shared_ptr<detail::TaskState<R>> state;
            std::exception_ptr error;
            std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
        };
        auto out = std::make_shared<Outcome>();
        out->state = std::move(state);
        if (token.isCancellationRequested()) {
            out->error = std::make_exception_ptr(OperationCanceledError());
        } else {
            try {
                if constexpr (std::is_void_v<R>) (*job)();
                else out->value.emplace((*job)());
            } catch (...) {
                out->error = std::current_exception();
            }
        }
        Scheduler::instance().post([out = std::move(out)] {
            TaskSource<R> src(std::move(out->state));
            if (out->error) src.setError(out->error);
            else if constexpr (std::is_void_v<R>) src.setResult();
            else src.setResult(std::move(*out->value));
        });
    });
    return token.canBeCanceled() ? withCancellation(std::move(task), token) : task;
}

} // namespace engine::async
