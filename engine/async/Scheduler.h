#pragma once
// The frame-loop scheduler behind routines, tasks and the main-thread queue.
//
// It hooks itself into the current engine::Runtime: at frame start it counts
// the frame; after Update it drains the main-thread queue and resumes the
// routines and tasks whose waits are over, in the order they began waiting.
// A wait that begins in frame N is first checked in frame N + 1, so
// `co_await NextFrame{}` always means the next frame. Everything here runs on
// the main thread except post(), which any thread may call.
//
// Routines belong to a component: they end when the component or its scene
// object is destroyed or the object is deactivated (checked before every
// resume and once per frame while waiting), when stopped, or when they throw
// (the error is logged). Disabling only the component keeps them running.
#include "engine/async/Cancellation.h"

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
class Component;
class Runtime;
class SceneObject;
} // namespace engine

namespace engine::async {

class Routine;
class RoutineHandle;

namespace detail {

struct OwnerRecord;

enum class WaitKind : std::uint8_t { None, NextFrame, Frames, ScaledTime, Realtime, Until, External };

// One coroutine (a routine or a task body) as the scheduler sees it. Lives
// as long as its frame or anything that refers to it; main thread only.
struct alignas(64) Job {
    // Read on every resume: kept together in the first 64 bytes (one cache
    // line; the job and the frame share one allocation, the frame right
    // behind the job).
    std::coroutine_handle<> handle;      // null once the frame is gone
    Component* ownerComponent = nullptr; // routines only; kept alive by the owner record
    SceneObject* ownerObject = nullptr;
    std::uint64_t stamp = 0;        // frame in which the wait began
    std::exception_ptr resumeError; // thrown where the coroutine resumes
    Job** queueEntry = nullptr;     // the wait queue entry that lists it, if any
    std::uint32_t serial = 0;       // bumped at every suspension; stale wake-ups carry an old one
    int refs = 0;
    WaitKind kind = WaitKind::None;
    bool quickWait = false; // NextFrame without a token begun in a pass: due at the next pass
    bool suspended = false;
    bool running = false; // its frame is not freed meanwhile
    bool stopRequested = false;
    // Read by the waits that need them.
    const CancellationToken* token = nullptr;
    double until = 0;
    long framesLeft = 0;
    const std::function<bool()>* predicate = nullptr;
    // Bookkeeping.
    OwnerRecord* owner = nullptr; // routines only
    Job* ownerPrev = nullptr;
    Job* ownerNext = nullptr;
    Job* livePrev = nullptr;
    Job* liveNext = nullptr;
    std::uint64_t id = 0;
    void* block = nullptr; // the allocation shared with the frame, if any
    bool isRoutine = false;
    bool live = false;
    bool frameFreed = false;
};

void releaseJob(Job* job);

// A list of waiting jobs: a plain growable array whose push never
// reallocates inline (the growth is out of line). It keeps the next free
// slot as a pointer, so a push is two stores and an increment. While open
// for quick pushes (during a pass) quickRoom() tells whether a push fits
// without growing; closed, it is always false.
class JobQueue {
public:
    // Slots past the capacity that are always there and readable (null or
    // an old entry), so a pass can read the entry this far ahead of the one
    // it works on without a bounds check.
    static constexpr std::size_t kLookAhead = 8;

