#include "platform/ThreadPool.h"

#include "core/LogUtils.h"

#include <stdexcept>

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {
// What a worker blocked on its queue sees when it is aborted.
class ThreadInterruptedException : public std::runtime_error {
public:
    ThreadInterruptedException() : std::runtime_error("Thread was interrupted from a waiting state.") {}
};
} // namespace

ThreadDetail::~ThreadDetail() {
    if (thread.joinable()) thread.join();
}

void ThreadDetail::Start(int msg) { thread = std::thread(m_body, msg); }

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
    for (int i = 0; i < threadCnt; ++i) ques.push_back(std::make_unique<Queue>());
    for (int i = 0; i < threadCnt; ++i) {
        auto d = std::make_unique<ThreadDetail>([this](int index) { WorkerLoop(index); });
        Queue* q = ques[i].get();
        d->m_wake = [q] {
            std::lock_guard lock(q->lock);
            q->pulse.notify_all();
        };
        threads.push_back(std::move(d));
    }
    for (int i = 0; i < threadCnt; ++i) threads[i]->Start(i);
}

ThreadPool::~ThreadPool() {
    Terminate();
    for (auto& d : threads)
        if (d->thread.joinable()) d->thread.join();
    threads.clear();
}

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

void ThreadPool::WorkerLoop(int index) {
    Queue& q = *ques[index];
    ThreadDetail& d = *threads[index];
    while (d.Running()) {
        ThreadInfo job;
        bool hasJob = false;
        try {
            {
                std::unique_lock lock(q.lock);
                if (!q.items.empty()) {
                    job = std::move(q.items.front());
                    q.items.pop_front();
                    hasJob = true;
                } else if (d.Finished()) {
                    break;
                } else if (!d.Running()) {
                    throw ThreadInterruptedException();
                } else {
                    d.waiting.store(true);
                    q.pulse.wait(lock);
                    d.waiting.store(false);
                    if (!d.Running()) throw ThreadInterruptedException();
                }
            }
            if (hasJob && job.action) job.action(job.param);
        } catch (const std::exception& e) {
            LogUtils::LogException(e);
        } catch (...) {
            LogUtils::LogException(std::current_exception());
        }
    }
    LogUtils::LogFormat("线程池：线程{0}结束, Running: {1}, Finished: {2}", index, d.Running(), d.Finished());
    d.exited.store(true);
}

} // namespace Client::Library
