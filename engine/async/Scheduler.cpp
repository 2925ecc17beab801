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
constexpr std::size_t jobOffset(std::size_t frameSize) {
    return (frameSize + alignof(Job) - 1) & ~(alignof(Job) - 1);
}
} // namespace

void* PromiseBase::operator new(std::size_t size) {
    const std::size_t off = jobOffset(size);
    char* block = static_cast<char*>(::operator new(off + sizeof(Job)));
    Job* j = new (block + off) Job;
    j->block = block;
    t_frameJob = j;
    return block;
}

void PromiseBase::operator delete(void* block, std::size_t size) noexcept {
    Job* j = std::launder(reinterpret_cast<Job*>(static_cast<char*>(block) + jobOffset(size)));
    if (t_frameJob == j) t_frameJob = nullptr; // the promise was never built
    j->frameFreed = true;
    if (j->refs == 0) {
        j->~Job();
        ::operator delete(block);
    }
}

void releaseJob(Job* job) {
    if (!job->block) {
        delete job;
    } else if (job->frameFreed) {
        void* block = job->block;
        job->~Job();
        ::operator delete(block);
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
using detail::OwnerRecord;
using detail::WaitKind;

namespace {
// Float frame times summed in double: allow for their rounding.
constexpr double kTimeEpsilon = 1e-6;

// Whether a routine's owner still lets it run: component and scene object
// not destroyed, object active in the hierarchy. The owner record keeps
// both in memory, so they are read directly.
inline bool ownerAlive(const Job* j) {
    const Component* c = j->ownerComponent;
    const SceneObject* so = j->ownerObject;
    if (c->isDestroyed() || so->isDestroyed() || !so->activeSelf()) return false;
    // A root object needs no walk up the hierarchy.
    return !so->transform()->parent() || so->activeInHierarchy();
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
    job->predicate = nullptr;
    job->stamp = m_frame.load(std::memory_order_relaxed);
    // A routine's owner is still watched while it waits.
    if (job->owner) m_waiting.push_back({JobPtr(job), job->serial});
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
    resumeNow(job, std::move(error));
}

inline void Scheduler::resumeNow(Job* job, std::exception_ptr error) {
    // The wait fields are read only while suspended; the next wait sets them.
    job->suspended = false;
    if (error) job->resumeError = std::move(error);
    job->running = true;
    std::coroutine_handle<> h = job->handle;
    h.resume();
    job->running = false;
    if (job->stopRequested && job->handle) destroyFrame(job);
}

void Scheduler::resumeDueWaits() {
    if (m_resuming) return;
    m_resuming = true;
    struct ResumeEnd {
        Scheduler* s;
        // Entries not reached (only when something threw) wait for the next pass.
        ~ResumeEnd() {
            for (auto& e : s->m_processing)
                if (e.job) s->m_waiting.push_back(std::move(e));
            s->m_processing.clear();
            s->m_resuming = false;
        }
    } resumeEnd{this};
    // Waits that began before this pass; new ones go to m_waiting.
    m_processing.swap(m_waiting);
    drainPosted();
    const std::uint64_t now = m_frame.load(std::memory_order_relaxed);
    const TimeState& t = Time::state();
    const std::size_t count = m_processing.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The jobs and their coroutine frames lie apart in memory: fetch ahead.
        if (i + 8 < count) {
            Job* ahead = m_processing[i + 8].job.get();
            __builtin_prefetch(ahead);
            if (i + 4 < count) __builtin_prefetch(m_processing[i + 4].job.get()->handle.address());
        }
        Entry& e = m_processing[i];
        Job* j = e.job.get();
        if (!j->handle || !j->suspended || j->serial != e.serial) {
            e.job = JobPtr();
            continue;
        }
        if (j->owner && !ownerAlive(j)) {
            e.job = JobPtr();
            stopOwner(j->owner);
            continue;
        }
        if (j->stamp >= now || j->kind == WaitKind::External) {
            m_waiting.push_back(std::move(e));
            continue;
        }
        std::exception_ptr error;
        if (j->token && j->token->isCancellationRequested()) {
            error = std::make_exception_ptr(OperationCanceledError());
        } else {
            bool ready = true;
            switch (j->kind) {
            case WaitKind::Frames: ready = --j->framesLeft <= 0; break;
            case WaitKind::ScaledTime: ready = t.time + kTimeEpsilon >= j->until; break;
            case WaitKind::Realtime: ready = t.realtimeSinceStartup + kTimeEpsilon >= j->until; break;
            case WaitKind::Until:
                try {
                    ready = (*j->predicate)();
                } catch (...) {
                    error = std::current_exception();
                }
                break;
            default: break;
            }
            if (!ready) {
                m_waiting.push_back(std::move(e));
                continue;
            }
        }
        resumeNow(j, std::move(error));
        e.job = JobPtr(); // let go while the job is still in cache
    }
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
        return refuse(format("Routine couldn't be started because the component '{0}' is destroyed.", owner->toString()));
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
    resumeNow(j, nullptr); // the first step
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
    unlinkLive(job);
    unlinkOwner(job);
    h.destroy();
}

void Scheduler::frameGone(Job* job) {
    job->handle = nullptr;
    job->suspended = false;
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
        m_waiting.clear();
        m_processing.clear();
        if (!m_liveHead) break;
    }
    for (auto& [key, rec] : m_owners) delete rec;
    m_owners.clear();
}

} // namespace engine::async
