/*
 * Runs jobs on real ThreadPool workers and checks their order, the ways a pool can end, and its
 * refusals and failures. The tests submit work from the test thread, wait with spinUntil on
 * atomics or worker state, and then read counters and the log. Dispose lets queued jobs run,
 * Terminate drops them, and the destructor joins workers but leaves one behind that is stuck in a
 * job. Jobs capture test locals by reference, so those locals are declared before the pool and
 * outlive it.
 */
#include "support/framework/FrameworkFixture.h"

#include "platform/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Client::Library;
using engine::LogLevel;

namespace {

// Workers are real threads: spin (yielding, no sleeps) until cond holds,
// with a generous bound so a broken pool fails instead of hanging.
bool spinUntil(const std::function<bool()>& cond) {
    // A steady clock keeps the bound unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!cond()) {
        // The bound is tested only between calls of cond, so cond itself must not block. It may
        // run many times and should have no side effects.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Asks every worker, and is true at once for a pool with no threads.
bool allExited(const ThreadPool& pool) {
    for (int i = 0; i < pool.ThreadCount(); ++i)
        if (!pool.Worker(i).Exited()) return false;
    return true;
}

class ThreadPoolTest : public vesk::testing::FrameworkTest {};

TEST_F(ThreadPoolTest, JobsGoRoundRobinAndKeepTheirOrderPerWorker) {
    std::mutex m;
    std::vector<std::pair<int, std::thread::id>> ran;
    {
        // The inner scope destroys the pool before ran is read below without the lock.
        ThreadPool pool(3);
        for (int job = 1; job <= 7; ++job)
            pool.Run(
                [&](const std::any& p) {
                    // Three workers append to the same vector. The job number comes in as the
                    // argument because a captured loop variable would have moved on by the time
                    // the job ran; any_cast needs the exact type int.
                    std::lock_guard lock(m);
                    ran.emplace_back(std::any_cast<int>(p), std::this_thread::get_id());
                },
                job);
        ASSERT_TRUE(spinUntil([&] {
            std::lock_guard lock(m);
            return ran.size() == 7;
        }));
        pool.Dispose();
        ASSERT_TRUE(spinUntil([&] { return allExited(pool); }));
    }
    std::map<int, std::thread::id> worker;
    std::map<std::thread::id, std::vector<int>> perWorker;
    for (auto& [job, id] : ran) {
        worker[job] = id;
        perWorker[id].push_back(job);
    }
    // Job n goes to worker (n - 1) % 3, so 1, 4 and 7 share a thread, as do 2 and 5, and 3 and 6.
    // Order is fixed only within one worker; how the three interleave in ran is left open.
    EXPECT_EQ(worker[1], worker[4]);
    EXPECT_EQ(worker[4], worker[7]);
    EXPECT_EQ(worker[2], worker[5]);
    EXPECT_EQ(worker[3], worker[6]);
    EXPECT_NE(worker[1], worker[2]);
    EXPECT_NE(worker[2], worker[3]);
    EXPECT_NE(worker[1], worker[3]);
    EXPECT_EQ(perWorker[worker[1]], (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(perWorker[worker[2]], (std::vector<int>{2, 5}));
}

TEST_F(ThreadPoolTest, NullAndThrowingJobsDoNotStopAWorker) {
    std::atomic<int> done{0};
    // With a single worker, the last job can only run if that same thread survived the null
    // callback and the exception before it.
    ThreadPool pool(1);
    pool.Run(ThreadInfo(nullptr, 1));
    pool.Run([](const std::any&) { throw std::runtime_error("job broke"); }, {});
    pool.Run([&](const std::any&) { ++done; }, {});
    ASSERT_TRUE(spinUntil([&] { return done == 1; }));
    EXPECT_EQ(m_log->count(LogLevel::Exception, "job broke"), 1);
    pool.Dispose();
    ASSERT_TRUE(spinUntil([&] { return allExited(pool); }));
}

TEST_F(ThreadPoolTest, DisposeRunsQueuedJobsThenEndsEveryWorker) {
    std::atomic<bool> gate{false};
    std::atomic<int> done{0};
    ThreadPool pool(3);
    // The first job of each worker holds it, so the rest queue up.
    for (int i = 0; i < 3; ++i)
        pool.Run(
            [&](const std::any&) {
                spinUntil([&] { return gate.load(); });
                ++done;
            },
            {});
    // Nine more jobs put three behind each held worker, for a total of 3 + 9 = 12.
    for (int i = 0; i < 9; ++i) pool.Run([&](const std::any&) { ++done; }, {});
    // Called while the gate is shut, so Dispose has to return without waiting for the jobs; the
    // line that opens the gate comes after it.
    pool.Dispose();
    gate = true;
    ASSERT_TRUE(spinUntil([&] { return allExited(pool); }));
    EXPECT_EQ(done, 12);
    EXPECT_EQ(m_log->count(LogLevel::Exception), 0);
}

TEST_F(ThreadPoolTest, DisposeWakesIdleWorkers) {
    // Workers that ran their jobs and now wait on an empty queue.
    std::atomic<int> done{0};
    ThreadPool pool(2);
    pool.Run([&](const std::any&) { ++done; }, {});
    pool.Run([&](const std::any&) { ++done; }, {});
    // The count rises inside the jobs, so a worker may still be on its way back to its wait when
    // Dispose arrives. Either way it has to end without logging an exception.
    ASSERT_TRUE(spinUntil([&] { return done == 2; }));
    pool.Dispose();
    ASSERT_TRUE(spinUntil([&] { return allExited(pool); }));
    EXPECT_EQ(m_log->count(LogLevel::Exception), 0);

    // A pool that never had a job aborts its workers: each logs the interruption.
    ThreadPool idle(3);
    // Waits until all three are blocked on their empty queues, so that each one is interrupted in
    // its wait and the log count is exactly 3.
    ASSERT_TRUE(
        spinUntil([&] { return idle.Worker(0).Waiting() && idle.Worker(1).Waiting() && idle.Worker(2).Waiting(); }));
    idle.Dispose();
    ASSERT_TRUE(spinUntil([&] { return allExited(idle); }));
    EXPECT_EQ(m_log->count(LogLevel::Exception, "Thread was interrupted from a waiting state."), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(idle.Worker(i).Running());
}

TEST_F(ThreadPoolTest, TerminateDropsQueuedJobs) {
    std::atomic<bool> gate{false};
    std::atomic<bool> started{false};
    std::atomic<int> done{0};
    ThreadPool pool(1);
    pool.Run(
        [&](const std::any&) {
            started = true;
            spinUntil([&] { return gate.load(); });
            ++done;
        },
        {});
    for (int i = 0; i < 5; ++i) pool.Run([&](const std::any&) { ++done; }, {});
    // Without this wait, Terminate could come before the first job was picked up and drop it too,
    // leaving done at 0. The gate opens only afterwards, so none of the five queued jobs can slip
    // through.
    ASSERT_TRUE(spinUntil([&] { return started.load(); }));
    pool.Terminate();
    gate = true;
    ASSERT_TRUE(spinUntil([&] { return allExited(pool); }));
    EXPECT_EQ(done, 1); // the running job finished, the rest never ran
}

TEST_F(ThreadPoolTest, BadCountsAndStoppedPoolsRefuseJobs) {
    for (int count : {0, -2}) {
        // Cleared for each count, so the expected single messages belong to this pool alone.
        m_log->clear();
        ThreadPool none(count);
        EXPECT_EQ(none.ThreadCount(), 0);
        EXPECT_EQ(m_log->count(LogLevel::Error, "ThreadPool needs at least one thread"), 1);
        none.Run([](const std::any&) {}, {});
        EXPECT_EQ(m_log->count(LogLevel::Error, "ThreadPool has no thread to run the job."), 1);
        none.Dispose();
    }

    std::atomic<int> done{0};
    ThreadPool pool(2);
    // Accepted before Dispose, so it still runs; the job offered afterwards is logged and refused,
    // which leaves done at 1.
    pool.Run([&](const std::any&) { ++done; }, {});
    pool.Dispose();
    m_log->clear();
    pool.Run([&](const std::any&) { ++done; }, {});
    EXPECT_EQ(m_log->messages(LogLevel::Error),
              (std::vector<std::string>{"ThreadPool has been stopped, the job is not run."}));
    ASSERT_TRUE(spinUntil([&] { return allExited(pool); }));
    EXPECT_EQ(done, 1);
}

TEST_F(ThreadPoolTest, DestroyingAPoolWakesAndJoinsItsIdleWorkers) {
    std::atomic<int> done{0};
    auto pool = std::make_unique<ThreadPool>(4);
    for (int i = 0; i < 8; ++i) pool->Run([&](const std::any&) { ++done; }, {});
    ASSERT_TRUE(spinUntil([&] {
        // Both conditions matter: all 8 jobs are finished and all four workers are back in their
        // wait, so the destructor meets only idle threads.
        if (done != 8) return false;
        for (int i = 0; i < 4; ++i)
            if (!pool->Worker(i).Waiting()) return false;
        return true;
    }));
    pool.reset();
    // Every worker woke from its wait and ended before the destructor returned.
    EXPECT_EQ(m_log->count(LogLevel::Exception, "Thread was interrupted from a waiting state."), 4);
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
    EXPECT_EQ(ThreadPool::DetachedWorkers(), 0);
}

// Runs fn on a helper thread; false when it has not returned within the
// spin bound (the helper is then left behind so the test can fail).
bool returnsWithoutBlocking(std::function<void()> fn, std::atomic<bool>& unblock) {
    // Shared and captured by value, because on the failing path the helper outlives this call and
    // still writes the flag.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread helper([fn = std::move(fn), finished] {
        fn();
        *finished = true;
    });
    if (spinUntil([&] { return finished->load(); })) {
        helper.join();
        return true;
    }
    // Lets the blocked job end. The helper must then be detached, since destroying a joinable
    // std::thread terminates the program.
    unblock = true;
    helper.detach();
    return false;
}

TEST_F(ThreadPoolTest, DestroyingAPoolLeavesAStuckJobBehind) {
    std::atomic<bool> release{false}, started{false};
    std::atomic<int> done{0}, queued{0};
    auto pool = std::make_unique<ThreadPool>(2);
    pool->Run(
        [&](const std::any&) { // worker 0: blocked until released
            started = true;
            spinUntil([&] { return release.load(); });
            ++done;
        },
        {});
    pool->Run([&](const std::any&) { ++done; }, {});   // worker 1
    pool->Run([&](const std::any&) { ++queued; }, {}); // worker 0, behind the stuck one
    // Worker 1 has finished its job and is idle, while worker 0 sits in the first one with the
    // third queued behind it. The destructor thus has one thread to join and one to leave.
    ASSERT_TRUE(spinUntil([&] { return started && done == 1 && pool->Worker(1).Waiting(); }));
    pool->Terminate(); // never waits
    ASSERT_TRUE(returnsWithoutBlocking([&] { pool.reset(); }, release)) << "the destructor waited for the job";
    EXPECT_EQ(m_log->messages(LogLevel::Error),
              std::vector<std::string>{
                  "ThreadPool: thread 0 is still running a job; it is left to finish on its own."});
    // The count belongs to the class, not to a pool, so it can still be read after the pool is
    // gone.
    EXPECT_EQ(ThreadPool::DetachedWorkers(), 1);
    release = true;
    // The stuck job uses release and done, so the test waits for the detached worker to end before
    // those locals disappear. done is then 2: worker 1's job and the released one.
    ASSERT_TRUE(spinUntil([] { return ThreadPool::DetachedWorkers() == 0; }));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(queued, 0) << "the job queued behind it was dropped";
}

TEST_F(ThreadPoolTest, AThreadThatCannotStartFailsTheConstructorWithoutHanging) {
    ThreadPool::FailThreadStartForTests(3); // the fourth thread cannot be made
    std::atomic<bool> unused{false};
    std::string error;
    bool returned = returnsWithoutBlocking(
        [&] {
            // Caught inside the helper, because an exception leaving a thread's function
            // terminates the program.
            try {
                ThreadPool pool(6);
            } catch (const std::exception& e) {
                error = e.what();
            }
        },
        unused);
    // Switched off before the assertion, which leaves the test on failure and would otherwise keep
    // the hook set for later pools.
    ThreadPool::FailThreadStartForTests(-1);
    ASSERT_TRUE(returned) << "the constructor hung on the workers it had started";
    // rfind with position 0 matches only at the start, so this compares the prefix and leaves the
    // rest of the message open. Threads are numbered from 0, so thread 3 is the fourth.
    EXPECT_EQ(error.rfind("ThreadPool could not start thread 3 of 6: ", 0), 0u) << error;
    EXPECT_EQ(ThreadPool::DetachedWorkers(), 0);

    ThreadPool fine(2); // the hook is gone
    EXPECT_EQ(fine.ThreadCount(), 2);
}

} // namespace
