#pragma once
// Task<T>: a result that arrives later on the frame loop.
//
//   Task<int> loadCount() {                    // starts at once, runs to its first wait
//       co_await WaitForSeconds{1};
//       co_return 42;
//   }
//   int n = co_await loadCount();              // in a routine or another task
//
//   TaskSource<Bytes> src;                     // completed by code, not a coroutine
//   Task<Bytes> t = src.task(); ... src.setResult(bytes);
//
// A task is a shared handle: copies refer to one result, and any number of
// routines and tasks may await it. Completion resumes the awaiting coroutines
// at once, on the main thread. A task that fails with OperationCanceledError
// is canceled; any other error makes it faulted, and a faulted task whose
// error nobody looked at (await, result(), error()) is logged at error level
// when its last handle goes away. Main thread only.
#include "engine/async/Awaitables.h"
#include "engine/async/Scheduler.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine::async {

template <typename T = void>
class Task;

namespace detail {

class TaskStateBase {
public:
    enum class Status : std::uint8_t { Pending, Succeeded, Faulted, Canceled };

    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase();

    bool done() const { return status != Status::Pending; }
    void fail(std::exception_ptr e) {
        error = e;
        status = isCanceledError(e) ? Status::Canceled : Status::Faulted;
    }
    void rethrowIfFailed() {
        if (!error) return;
        observed = true;
        std::rethrow_exception(error);
    }
    void addJob(Job* job, std::uint32_t serial) { continuations.push_back({JobPtr(job), serial, {}}); }
    void addCallback(std::function<void()> fn) { continuations.push_back({{}, 0, std::move(fn)}); }
    // Resumes the awaiting coroutines and runs the callbacks, in the order added.
    void runContinuations();

    Status status = Status::Pending;
    std::exception_ptr error;
    bool observed = false;

private:
    struct Continuation {
        JobPtr job;
        std::uint32_t serial;
        std::function<void()> fn;
    };
    std::vector<Continuation> continuations;
};

template <typename T>
class TaskState : public TaskStateBase {
public:
    std::optional<T> value;
};
template <>
class TaskState<void> : public TaskStateBase {};

template <typename T>
class TaskAwaiter {
public:
    explicit TaskAwaiter(std::shared_ptr<TaskState<T>> s) : m_state(std::move(s)) {}
    bool await_ready() const {
        if (!m_state) throw std::logic_error("The task is not valid.");
        return m_state->done();
    }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        m_job = jobOf(h);
        m_state->addJob(m_job, Scheduler::instance().suspendExternal(m_job));
    }
    T await_resume() {
        rethrowResumeError(m_job);
        m_state->rethrowIfFailed();
        if constexpr (!std::is_void_v<T>) return *m_state->value;
    }

private:
    std::shared_ptr<TaskState<T>> m_state;
    Job* m_job = nullptr;
};

// Waits for a task to finish without taking its result or error.
class SettleAwaiter {
public:
    explicit SettleAwaiter(std::shared_ptr<TaskStateBase> s) : m_state(std::move(s)) {}
    bool await_ready() const { return !m_state || m_state->done(); }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        m_job = jobOf(h);
        m_state->addJob(m_job, Scheduler::instance().suspendExternal(m_job));
    }
    void await_resume() { rethrowResumeError(m_job); }

private:
    std::shared_ptr<TaskStateBase> m_state;
    Job* m_job = nullptr;
};

template <typename T>
class TaskPromiseCommon : public PromiseBase {
public:
    Task<T> get_return_object();
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            auto state = std::move(h.promise().m_state);
            h.destroy();
            state->runContinuations();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { m_state->fail(std::current_exception()); }

protected:
    std::shared_ptr<TaskState<T>> m_state = std::make_shared<TaskState<T>>();
};

template <typename T>
class TaskPromise : public TaskPromiseCommon<T> {
public:
    template <typename U = T>
    void return_value(U&& v) {
        this->m_state->value.emplace(std::forward<U>(v));
        this->m_state->status = TaskStateBase::Status::Succeeded;
    }
};
template <>
class TaskPromise<void> : public TaskPromiseCommon<void> {
public:
    void return_void() noexcept { m_state->status = TaskStateBase::Status::Succeeded; }
};

void logCallbackError();

} // namespace detail

