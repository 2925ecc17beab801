#include "engine/async/Scheduler.h"

#include "engine/async/Routine.h"
#include "engine/async/Worker.h"
#include "engine/core/Component.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

#include <new>
#include <typeinfo>

namespace engine::async {

namespace detail {

// The component a set of routines belongs to.
struct OwnerRecord {
    int key = 0;
    // Held while routines run, so the liveness check can read the objects
    // directly; a destroyed owner is let go at the next check.
    std::shared_ptr<Component> component;
    std::shared_ptr<SceneObject> object;
    Job* first = nullptr;
    int count = 0;
};

namespace {
thread_local Job* t_frameJob = nullptr; // made by operator new, taken by the promise
} // namespace

constexpr std::align_val_t kBlockAlign{alignof(Job)};
static_assert(sizeof(Job) % alignof(Job) == 0 && sizeof(Job) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0,
              "the frame behind the job must be aligned as operator new aligns");

// One block: the job first, the frame right behind it. The frame's start is
// then a fixed distance from the job whatever the frame's size (the pass
// fetches both ahead), and no padding is needed between the two.
void* PromiseBase::operator new(std::size_t size) {
    char* block = static_cast<char*>(::operator new(sizeof(Job) + size, kBlockAlign));
    Job* j = new (block) Job;
    j->block = block;
    t_frameJob = j;
    return block + sizeof(Job);
}

void PromiseBase::operator delete(void* frame, std::size_t) noexcept {
    char* block = static_cast<char*>(frame) - sizeof(Job);
    Job* j = std::launder(reinterpret_cast<Job*>(block));
    if (t_frameJob == j) t_frameJob = nullptr; // the promise was never built
    j->frameFreed = true;
    if (j->refs == 0 && !j->running) { // a running job is freed once its resume returns
        j->~Job();
        ::operator delete(block, kBlockAlign);
    }
}

void releaseJob(Job* job) {
    if (job->running) return; // freed once its resume returns
    if (!job->block) {
        delete job;
    } else if (job->frameFreed) {
        void* block = job->block;
        job->~Job();
        ::operator delete(block, kBlockAlign);
    }
}

PromiseBase::PromiseBase() : m_job(std::exchange(t_frameJob, nullptr)) {
    if (!m_job) m_job = JobPtr(new Job);
}

PromiseBase::~PromiseBase() { Scheduler::instance().frameGone(m_job.get()); }

double scaledTimeNow() { return Time::state().time; }
double realTimeNow() { return Time::state().realtimeSinceStartup; }

} // namespace detail

using detail::Job;
using detail::JobPtr;
using detail::JobQueue;
using detail::OwnerRecord;
using detail::WaitKind;

namespace {
// Float frame times summed in double: allow for their rounding.
constexpr double kTimeEpsilon = 1e-6;

// Whether a routine's owner still lets it run: component and scene object
// not destroyed, object active in the hierarchy (a flag the object keeps up
// to date). The owner record keeps both in memory, so they are read directly.
inline bool ownerAlive(const Job* j) {
    return !j->ownerComponent->isDestroyed() && j->ownerObject->activeInHierarchy();
}
} // namespace

Scheduler& Scheduler::create() {
    // Never destroyed: worker threads may still post while the process ends.
    static Scheduler* s = [] {
        auto* made = new Scheduler();
        s_instance.store(made, std::memory_order_release);
        return made;
    }();
    return *s;
}

Scheduler::Scheduler() : m_mainThread(std::this_thread::get_id()) {}

void Scheduler::attach(Runtime& runtime) {
    if (&runtime == m_runtime && !m_attachToken.expired()) return;
    if (m_runtime && !m_attachToken.expired()) {
        m_runtime->removeHook(m_hookStart);
        m_runtime->removeHook(m_hookUpdate);
    }
    // The hooks own the token: once the runtime (or its hooks) is gone it expires.
    auto token = std::make_shared<int>(0);
    m_attachToken = token;
    m_runtime = &runtime;
    m_mainThread = std::this_thread::get_id();
    m_hookStart = runtime.addHook(FramePhase::FrameStart, [this, token] { frameStart(); });
    m_hookUpdate = runtime.addHook(FramePhase::AfterUpdate, [this, token] { resumeDueWaits(); });
}

void Scheduler::ensureAttached() {
    Runtime* current = Runtime::current();
    if (current && (current != m_runtime || m_attachToken.expired())) attach(*current);
}

void Scheduler::frameStart() { m_frame.fetch_add(1, std::memory_order_acq_rel); }

// ---- main-thread queue ----

void Scheduler::post(std::function<void()> fn) {
    if (!fn) return;
    std::uint64_t tag = isMainThread() ? 0 : m_frame.load(std::memory_order_acquire);
    std::lock_guard lock(m_postMutex);
    m_posted.push_back({std::move(fn), tag});
    m_hasPosted.store(true, std::memory_order_release);
}

void Scheduler::drainPosted() {
    const std::uint64_t now = m_frame.load(std::memory_order_acquire);
    if (!m_hasPosted.load(std::memory_order_acquire) && m_postedLater.empty()) return;
    {
        std::lock_guard lock(m_postMutex);
        m_drain.swap(m_posted);
        m_hasPosted.store(false, std::memory_order_relaxed);
    }
    // Held-back items are older than the new ones.
    std::vector<Posted> batch = std::move(m_postedLater);
    m_postedLater.clear();
    batch.insert(batch.end(), std::make_move_iterator(m_drain.begin()), std::make_move_iterator(m_drain.end()));
    m_drain.clear();
    for (auto& p : batch) {
        if (p.tag >= now) {
            m_postedLater.push_back(std::move(p));
            continue;
        }
        try {
            p.fn();
        } catch (...) {
            Log::exception(std::current_exception());
        }
        p.fn = nullptr;
    }
}

// ---- waits ----

std::uint32_t Scheduler::suspendExternal(Job* job) {
    job->suspended = true;
    ++job->serial;
    job->kind = WaitKind::External;
    job->token = nullptr;
    job->quickWait = false;
    job->predicate = nullptr;
    job->stamp = m_frame.load(std::memory_order_relaxed);
    // A routine's owner is still watched while it waits.
    if (job->owner) enqueue(job);
    if (!m_resuming) ensureAttached();
    return job->serial;
}

void Scheduler::resume(Job* job, std::uint32_t serial, std::exception_ptr error) {
    if (!job || !job->handle || !job->suspended || job->serial != serial || job->running) return;
    JobPtr keep(job);
    if (job->owner && !ownerAlive(job)) {
        stopOwner(job->owner);
        return;
    }
    if (error) job->resumeError = std::move(error);
    resumeNow(job);
}

inline void Scheduler::resumeNow(Job* job) {
    // The wait fields are read only while suspended; the next wait sets them.
    dequeue(job);
    job->suspended = false;
    job->running = true; // keeps the job's memory while the frame may end
    job->handle.resume();
    job->running = false;
    if (!job->handle || job->stopRequested) [[unlikely]]
        afterResume(job);
}

void Scheduler::afterResume(Job* job) {
    if (job->handle) destroyFrame(job);       // stopped while it ran (may free the job)
    else if (job->refs == 0) releaseJob(job); // the frame ended while it ran
}

void detail::JobQueue::grow() {
    const std::size_t n = size();
    const std::size_t capacity = m_capacity ? m_capacity * 2 : 64;
    auto data = std::make_unique<Job*[]>(capacity + kLookAhead); // all null
    for (std::size_t i = 0; i < n; ++i) {
        data[i] = m_data[i];
        if (data[i]) data[i]->queueEntry = &data[i];
    }
    m_data = std::move(data);
    m_capacity = capacity;
    m_next = m_data.get() + n;
    m_quickEnd = m_quickOpen ? m_data.get() + m_capacity : m_data.get();
}

void Scheduler::suspendNextFrameSlow(Job* job, const CancellationToken& token) {
    suspend(job, WaitSpec{WaitKind::NextFrame, &token});
}

bool Scheduler::settleWait(JobQueue& queue, std::size_t i, std::uint64_t now) {
    Job* j = queue[i];
    if (j->stamp >= now || j->kind == WaitKind::External) {
        queue[i] = nullptr;
        enqueue(j);
        return false;
    }
    if (j->token && j->token->isCancellationRequested()) {
        j->resumeError = std::make_exception_ptr(OperationCanceledError());
        return true;
    }
    const TimeState& t = Time::state();
    bool ready = true;
    switch (j->kind) {
    case WaitKind::Frames: ready = --j->framesLeft <= 0; break;
    case WaitKind::ScaledTime: ready = t.time + kTimeEpsilon >= j->until; break;
    case WaitKind::Realtime: ready = t.realtimeSinceStartup + kTimeEpsilon >= j->until; break;
    case WaitKind::Until: {
        std::exception_ptr error;
        try {
            ready = (*j->predicate)();
        } catch (...) {
            error = std::current_exception();
        }
        if (queue[i] != j) return false; // the predicate stopped it
        if (error) j->resumeError = std::move(error);
        break;
    }
    default: break;
    }
    if (!ready) {
        queue[i] = nullptr;
        enqueue(j);
    }
    return ready;
}

void Scheduler::resumeDueWaits() {
    if (m_resuming) return;
    m_resuming = true;
    // Waits that began before this pass; new ones go to the other queue.
    const std::uint8_t processing = m_current;
    m_current ^= 1;
    m_newWaits = &m_queues[m_current];
    m_newWaits->openQuick();
    struct ResumeEnd {
        Scheduler* s;
        std::uint8_t processing;
        bool finished = false;
        ~ResumeEnd() {
            auto& q = s->m_queues[processing];
            if (!finished) // something threw: jobs not reached wait for the next pass
                for (std::size_t i = 0; i < q.size(); ++i)
                    if (Job* j = q[i]) s->enqueue(j);
            q.clear();
            s->m_newWaits->closeQuick();
            s->m_resuming = false;
        }
    } resumeEnd{this, processing};
    drainPosted();
    auto& queue = m_queues[processing];
    // Nothing adds to this queue during the pass (new waits go to the other),
    // so its storage stays where it is.
    Job** const jobs = queue.data();
    const std::size_t count = queue.size();
    const std::uint64_t now = m_frame.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) {
        // Fetch ahead: the job's first cache line and its frame's, whose
        // start (the resume address, the promise, the first locals) sits
        // right behind the job. The slot ahead is always readable; past the
        // end of this pass it holds null or an old entry, and a prefetch of
        // any address is harmless.
        {
            const auto ahead = reinterpret_cast<std::uintptr_t>(jobs[i + JobQueue::kLookAhead]);
            __builtin_prefetch(reinterpret_cast<const void*>(ahead));
            __builtin_prefetch(reinterpret_cast<const void*>(ahead + sizeof(Job)));
        }
        Job* j = jobs[i];
        if (!j) continue; // ended, resumed or stopped since it was listed
        if (j->ownerComponent && !ownerAlive(j)) {
            jobs[i] = nullptr;
            j->queueEntry = nullptr;
            stopOwner(j->owner);
            continue;
        }
        // A wait for the next frame that began in an earlier one: resume.
        if (!j->quickWait && !settleWait(queue, i, now)) continue;
        jobs[i] = nullptr;
        j->queueEntry = nullptr;
        resumeNow(j);
    }
    resumeEnd.finished = true;
}