    JobQueue() = default;
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;
    std::size_t size() const { return static_cast<std::size_t>(m_next - m_data.get()); }
    bool full() const { return size() == m_capacity; }
    std::size_t capacity() const { return m_capacity; }
    Job** data() { return m_data.get(); }
    Job*& operator[](std::size_t i) { return m_data[i]; }
    // Appends and tells the job where; the caller has made room (see full(),
    // quickRoom() and grow()).
    void pushUnchecked(Job* job) {
        Job** at = m_next++;
        *at = job;
        job->queueEntry = at;
    }
    bool quickRoom() const { return m_next < m_quickEnd; }
    void openQuick() {
        m_quickOpen = true;
        m_quickEnd = m_data.get() + m_capacity;
    }
    void closeQuick() {
        m_quickOpen = false;
        m_quickEnd = m_data.get();
    }
    // More room; the listed jobs learn their new entries.
    void grow();
    void clear() { m_next = m_data.get(); }
    // Empties it and gives its storage back.
    void release() {
        m_data.reset();
        m_capacity = 0;
        m_next = m_quickEnd = nullptr;
    }

private:
    std::unique_ptr<Job*[]> m_data;
    Job** m_next = nullptr;     // the first free slot
    Job** m_quickEnd = nullptr; // the end of the room for quick pushes (m_data when closed)
    std::size_t m_capacity = 0;
    bool m_quickOpen = false;
};

// Intrusive, non-atomic reference to a Job.
class JobPtr {
public:
    JobPtr() = default;
    explicit JobPtr(Job* j) : m_job(j) {
        if (m_job) ++m_job->refs;
    }
    JobPtr(const JobPtr& o) : JobPtr(o.m_job) {}
    JobPtr(JobPtr&& o) noexcept : m_job(o.m_job) { o.m_job = nullptr; }
    JobPtr& operator=(JobPtr o) noexcept {
        std::swap(m_job, o.m_job);
        return *this;
    }
    ~JobPtr() {
        if (m_job && --m_job->refs == 0) releaseJob(m_job);
    }
    Job* get() const { return m_job; }
    Job* operator->() const { return m_job; }
    explicit operator bool() const { return m_job != nullptr; }

private:
    Job* m_job = nullptr;
};

// Base of the promise types of routines and tasks.
class PromiseBase {
public:
    // The frame and its Job share one allocation, so a resume touches
    // neighbouring memory; the block lives until both are gone.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    PromiseBase();
    ~PromiseBase();
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    Job* job() const { return m_job.get(); }

protected:
    JobPtr m_job;
};

// Throws the error a wait was ended with (cancellation, a failing predicate).
inline void rethrowResumeError(Job* job) {
    if (job && job->resumeError) std::rethrow_exception(std::exchange(job->resumeError, nullptr));
}

template <typename P>
Job* jobOf(std::coroutine_handle<P> h) {
    static_assert(std::is_base_of_v<PromiseBase, P>,
                  "frame-loop awaitables can only be awaited in a Routine or a Task");
    return h.promise().job();
}

} // namespace detail

class Scheduler {
public:
    static Scheduler& instance() {
        Scheduler* s = s_instance.load(std::memory_order_acquire);
        return s ? *s : create();
    }

    // Hooks the scheduler into a frame loop (done on first use with
    // Runtime::current(); a new runtime replaces the old one).
    void attach(Runtime& runtime);
    void ensureAttached();

    // Routines. startRoutine runs the first step before it returns; an owner
    // that is missing, destroyed or inactive is refused with an error log.
    RoutineHandle startRoutine(Component* owner, Routine routine);
    void stopRoutine(const RoutineHandle& routine);
    void stopAllRoutines(Component* owner);
    // Routines still running on the component.
    int routineCount(const Component* owner) const;

    // Queues fn for the main thread; callable from any thread. Work posted by
    // the main thread runs at the next drain (this frame's when it has not
    // happened yet); work posted by another thread during frame N runs in
    // frame N + 1 or later. An exception thrown by fn is logged.
    void post(std::function<void()> fn);
    bool isMainThread() const { return std::this_thread::get_id() == m_mainThread; }

    // Frames counted since the scheduler was created.
    std::uint64_t frame() const { return m_frame.load(std::memory_order_acquire); }

    // Destroys every suspended routine and task, drops queued work, frees the
    // wait queues, and waits for running worker jobs (for tests and
    // shutdown; not from a coroutine).
    void reset();

    // --- used by the awaitables ---
    struct WaitSpec {
        detail::WaitKind kind = detail::WaitKind::NextFrame;
        const CancellationToken* token = nullptr;
        long frames = 0;
        double until = 0;
        const std::function<bool()>* predicate = nullptr;
    };
    // Suspends a job on a frame-loop wait.
    void suspend(detail::Job* job, const WaitSpec& wait);
    // The same for a NextFrame wait (the common case, kept short).
    void suspendNextFrame(detail::Job* job, const CancellationToken& token);
    // Suspends a job until resume() is called with the returned serial.
    std::uint32_t suspendExternal(detail::Job* job);
    // Resumes a job suspended with that serial (stale calls do nothing).
    void resume(detail::Job* job, std::uint32_t serial, std::exception_ptr error = nullptr);
    // A task coroutine started; it is destroyed by reset() while suspended.
    void taskStarted(detail::Job* job);
    // The frame of a job is gone.
    void frameGone(detail::Job* job);
    // Text form of a routine's component ("" when it has none).
    std::string ownerText(const detail::Job* job) const;

private:
    Scheduler();
    static Scheduler& create();
    static inline std::atomic<Scheduler*> s_instance{nullptr};
    struct Posted {
        std::function<void()> fn;
        std::uint64_t tag; // frame of posting; 0 for the main thread
    };

