#pragma once
// Cancellation for frame-loop waits and worker jobs.
//
//   CancellationSource cts;            // a handle that owns a token
//   co_await WaitForSeconds{2, cts.token()};
//   cts.cancel();                      // the wait ends with OperationCanceledError
//
// A source is a shared handle: copies refer to the same token, and == tells
// whether two handles are the same. dispose() cancels, as disposing a
// cancellation handle does. isCancellationRequested() may be read from any
// thread; cancel() runs the registered callbacks on the calling thread.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine::async {

// The error a canceled wait or task ends with.
class OperationCanceledError : public std::runtime_error {
public:
    OperationCanceledError() : std::runtime_error("The operation was canceled.") {}
};

// True when the error is a cancellation.
bool isCanceledError(std::exception_ptr error);

namespace detail {
struct CancelState {
    std::atomic<bool> canceled{false};
    std::atomic<int> refs{1};
    std::mutex mutex;
    std::vector<std::pair<int, std::function<void()>>> callbacks;
    int lastId = 0;
};

// Shared ownership of a CancelState in one pointer (a token sits inside
// every wait, so it is kept small).
class CancelRef {
public:
    CancelRef() = default;
    static CancelRef make() { return CancelRef(new CancelState()); }
    CancelRef(const CancelRef& o) noexcept : m_state(o.m_state) {
        if (m_state) m_state->refs.fetch_add(1, std::memory_order_relaxed);
    }
    CancelRef(CancelRef&& o) noexcept : m_state(std::exchange(o.m_state, nullptr)) {}
    CancelRef& operator=(CancelRef o) noexcept {
        std::swap(m_state, o.m_state);
        return *this;
    }
    ~CancelRef() {
        if (m_state && m_state->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_state;
    }
    CancelState* operator->() const { return m_state; }
    explicit operator bool() const { return m_state != nullptr; }
    friend bool operator==(const CancelRef& a, const CancelRef& b) { return a.m_state == b.m_state; }

private:
    explicit CancelRef(CancelState* s) : m_state(s) {}
    CancelState* m_state = nullptr;
};
} // namespace detail

class CancellationToken {
public:
    // A token that is never canceled.
    CancellationToken() = default;
    static CancellationToken none() { return {}; }

    bool canBeCanceled() const { return static_cast<bool>(m_state); }
    bool isCancellationRequested() const { return m_state && m_state->canceled.load(std::memory_order_acquire); }
    void throwIfCancellationRequested() const {
        if (isCancellationRequested()) throw OperationCanceledError();
    }
    // Runs fn when the token is canceled (at once, on this thread, when it
    // already is). Returns an id for removeCallback; 0 when fn will never run.
    int onCanceled(std::function<void()> fn) const;
    void removeCallback(int id) const;

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.m_state == b.m_state; }

private:
    friend class CancellationSource;
    explicit CancellationToken(detail::CancelRef s) : m_state(std::move(s)) {}
    detail::CancelRef m_state;
};

class CancellationSource {
public:
    CancellationSource() : m_state(detail::CancelRef::make()) {}

    CancellationToken token() const { return CancellationToken(m_state); }
    bool isCancellationRequested() const { return m_state->canceled.load(std::memory_order_acquire); }
    // Cancels the token once; later calls do nothing.
    void cancel();
    void dispose() { cancel(); }

    friend bool operator==(const CancellationSource& a, const CancellationSource& b) { return a.m_state == b.m_state; }

private:
    detail::CancelRef m_state;
};

} // namespace engine::async