// ---- routines ----

RoutineHandle Scheduler::startRoutine(Component* owner, Routine routine) {
    auto h = routine.release();
    if (!h) {
        Log::error("Routine couldn't be started: it is empty.");
        return {};
    }
    auto refuse = [&](const std::string& why) {
        Log::error(why);
        h.destroy();
        return RoutineHandle();
    };
    if (!owner || owner->weak_from_this().expired())
        return refuse("Routine couldn't be started: its component is missing.");
    if (owner->isDestroyed())
        return refuse(
            format("Routine couldn't be started because the component '{0}' is destroyed.", owner->toString()));
    SceneObject* so = owner->sceneObject();
    if (!so || !so->activeInHierarchy())
        return refuse(format("Routine couldn't be started because the scene object '{0}' is inactive.",
                             so ? so->name() : std::string("null")));
    ensureAttached();

    OwnerRecord*& rec = m_owners[owner->instanceId()];
    if (!rec) {
        rec = new OwnerRecord;
        rec->key = owner->instanceId();
        rec->component = std::static_pointer_cast<Component>(owner->shared_from_this());
        rec->object = std::static_pointer_cast<SceneObject>(so->shared_from_this());
    }
    Job* j = h.promise().job();
    j->id = ++m_lastRoutineId;
    j->owner = rec;
    j->ownerComponent = owner;
    j->ownerObject = so;
    j->ownerNext = rec->first;
    if (rec->first) rec->first->ownerPrev = j;
    rec->first = j;
    ++rec->count;
    linkLive(j);

    RoutineHandle handle(j);
    resumeNow(j); // the first step
    return handle;
}