    void frameStart();
    // Once per frame after the update phase: resumes every routine whose wait
    // is over (frames counted, time reached, condition true, cancelled), after
    // running the work posted to the main thread.
    void resumeDueWaits();
    // Wait queues: a job waiting on the frame loop is listed in one of the
    // two, and knows where, so dropping it from the queue is one store.
    void enqueue(detail::Job* job) {
        auto& q = *m_newWaits;
        if (q.full()) [[unlikely]]
            q.grow();
        q.pushUnchecked(job);
    }
    void dequeue(detail::Job* job) {
        if (!job->queueEntry) return;
        *job->queueEntry = nullptr;
        job->queueEntry = nullptr;
    }
    // The checks of a pass for waits other than a plain NextFrame: true
    // when the job at queue[i] is to resume now (else it is dealt with).
    bool settleWait(detail::JobQueue& queue, std::size_t i, std::uint64_t now);
    [[gnu::noinline]] void suspendNextFrameSlow(detail::Job* job, const CancellationToken& token);
    void drainPosted();
    void resumeNow(detail::Job* job);
    void afterResume(detail::Job* job);
    void destroyFrame(detail::Job* job);
    void stopOwner(detail::OwnerRecord* rec);
    void linkLive(detail::Job* job);
    void unlinkLive(detail::Job* job);
    void unlinkOwner(detail::Job* job);

    std::atomic<std::uint64_t> m_frame{1};
    std::thread::id m_mainThread;
    Runtime* m_runtime = nullptr;
    std::weak_ptr<int> m_attachToken;
    int m_hookStart = 0;
    int m_hookUpdate = 0;
    bool m_resuming = false;

    // m_queues[m_current] takes new waits (m_newWaits points to it); a pass
    // works through the other, with the new one open for quick pushes.
    detail::JobQueue m_queues[2];
    std::uint8_t m_current = 0;
    detail::JobQueue* m_newWaits = &m_queues[0];
    detail::Job* m_liveHead = nullptr;
    std::unordered_map<int, detail::OwnerRecord*> m_owners;
    std::uint64_t m_lastRoutineId = 0;

    std::mutex m_postMutex;
    std::atomic<bool> m_hasPosted{false};
    std::vector<Posted> m_posted;
    std::vector<Posted> m_drain;
    std::vector<Posted> m_postedLater;
};

inline void Scheduler::suspend(detail::Job* job, const WaitSpec& wait) {
    job->suspended = true;
    ++job->serial;
    job->kind = wait.kind;
    job->token = wait.token && wait.token->canBeCanceled() ? wait.token : nullptr;
    job->quickWait = false; // the next pass checks the stamp
    switch (wait.kind) {    // only what the kind reads
    case detail::WaitKind::Frames: job->framesLeft = wait.frames; break;
    case detail::WaitKind::ScaledTime:
    case detail::WaitKind::Realtime: job->until = wait.until; break;
    case detail::WaitKind::Until: job->predicate = wait.predicate; break;
    default: break;
    }
    job->stamp = m_frame.load(std::memory_order_relaxed);
    enqueue(job);
    if (!m_resuming) ensureAttached();
}

// A NextFrame wait begun during a pass is due at the next pass, which comes
// in a later frame: no stamp to compare. Anything else takes the full path.
inline void Scheduler::suspendNextFrame(detail::Job* job, const CancellationToken& token) {
    auto& q = *m_newWaits;
    // No quick room outside a pass (the scheduler may need attaching there).
    if (!q.quickRoom() || token.canBeCanceled()) [[unlikely]] {
        suspendNextFrameSlow(job, token);
        return;
    }
    job->kind = detail::WaitKind::NextFrame;
    job->quickWait = true; // neither stamp nor token is read
    job->suspended = true;
    ++job->serial;
    q.pushUnchecked(job);
}

// Runs fn on the main thread in a later drain (any thread may call it).
inline void postToMainThread(std::function<void()> fn) { Scheduler::instance().post(std::move(fn)); }

} // namespace engine::async
