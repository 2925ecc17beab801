#include "platform/ThreadPool.h"

#include "core/LogUtils.h"

#include <stdexcept>
#include <string>
#include <system_error>

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {
// What a worker blocked on its queue sees when it is aborted.
class ThreadInterruptedException : public std::runtime_error {
public:
    ThreadInterruptedException() : std::runtime_error("Thread was interrupted from a waiting state.") {}
};

std::atomic<int> g_detached{0};
std::atomic<int> g_failStartAt{-1};
} // namespace

ThreadDetail::~ThreadDetail() {
    if (!thread.joinable()) return;
    // The last owner can be the thread itself; it cannot join itself.
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();
    else thread.join();
}

void ThreadDetail::Start(int msg) {
    if (msg == g_failStartAt.load())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    thread = std::thread([self = shared_from_this(), msg] { self->m_body(msg); });
}

void ThreadDetail::Abort() {
    toAbort.store(true);
    if (m_wake) m_wake();
}

void ThreadDetail::End() {
    if (jobed.load()) {
        toEnd.store(true);
        // A worker waiting on its empty queue must see the flag.
        if (m_wake) m_wake();
    } else {
        Abort();
    }
}

ThreadPool::ThreadPool(int threadCnt) {
    if (threadCnt < 1) {
        LogUtils::LogError("ThreadPool needs at least one thread, got " + std::to_string(threadCnt) + ".");
        stopped = true;
        return;
    }
    this->threadCnt = threadCnt;
    for (int i = 0; i < threadCnt; ++i) ques.push_back(std::make_shared<Queue>());
    for (int i = 0; i < threadCnt; ++i) {
        // The worker holds its queue and its record, not the pool, so it can
        // outlive a pool that let it go.
        std::shared_ptr<Queue> q = ques[i];
        auto d = std::make_shared<ThreadDetail>(nullptr);
        ThreadDetail* rec = d.get();
        d->m_body = [q, rec](int index) { WorkerLoop(index, *q, *rec); };
        d->m_wake = [weak = std::weak_ptr<Queue>(q)] {
            if (auto q = weak.lock()) {
                std::lock_guard lock(q->lock);
                q->pulse.notify_all();
            }
        };
        threads.push_back(std::move(d));
    }
    int i = 0;
    try {
        for (; i < threadCnt; ++i) threads[i]->Start(i);
    } catch (const std::exception& e) {
        // The started workers wait on their queues: wake them and join
        // them before the error leaves.
        StopAndJoinStarted();
        throw std::runtime_error("ThreadPool could not start thread " + std::to_string(i) + " of " +
                                 std::to_string(threadCnt) + ": " + e.what());
    }
}

void ThreadPool::StopAndJoinStarted() {
    stopped = true;
    for (auto& d : threads) d->Abort();
    for (auto& d : threads)
        if (d->thread.joinable()) d->thread.join();
}

ThreadPool::~ThreadPool() {
    Terminate();
    for (std::size_t i = 0; i < threads.size(); ++i) {
        ThreadDetail& d = *threads[i];
        if (!d.thread.joinable()) continue;
        bool inJob;
        {
            // After Abort a worker takes no new job (it checks under this
            // lock), so one that is not in a job now ends at once.
            std::lock_guard lock(ques[i]->lock);
            inJob = d.busy;
            if (inJob) {
                d.detached = true;
                ++g_detached;
            }
        }
        if (!inJob) {
            d.thread.join();
            continue;
        }
        LogUtils::LogError("ThreadPool: thread " + std::to_string(i) +
                           " is still running a job; it is left to finish on its own.");
        d.thread.detach();
    }
    threads.clear();
}

int ThreadPool::DetachedWorkers() { return g_detached.load(); }

void ThreadPool::FailThreadStartForTests(int index) { g_failStartAt.store(index); }

void ThreadPool::Run(ThreadInfo task) {
    if (threadCnt < 1) {
        LogUtils::LogError("ThreadPool has no thread to run the job.");
        return;
    }
    if (stopped) {
        LogUtils::LogError("ThreadPool has been stopped, the job is not run.");
        return;
    }
    threads[nowId]->Jobed();
    {
        Queue& q = *ques[nowId];
        std::lock_guard lock(q.lock);
        if (q.items.empty()) q.pulse.notify_all();
        q.items.push_back(std::move(task));
    }
    nowId = (nowId + 1) % threadCnt;
}

void ThreadPool::Dispose() {
    stopped = true;
    for (auto& d : threads) d->End();
}

void ThreadPool::Terminate() {
    stopped = true;
    for (auto& d : threads) d->Abort();
}

void ThreadPool::WorkerLoop(int index, Queue& q, ThreadDetail& d) {
    while (d.Running()) {
        ThreadInfo job;
        bool hasJob = false;
        try {
            {
                std::unique_lock lock(q.lock);
                if (!d.Running()) {
                    // Aborted between two jobs: the queued ones are dropped.
                    if (!q.items.empty() || d.Finished()) break;
                    throw ThreadInterruptedException();
                }
                if (!q.items.empty()) {
                    job = std::move(q.items.front());
                    q.items.pop_front();
                    hasJob = true;
                    d.busy = true;
                } else if (d.Finished()) {
                    break;
                } else {
                    d.waiting.store(true);
                    q.pulse.wait(lock);
                    d.waiting.store(false);
                    if (!d.Running()) throw ThreadInterruptedException();
                }
            }
        } catch (...) {
            LogUtils::LogException(std::current_exception());
        }
        if (!hasJob) continue;
        try {
            if (job.action) job.action(job.param);
        } catch (...) {
            LogUtils::LogException(std::current_exception());
        }
        job = ThreadInfo();
        std::lock_guard lock(q.lock);
        d.busy = false;
    }
    LogUtils::LogFormat("线程池：线程{0}结束, Running: {1}, Finished: {2}", index, d.Running(), d.Finished());
    std::lock_guard lock(q.lock);
    d.exited.store(true);
    if (d.detached) --g_detached;
}

} // namespace Client::Library