void Scheduler::stopRoutine(const RoutineHandle& routine) {
    Job* j = routine.job();
    if (j && j->isRoutine && j->handle) destroyFrame(j);
}

void Scheduler::stopAllRoutines(Component* owner) {
    if (!owner) return;
    auto it = m_owners.find(owner->instanceId());
    if (it == m_owners.end() || it->second->component.get() != owner) return;
    std::vector<JobPtr> jobs;
    for (Job* j = it->second->first; j; j = j->ownerNext) jobs.emplace_back(j);
    for (auto& j : jobs) destroyFrame(j.get());
}

int Scheduler::routineCount(const Component* owner) const {
    if (!owner) return 0;
    auto it = m_owners.find(owner->instanceId());
    if (it == m_owners.end()) return 0;
    int n = 0;
    for (Job* j = it->second->first; j; j = j->ownerNext)
        if (j->handle && !j->stopRequested) ++n;
    return n;
}

void Scheduler::stopOwner(OwnerRecord* rec) {
    std::vector<JobPtr> jobs;
    for (Job* j = rec->first; j; j = j->ownerNext) jobs.emplace_back(j);
    for (auto& j : jobs) destroyFrame(j.get());
}

void Scheduler::destroyFrame(Job* job) {
    if (!job->handle) return;
    if (job->running) {
        job->stopRequested = true; // destroyed when it next suspends
        return;
    }
    std::coroutine_handle<> h = job->handle;
    job->handle = nullptr;
    dequeue(job);
    unlinkLive(job);
    unlinkOwner(job);
    h.destroy();
}

