/*
 * Runs jobs through RunOnWorker, a pool of its own and postToMainThread, and checks on which
 * thread and in which frame the results come back. Workers are real threads, while frames advance
 * only when a test ticks, so a test either ticks until a task is done or holds a job on an atomic
 * flag to fix the moment it ends. Jobs and routines write to locals of the test body through
 * pointers or references, so a job has to be over before those locals go out of scope.
 */
#include "AsyncTestUtil.h"

#include "engine/async/Worker.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace engine;
using namespace engine::async;
using asynctest::Host;
using asynctest::makeHost;

namespace {

class WorkerTest : public vesk::testing::EngineTest {
protected:
    // Frames until done() holds; workers are real threads, so spin boundedly.
    int tickUntil(const std::function<bool()>& done, int maxFrames = 200000) {
        int frames = 0;
        // done() is asked before the first tick, so a condition that already holds costs no frame
        // and gives 0. The bound turns a job that never ends into a failed expectation in the
        // caller instead of a hang.
        while (!done() && frames < maxFrames) {
            std::this_thread::yield();
            tick();
            ++frames;
        }
        return frames;
    }
};

TEST_F(WorkerTest, ResultArrivesOnTheMainThreadInALaterFrame) {
    Host* host = makeHost();
    const auto mainId = std::this_thread::get_id();
    struct Seen {
        std::thread::id worker, resumed;
        long startFrame = 0, resumeFrame = 0;
        int value = 0;
        bool done = false;
    } seen;
    // The state comes in as a parameter, not a capture: parameters are copied into the coroutine
    // frame, while captures would stay in the temporary closure, which is gone by the time the
    // routine resumes.
    startRoutine(host, [](Seen* s) -> Routine {
        s->startFrame = Time::frameCount();
        s->value = co_await RunOnWorker([s] {
            s->worker = std::this_thread::get_id();
            return 6 * 7;
        });
        s->resumed = std::this_thread::get_id();
        s->resumeFrame = Time::frameCount();
        s->done = true;
    }(&seen));
    // Holds even if the worker has finished by now, because the continuation waits for a tick.
    EXPECT_FALSE(seen.done);
    tickUntil([&] { return seen.done; });
    ASSERT_TRUE(seen.done);
    EXPECT_EQ(seen.value, 42);
    EXPECT_NE(seen.worker, mainId);
    EXPECT_EQ(seen.resumed, mainId);
    EXPECT_GT(seen.resumeFrame, seen.startFrame);
}

TEST_F(WorkerTest, ResultNeverLandsInTheFrameThatAskedForIt) {
    // Started during Update: even a job that finishes at once resumes later.
    struct Asker : Component {
        // The -1 in asked also serves as the guard that lets only the first update start a job.
        long asked = -1, landed = -1;
        void update() override {
            if (asked >= 0) return;
            asked = Time::frameCount();
            RunOnWorker([] { return 1; }).onCompleted([this](const Task<int>&) { landed = Time::frameCount(); });
            // Waiting inside the same update makes the job finish as early as it can, so a landed
            // frame still at -1 after this tick is no accident of timing.
            if (auto* pool = WorkerPool::sharedIfCreated()) pool->waitIdle();
        }
    };
    auto* a = SceneObject::create("asker")->addComponent<Asker>();
    tick();
    EXPECT_EQ(a->landed, -1);
    tickUntil([&] { return a->landed >= 0; });
    EXPECT_EQ(a->landed, a->asked + 1);
}

TEST_F(WorkerTest, WorkerErrorsReachTheAwaiter) {
    // The exception is kept in the task and thrown again by result() on the thread that asks.
    auto t = RunOnWorker([]() -> int { throw std::runtime_error("disk gone"); });
    tickUntil([&] { return t.isDone(); });
    ASSERT_TRUE(t.isFaulted());
    EXPECT_THROW(t.result(), std::runtime_error);

    auto v = RunOnWorker([] {});
    tickUntil([&] { return v.isDone(); });
    EXPECT_TRUE(v.isSucceeded());
}

TEST_F(WorkerTest, CancellationSkipsOrAbandonsTheJob) {
    CancellationSource before;
    before.cancel();
    std::atomic<bool> ran{false};
    // The token is canceled beforehand, so the task is canceled on return, without a tick. The
    // check of ran waits until the shared pool has been idle, which gives a wrongly queued job
    // time to show.
    auto skipped = RunOnWorker([&] { ran = true; }, before.token());
    EXPECT_TRUE(skipped.isCanceled());

    // A job that is running: the wait ends at once; the late result is dropped.
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    CancellationSource cts;
    Host* host = makeHost();
    std::string caught;
    startRoutine(host,
                 [](std::atomic<bool>* started, std::atomic<bool>* release, CancellationToken tok,
                    std::string* caught) -> Routine {
                     try {
                         co_await RunOnWorker(
                             [started, release] {
                                 *started = true;
                                 while (!*release) std::this_thread::yield();
                                 return 5;
                             },
                             tok);
                     } catch (const OperationCanceledError& e) {
                         *caught = e.what();
                     }
                 }(&started, &release, cts.token(), &caught));
    while (!started) std::this_thread::yield();
    // The job is spinning on release at this point, so the message caught after one tick shows
    // that the wait ends without the job's help.
    cts.cancel();
    tick();
    EXPECT_EQ(caught, "The operation was canceled.");
    // Lets the job end while the flags it points to still exist; the ticks after waitIdle then
    // give the late 5 its chance to do harm.
    release = true;
    WorkerPool::shared().waitIdle();
    ticks(2);
    EXPECT_FALSE(ran);
}

TEST_F(WorkerTest, ManyRoundTripsWithWhenAll) {
    std::vector<Task<int>> tasks;
    for (int i = 0; i < 64; ++i) tasks.push_back(RunOnWorker([i] { return i * i; }));
    auto all = whenAll(tasks);
    tickUntil([&] { return all.isDone(); });
    ASSERT_TRUE(all.isSucceeded());
    // Results stand in the order of the tasks, not of completion: slot 3 holds 9 whichever job
    // ended first.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(all.result()[i], i * i);
}

// One idle worker stays ready for the next job; two jobs handed in
// together still run side by side: each here waits for the other to start.
TEST_F(WorkerTest, JobsHandedInTogetherRunSideBySide) {
    WorkerPool pool(3);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> started{0};
        std::atomic<int> met{0};
        auto job = [&] {
            started.fetch_add(1);
            // The deadline keeps a pool that runs the jobs one by one from hanging. The first job
            // would give up with started at 1, the second would see 2, and met would end at 1.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (started.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            if (started.load() >= 2) met.fetch_add(1);
        };
        pool.submit(job);
        pool.submit(job);
        pool.waitIdle();
        ASSERT_EQ(met.load(), 2) << "round " << round;
        // Right after a job, the ready worker takes the next one alone.
        std::atomic<bool> ran{false};
        pool.submit([&] { ran = true; });
        pool.waitIdle();
        EXPECT_TRUE(ran.load());
    }
}

