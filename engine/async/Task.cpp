/*
 * Holds the non-template side of tasks: running what waits on a finished result, logging faults
 * nobody looked at, and joining void tasks.
 */
#include "engine/async/Task.h"

#include "engine/core/Log.h"

namespace engine::async {

namespace detail {

TaskStateBase::~TaskStateBase() {
    if (status == Status::Faulted && !observed && error) {
        auto info = describeException(error);
        Log::error("Unhandled task error: " + info.type + ": " + info.message);
    }
}

void TaskStateBase::runContinuations() {
    // Walks a local list, so a continuation that reaches this state again cannot change the vector
    // under the loop.
    auto list = std::move(continuations);
    continuations.clear();
    for (auto& c : list) {
        if (c.fn) {
            try {
                c.fn();
            } catch (...) {
                logCallbackError();
            }
        } else if (c.job) {
            Scheduler::instance().resume(c.job.get(), c.serial);
        }
    }
}

void logCallbackError() { Log::exception(std::current_exception()); }

} // namespace detail

Task<void> whenAll(std::vector<Task<void>> tasks) {
    for (auto& t : tasks) co_await detail::SettleAwaiter(t.sharedState());
    std::exception_ptr failed;
    bool canceled = false;
    for (auto& t : tasks) {
        // error() also marks the failure as observed, so one that is not rethrown is not logged
        // later: canceled, faulted, faulted throws the second task's error.
        if (auto e = t.error()) {
            if (isCanceledError(e)) canceled = true;
            else if (!failed) failed = e;
        }
    }
    if (failed) std::rethrow_exception(failed);
    if (canceled) throw OperationCanceledError();
}

} // namespace engine::async
