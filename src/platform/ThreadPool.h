#pragma once
// Queued jobs on a fixed set of background threads. Each worker has its own
// queue; jobs are handed to the workers in turn, so a job runs on the worker
// it was given to, and one worker's jobs run in the order given. Run,
// Dispose and Terminate are for one calling thread.
//
// Stopping: C++ cannot interrupt a running thread. Abort (Terminate) wakes a
// worker that waits on its empty queue, and keeps a worker from taking
// another job, but a job that is running (or blocked in a sleep or a wait of
// its own) runs to its end; a job that must stop early has to watch a flag
// of its own. The destructor therefore joins only workers that are not in a
// job; a worker still in one is detached with an error log and ends on its
// own when the job returns (its queue and flags live as long as it does).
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
class ThreadDetail : public std::enable_shared_from_this<ThreadDetail> {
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

    // Starts the thread; it keeps this record alive while it runs.
    void Start(int msg);
    void Jobed() { jobed.store(true); }
    // Stop now: a worker waiting on its queue wakes with an interruption
    // error; a running job is not interrupted.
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
    // Under the queue's lock: a job is running; the pool has let the thread go.
    bool busy = false;
    bool detached = false;
};

class ThreadPool {
public:
    // A count below 1 is refused with an error: the pool has no workers.
    // When a thread cannot be created, the workers already started are
    // woken and joined, and the constructor throws std::runtime_error.
    explicit ThreadPool(int threadCnt);
    // Terminates the workers and joins those that are not running a job;
    // one still in a job is detached (error log) and ends after it.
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

    // Workers let go by a destroyed pool that are still running their job.
    static int DetachedWorkers();
    // Makes starting the thread of that index fail (-1: none), for tests.
    static void FailThreadStartForTests(int index);

private:
    struct Queue {
        std::mutex lock;
        std::condition_variable pulse;
        std::deque<ThreadInfo> items;
    };
    static void WorkerLoop(int index, Queue& q, ThreadDetail& d);
    void StopAndJoinStarted();

    std::vector<std::shared_ptr<Queue>> ques;
    std::vector<std::shared_ptr<ThreadDetail>> threads;
    int threadCnt = 0;
    int nowId = 0;
    bool stopped = false;
};

} // namespace Client::Library