TEST_F(WorkerTest, MainThreadQueueRunsPostsInOrder) {
    // Nothing on the main thread has used the scheduler yet: the host attaches it.
    Scheduler::instance().attach(*m_runtime);
    std::vector<int> order;
    std::atomic<int> posted{0};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            postToMainThread([&order, i] { order.push_back(i); });
            ++posted;
        }
    });
    worker.join();
    EXPECT_TRUE(order.empty()); // nothing runs inside post()
    // Ten frames for 100 posts: a queue that ran a single post per frame would fail here.
    tickUntil([&] { return order.size() == 100; }, 10);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);

    // Main-thread posts run at the next drain; a throwing one is logged.
    bool ran = false;
    postToMainThread([] { throw std::runtime_error("posted boom"); });
    // Queued behind the throwing post, so it shows that an exception ends its own post and not the
    // whole drain.
    postToMainThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    tick();
    EXPECT_TRUE(ran);
    EXPECT_EQ(m_log->count(LogLevel::Exception, "posted boom"), 1);
}

TEST_F(WorkerTest, OwnerDestroyedWhileTheWorkerRuns) {
    Host* host = makeHost();
    std::atomic<bool> release{false};
    bool resumed = false;
    RoutineHandle h = startRoutine(host, [](std::atomic<bool>* release, bool* resumed) -> Routine {
        co_await RunOnWorker([release] {
            while (!*release) std::this_thread::yield();
            return 1;
        });
        *resumed = true;
    }(&release, &resumed));
    // The routine stops with its owner although its job is still spinning; the job must then be
    // released, as it reads a local of this test.
    engine::destroy(host->sceneObject());
    ticks(2);
    EXPECT_FALSE(h.isRunning());
    release = true;
    WorkerPool::shared().waitIdle();
    ticks(2);
    EXPECT_FALSE(resumed);
}

} // namespace
