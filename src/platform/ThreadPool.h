#pragma once
// Queued jobs on a fixed set of background threads. Each worker has its own
// queue; jobs are handed to the workers in turn, so a job runs on the worker
// it was given to, and one worker's jobs run in the order given. Run,
// Dispose and Terminate are for one calling thread.
#include <any>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Client::Library {

struct ThreadInfo {
    using Action = std::function<void(const std::any& param)>;
    ThreadInfo() = default;
    ThreadInfo(Action action, std::any param) : action(std::move(action)), param(std::move(param)) {}
    Action action;
    std::any param;
};

// One worker thread and its flags.
class ThreadDetail {
public:
    explicit ThreadDetail(std::function<void(int)> body) : m_body(std::move(body)) {}
    ~ThreadDetail();
    ThreadDetail(const ThreadDetail&) = delete;
    ThreadDetail& operator=(const ThreadDetail&) = delete;

    bool Running() const { return !toAbort.load(); }
    bool Finished() const { return toEnd.load(); }
    // True while the worker waits on its empty queue; Exited once its loop has returned.
    bool Waiting() const { return waiting.load(); }
    bool Exited() const { return exited.load(); }

    void Start(int msg);
    void Jobed() { jobed.store(true); }
    // Stop now: the worker wakes from a wait with an interruption error.
    void Abort();
    // Stop once the queue is empty (a worker that never had a job aborts).
    void End();

    std::atomic<bool> toEnd{false};
    std::atomic<bool> toAbort{false};
    std::atomic<bool> jobed{false};
    std::atomic<bool> waiting{false};
    std::atomic<bool> exited{false};

private:
    friend class ThreadPool;
    std::function<void(int)> m_body;
    std::thread thread;
    // Wakes the worker if it waits on its queue (set by the pool).
    std::function<void()> m_wake;
};

class ThreadPool {
public:
    // A count below 1 is refused with an error: the pool has no workers.
    explicit ThreadPool(int threadCnt);
    // Terminates the workers and waits for the jobs they are running.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Gives the job to the next worker in turn. Refused with an error when
    // the pool has no workers or has been stopped.
    void Run(ThreadInfo task);
    void Run(ThreadInfo::Action action, std::any param) { Run(ThreadInfo(std::move(action), std::move(param))); }
    // Ends every worker once its queue is empty.
    void Dispose();
    // Ends every worker after the job it is running; queued jobs are dropped.
    void Terminate();

    int ThreadCount() const { return threadCnt; }
    const ThreadDetail& Worker(int index) const { return *threads[index]; }

private:
    struct Queue {
        std::mutex lock;
        std::condition_variable pulse;
        std::deque<ThreadInfo> items;
    };
    void WorkerLoop(int index);

    std::vector<std::unique_ptr<Queue>> ques;
    std::vector<std::unique_ptr<ThreadDetail>> threads;
    int threadCnt = 0;
    int nowId = 0;
    bool stopped = false;
};

} // namespace Client::Library
