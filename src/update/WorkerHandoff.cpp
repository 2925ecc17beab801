/*
 * Runs a job on its own thread and delivers the result from a frame hook. The hook polls a shared
 * flag at each frame start, then removes itself, joins the thread and calls back.
 */
#include "update/WorkerHandoff.h"

#include "engine/runtime/Runtime.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace Client::Library::detail {

namespace {

struct JobState {
    std::atomic<bool> finished{false};
    std::exception_ptr error;
};

// Owns the worker thread; joins it when the last owner lets go.
struct JoinOnDrop {
    // Destroying a thread that is still joinable would terminate the process. If the hook is
    // dropped early, this join blocks until the work ends.
    std::thread thread;
    ~JoinOnDrop() {
        if (thread.joinable()) thread.join();
    }
};

} // namespace

void RunOnWorkerThenMain(std::function<void()> work, std::function<void(std::exception_ptr)> done) {
    engine::Runtime* runtime = engine::Runtime::current();
    if (!runtime) throw std::logic_error("RunOnWorkerThenMain: no frame loop is running");
    auto state = std::make_shared<JobState>();
    auto worker = std::make_shared<JoinOnDrop>();
    // The thread captures state but not worker, so it can never be the last owner and join itself.
    worker->thread = std::thread([state, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            state->error = std::current_exception();
        }
        // Release pairs with the hook's acquire, making the error written above visible there.
        state->finished.store(true, std::memory_order_release);
    });
    // The hook needs its own id, known only once addHook returns, hence the shared box.
    auto hookId = std::make_shared<int>(0);
    *hookId = runtime->addHook(engine::FramePhase::FrameStart,
                               [runtime, state, worker, hookId, done = std::move(done)]() mutable {
                                   if (!state->finished.load(std::memory_order_acquire)) return;
                                   runtime->removeHook(*hookId);
                                   if (worker->thread.joinable()) worker->thread.join();
                                   auto callback = std::move(done);
                                   done = nullptr;
                                   if (callback) callback(state->error);
                               });
}

} // namespace Client::Library::detail