void Scheduler::frameGone(Job* job) {
    job->handle = nullptr;
    job->suspended = false;
    dequeue(job);
    unlinkLive(job);
    unlinkOwner(job);
}

std::string Scheduler::ownerText(const Job* job) const {
    if (!job || !job->owner) return {};
    return job->owner->component->toString();
}

void Scheduler::taskStarted(Job* job) { linkLive(job); }

void Scheduler::linkLive(Job* job) {
    if (job->live) return;
    job->live = true;
    job->livePrev = nullptr;
    job->liveNext = m_liveHead;
    if (m_liveHead) m_liveHead->livePrev = job;
    m_liveHead = job;
}

void Scheduler::unlinkLive(Job* job) {
    if (!job->live) return;
    job->live = false;
    if (job->livePrev) job->livePrev->liveNext = job->liveNext;
    else m_liveHead = job->liveNext;
    if (job->liveNext) job->liveNext->livePrev = job->livePrev;
    job->livePrev = job->liveNext = nullptr;
}

void Scheduler::unlinkOwner(Job* job) {
    OwnerRecord* rec = job->owner;
    if (!rec) return;
    job->owner = nullptr;
    job->ownerComponent = nullptr;
    job->ownerObject = nullptr;
    if (job->ownerPrev) job->ownerPrev->ownerNext = job->ownerNext;
    else rec->first = job->ownerNext;
    if (job->ownerNext) job->ownerNext->ownerPrev = job->ownerPrev;
    job->ownerPrev = job->ownerNext = nullptr;
    if (--rec->count == 0) {
        m_owners.erase(rec->key);
        delete rec;
    }
}

void Scheduler::reset() {
    if (m_resuming) {
        Log::error("Scheduler::reset is not allowed while the scheduler runs.");
        return;
    }
    if (auto* pool = WorkerPool::sharedIfCreated()) pool->waitIdle();
    // Destroying a frame may start or end others: repeat until none is left.
    for (int round = 0; round < 8; ++round) {
        while (Job* j = m_liveHead) {
            if (j->running) { // the caller's own coroutine: ends when it suspends
                j->stopRequested = true;
                unlinkLive(j);
                continue;
            }
            destroyFrame(j);
        }
        std::vector<Posted> posted;
        {
            std::lock_guard lock(m_postMutex);
            posted.swap(m_posted);
            m_hasPosted.store(false, std::memory_order_relaxed);
        }
        posted.clear();
        m_postedLater.clear();
        m_drain.clear();
        for (auto& q : m_queues) {
            for (std::size_t i = 0; i < q.size(); ++i)
                if (Job* j = q[i]) j->queueEntry = nullptr;
            q.clear();
        }
        if (!m_liveHead) break;
    }
    for (auto& [key, rec] : m_owners) delete rec;
    m_owners.clear();
    for (auto& q : m_queues) q.release();
}

} // namespace engine::async