template <typename T>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using State = detail::TaskState<T>;

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool valid() const { return static_cast<bool>(m_state); }
    bool isDone() const { return m_state && m_state->done(); }
    bool isSucceeded() const { return m_state && m_state->status == State::Status::Succeeded; }
    bool isFaulted() const { return m_state && m_state->status == State::Status::Faulted; }
    bool isCanceled() const { return m_state && m_state->status == State::Status::Canceled; }

    // The value of a finished task; throws its error, or std::logic_error
    // while it is still running.
    decltype(auto) result() const {
        if (!isDone()) throw std::logic_error("The task has not finished.");
        m_state->rethrowIfFailed();
        if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*m_state->value);
    }
    // The error of a finished task (null when it succeeded or runs).
    std::exception_ptr error() const {
        if (!m_state) return nullptr;
        if (m_state->error) m_state->observed = true;
        return m_state->error;
    }

    // Calls fn with this task once it has finished (at once when it has).
    void onCompleted(std::function<void(const Task&)> fn) const {
        if (!m_state || !fn) return;
        if (m_state->done()) {
            try {
                fn(*this);
            } catch (...) {
                detail::logCallbackError();
            }
            return;
        }
        std::weak_ptr<State> weak = m_state;
        m_state->addCallback([weak, fn = std::move(fn)] {
            if (auto s = weak.lock()) fn(Task(s));
        });
    }

    template <typename U = T>
    requires(!std::is_void_v<U>) static Task fromResult(U value) {
        auto s = std::make_shared<State>();
        s->value.emplace(std::move(value));
        s->status = State::Status::Succeeded;
        return Task(s);
    }
    static Task completed() requires std::is_void_v<T> {
        auto s = std::make_shared<State>();
        s->status = State::Status::Succeeded;
        return Task(s);
    }
    static Task fromError(std::exception_ptr error) {
        auto s = std::make_shared<State>();
        s->fail(error);
        return Task(s);
    }
    static Task canceled() { return fromError(std::make_exception_ptr(OperationCanceledError())); }

    detail::TaskAwaiter<T> operator co_await() const { return detail::TaskAwaiter<T>(m_state); }
    const std::shared_ptr<State>& sharedState() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

template <typename T>
Task<T> detail::TaskPromiseCommon<T>::get_return_object() {
    using P = TaskPromise<T>;
    m_job->handle = std::coroutine_handle<P>::from_promise(static_cast<P&>(*this));
    Scheduler::instance().taskStarted(m_job.get());
    return Task<T>(m_state);
}

// Completes a task from code. Copies share the task; main thread only.
template <typename T = void>
class TaskSource {
public:
    using State = detail::TaskState<T>;
    TaskSource() : m_state(std::make_shared<State>()) {}
    explicit TaskSource(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    Task<T> task() const { return Task<T>(m_state); }
    bool isDone() const { return m_state->done(); }

    // Each returns false (and changes nothing) when the task has finished.
    template <typename U = T>
    requires(!std::is_void_v<U>) bool setResult(U value) {
        if (m_state->done()) return false;
        m_state->value.emplace(std::move(value));
        m_state->status = State::Status::Succeeded;
        m_state->runContinuations();
        return true;
    }
    bool setResult() requires std::is_void_v<T> {
        if (m_state->done()) return false;
        m_state->status = State::Status::Succeeded;
        m_state->runContinuations();
        return true;
    }
    bool setError(std::exception_ptr error) {
        if (m_state->done() || !error) return false;
        m_state->fail(error);
        m_state->runContinuations();
        return true;
    }
    bool setCanceled() { return setError(std::make_exception_ptr(OperationCanceledError())); }

private:
    std::shared_ptr<State> m_state;
};

// The same result as task, or canceled as soon as the token is canceled
// (the cancellation lands at the next drain of the main-thread queue).
template <typename T>
Task<T> withCancellation(Task<T> task, CancellationToken token) {
    if (!token.canBeCanceled() || task.isDone()) return task;
    TaskSource<T> source;
    std::weak_ptr<detail::TaskState<T>> weak = source.task().sharedState();
    int id = token.onCanceled([weak] {
        postToMainThread([weak] {
            if (auto s = weak.lock()) TaskSource<T>(s).setCanceled();
        });
    });
    task.onCompleted([source, token, id](const Task<T>& inner) mutable {
        token.removeCallback(id);
        if (source.isDone()) {
            inner.error(); // the caller has gone; its error is not an unhandled one
            return;
        }
        if (auto e = inner.error()) source.setError(e);
        else if constexpr (std::is_void_v<T>) source.setResult();
        else source.setResult(inner.result());
    });
    return source.task();
}

// Finishes when every task has finished. Fails with the first failed task's
// error (in the given order), else is canceled when one was canceled.
template <typename T>
requires(!std::is_void_v<T>) Task<std::vector<T>> whenAll(std::vector<Task<T>> tasks) {
    for (auto& t : tasks) co_await detail::SettleAwaiter(t.sharedState());
    std::exception_ptr failed;
    bool canceled = false;
    std::vector<T> out;
    out.reserve(tasks.size());
    for (auto& t : tasks) {
        if (auto e = t.error()) {
            if (isCanceledError(e)) canceled = true;
            else if (!failed) failed = e;
        } else if (t.valid()) {
            out.push_back(t.result());
        }
    }
    if (failed) std::rethrow_exception(failed);
    if (canceled) throw OperationCanceledError();
    co_return out;
}

Task<void> whenAll(std::vector<Task<void>> tasks);

template <typename... Ts>
requires(sizeof...(Ts) > 0 && (!std::is_void_v<Ts> && ...)) Task<std::tuple<Ts...>> whenAll(Task<Ts>... tasks) {
    std::vector<std::shared_ptr<detail::TaskStateBase>> states{tasks.sharedState()...};
    for (auto& s : states) co_await detail::SettleAwaiter(s);
    std::exception_ptr failed;
    bool canceled = false;
    for (auto& s : states) {
        if (!s || !s->error) continue;
        s->observed = true;
        if (isCanceledError(s->error)) canceled = true;
        else if (!failed) failed = s->error;
    }
    if (failed) std::rethrow_exception(failed);
    if (canceled) throw OperationCanceledError();
    co_return std::tuple<Ts...>(tasks.result()...);
}

} // namespace engine::async
