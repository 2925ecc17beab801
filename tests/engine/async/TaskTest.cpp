/*
 * Checks how tasks carry a value, an error or a cancellation to whoever awaits them, and when an
 * error that nobody takes reaches the log. Tasks start running in the call that creates them;
 * tick() moves their frame waits, while a TaskSource completes one by hand between frames. Several
 * tests depend on handle lifetime, so their inner blocks matter: dropping the last handle is what
 * triggers the report of an unseen error.
 */
#include "AsyncTestUtil.h"

using namespace engine;
using namespace engine::async;
using asynctest::Host;
using asynctest::makeHost;
using asynctest::Sentinel;

namespace {

class TaskTest : public vesk::testing::EngineTest {};

// With frames at 0 the body never suspends and the task is finished when the call returns;
// otherwise it finishes in the given number of ticks.
Task<int> valueAfterFrames(int value, int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    co_return value;
}

// Suspends once before throwing, so the caller has its handle before the task fails. The message
// is taken by value to survive that wait.
Task<int> failAfterFrame(std::string message) {
    co_await NextFrame{};
    throw std::runtime_error(message);
}

TEST_F(TaskTest, TaskRunsAtOnceAndDeliversItsValue) {
    std::vector<std::string> trace;
    auto t = [](std::vector<std::string>* trace) -> Task<int> {
        trace->push_back("started");
        co_await NextFrame{};
        trace->push_back("resumed");
        co_return 7;
    }(&trace);
    EXPECT_EQ(trace, (std::vector<std::string>{"started"}));
    EXPECT_FALSE(t.isDone());
    // Asking for the result too early is an error and does not block until the task is done.
    EXPECT_THROW(t.result(), std::logic_error);
    tick();
    ASSERT_TRUE(t.isSucceeded());
    EXPECT_EQ(t.result(), 7);

    // No wait at all: finished when the call returns.
    auto now = valueAfterFrames(3, 0);
    EXPECT_TRUE(now.isSucceeded());
    EXPECT_EQ(now.result(), 3);
}

TEST_F(TaskTest, RoutinesAndTasksAwaitTasksInOrder) {
    Host* host = makeHost();
    std::vector<std::string> trace;
    // The inner task needs two frames. In the second, its end resumes outer, whose end resumes
    // both routines, so the whole chain is recorded within one tick, in the order of waiting.
    auto inner = valueAfterFrames(5, 2);
    auto outer = [](Task<int> in, std::vector<std::string>* trace) -> Task<std::string> {
        int v = co_await in;
        trace->push_back("outer got " + std::to_string(v));
        co_return "v" + std::to_string(v);
    }(inner, &trace);
    // Two routines await the same task; both resume the moment it finishes.
    for (const char* who : {"r1", "r2"})
        startRoutine(host, [](Task<std::string> t, std::string who, std::vector<std::string>* trace) -> Routine {
            std::string s = co_await t;
            trace->push_back(who + " got " + s);
        }(outer, who, &trace));
    tick();
    EXPECT_TRUE(trace.empty());
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer got 5", "r1 got v5", "r2 got v5"}));

    // Awaiting a finished task does not wait.
    bool got = false;
    startRoutine(host, [](Task<int> t, bool* got) -> Routine { *got = (co_await t) == 5; }(inner, &got));
    EXPECT_TRUE(got);
}

TEST_F(TaskTest, TaskSourceCompletesAwaitersAtOnce) {
    Host* host = makeHost();
    TaskSource<std::string> src;
    std::string got;
    startRoutine(host, [](Task<std::string> t, std::string* got) -> Routine { *got = co_await t; }(src.task(), &got));
    tick();
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(src.setResult("payload"));
    EXPECT_EQ(got, "payload");
    // The first completion wins: later attempts return false and leave the stored "payload" as it
    // was.
    EXPECT_FALSE(src.setResult("again"));
    EXPECT_FALSE(src.setCanceled());
    EXPECT_EQ(src.task().result(), "payload");

    TaskSource<> done;
    bool v = false;
    startRoutine(host, [](Task<> t, bool* v) -> Routine {
        co_await t;
        *v = true;
    }(done.task(), &v));
    done.setResult();
    EXPECT_TRUE(v);
}

TEST_F(TaskTest, ErrorsTravelToTheAwaiter) {
    Host* host = makeHost();
    std::string caught;
    startRoutine(host, [](std::string* caught) -> Routine {
        try {
            co_await failAfterFrame("bad data");
        } catch (const std::runtime_error& e) {
            *caught = e.what();
        }
    }(&caught));
    tick();
    EXPECT_EQ(caught, "bad data");
    // The awaiting routine took the error, so the dropped task must not report it as unhandled as
    // well.
    EXPECT_EQ(m_log->count(LogLevel::Error), 0); // it was handled

    // A routine that does not catch ends with the error logged.
    RoutineHandle h = startRoutine(host, []() -> Routine { co_await failAfterFrame("not caught"); }());
    tick();
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(m_log->count(LogLevel::Exception, "not caught"), 1);
    // An error that escapes from a routine is logged once, at Exception level, and not a second
    // time at Error level by the task it came from.
    EXPECT_EQ(m_log->count(LogLevel::Error, "not caught"), 0);
}

TEST_F(TaskTest, UnhandledTaskErrorIsLoggedAtErrorLevelOnce) {
    {
        failAfterFrame("nobody listens"); // fire and forget
        tick();
    }
    EXPECT_EQ(m_log->count(LogLevel::Error, "Unhandled task error: std::runtime_error: nobody listens"), 1);

    {
        auto kept = failAfterFrame("kept handle");
        // The task has failed by now, but the report waits for the last handle: there is none
        // inside the block and one after it.
        tick();
        EXPECT_TRUE(kept.isFaulted());
        EXPECT_EQ(m_log->count(LogLevel::Error, "kept handle"), 0); // still held
    }
    EXPECT_EQ(m_log->count(LogLevel::Error, "kept handle"), 1);

    {
        auto seen = failAfterFrame("seen");
        tick();
        // Reading the error counts as taking notice of it, so nothing is logged when the handle
        // goes.
        EXPECT_NE(seen.error(), nullptr);
    }
    EXPECT_EQ(m_log->count(LogLevel::Error, "seen"), 0);

    // A cancellation is not an error.
    {
        CancellationSource cts;
        [](CancellationToken t) -> Task<> { co_await WaitForSeconds{10, t}; }(cts.token());
        cts.cancel();
        tick();
    }
    {
        auto c = Task<int>::canceled();
        EXPECT_TRUE(c.isCanceled());
    }
    // The two are "nobody listens" and "kept handle"; the error that was read and both
    // cancellations add nothing.
    EXPECT_EQ(m_log->count(LogLevel::Error), 1 + 1);
}

TEST_F(TaskTest, CanceledTaskWaitEndsWithTheCanceledError) {
    Host* host = makeHost();
    TaskSource<int> never;
    CancellationSource cts;
    std::string caught;
    bool sawCanceled = false;
    // Wraps a task that does not finish by itself, so only the token can end the wait. The source
    // task is not canceled with it and can still be given a result later.
    auto guarded = withCancellation(never.task(), cts.token());
    startRoutine(host, [](Task<int> t, std::string* caught, bool* sawCanceled) -> Routine {
        try {
            co_await t;
        } catch (const OperationCanceledError& e) {
            *caught = e.what();
        }
        *sawCanceled = true;
    }(guarded, &caught, &sawCanceled));
    tick();
    cts.cancel();
    // cancel() does not resume the waiting routine from within the call; that happens in the next
    // frame.
    EXPECT_FALSE(sawCanceled);
    tick();
    EXPECT_TRUE(sawCanceled);
    EXPECT_EQ(caught, "The operation was canceled.");
    EXPECT_TRUE(guarded.isCanceled());
    // The late result is dropped.
    never.setResult(1);
    EXPECT_TRUE(guarded.isCanceled());

    // Without cancellation the value goes through.
    TaskSource<int> later;
    CancellationSource unused;
    auto passed = withCancellation(later.task(), unused.token());
    later.setResult(9);
    EXPECT_EQ(passed.result(), 9);

    // Cancellation in a task body lets its catch blocks run.
    CancellationSource c2;
    std::string trail;
    auto body = [](CancellationToken t, std::string* trail) -> Task<> {
        try {
            co_await WaitForFrames{100, t};
            *trail += "waited";
        } catch (const std::exception& e) {
            *trail += e.what();
        }
        *trail += "|finally";
    }(c2.token(), &trail);
    // Disposing the source ends the pending wait just as cancel() does.
    c2.dispose();
    tick();
    EXPECT_EQ(trail, "The operation was canceled.|finally");
    // The body caught the cancellation and ran to its end, so the task counts as succeeded, not
    // canceled.
    EXPECT_TRUE(body.isSucceeded());
}

TEST_F(TaskTest, OwnerDestroyedWhileAwaitingATaskEndsTheRoutine) {
    Host* host = makeHost();
    TaskSource<int> src;
    bool gone = false;
    bool resumed = false;
    RoutineHandle h = startRoutine(host, [](Task<int> t, bool* gone, bool* resumed) -> Routine {
        Sentinel s(gone);
        co_await t;
        *resumed = true;
    }(src.task(), &gone, &resumed));
    tick();
    engine::destroy(host->sceneObject());
    tick(); // destroyed at the end of this frame
    tick(); // noticed here, without the task finishing
    EXPECT_FALSE(h.isRunning());
    EXPECT_TRUE(gone);
    // The routine's frame is already destroyed, so completing the task now must not try to resume
    // it.
    src.setResult(1);
    EXPECT_FALSE(resumed);

    // Same when the task finishes before the scheduler notices.
    Host* host2 = makeHost();
    TaskSource<int> src2;
    bool resumed2 = false;
    RoutineHandle h2 = startRoutine(host2, [](Task<int> t, bool* r) -> Routine {
        co_await t;
        *r = true;
    }(src2.task(), &resumed2));
    // No tick comes between this and setResult, so the owner's state has to be looked at when the
    // task resumes the routine, not only in the frame loop.
    host2->sceneObject()->setActive(false);
    src2.setResult(2);
    EXPECT_FALSE(resumed2);
    EXPECT_FALSE(h2.isRunning());
}

TEST_F(TaskTest, WhenAllWaitsForEveryTask) {
    // The tasks finish in the order 3, 2, 1 after 0, 1 and 3 frames, yet the results keep the
    // order of the arguments.
    auto all = whenAll(std::vector<Task<int>>{valueAfterFrames(1, 3), valueAfterFrames(2, 1), valueAfterFrames(3, 0)});
    ticks(2);
    EXPECT_FALSE(all.isDone());
    tick();
    ASSERT_TRUE(all.isSucceeded());
    EXPECT_EQ(all.result(), (std::vector<int>{1, 2, 3}));

    // Tasks of different types give a tuple instead of a vector, ready when the slower one ends,
    // here after two frames.
    auto mixed = whenAll(valueAfterFrames(4, 1), [](int frames) -> Task<std::string> {
        co_await WaitForFrames{frames};
        co_return "s";
    }(2));
    ticks(2);
    ASSERT_TRUE(mixed.isSucceeded());
    EXPECT_EQ(mixed.result(), std::make_tuple(4, std::string("s")));

    // The first failure in argument order wins, but only after all finished.
    auto slow = valueAfterFrames(0, 3);
    // Both failures happen in the first tick, but slow needs three, so the combined task stays
    // open until then.
    auto failing = whenAll(std::vector<Task<int>>{slow, failAfterFrame("second"), failAfterFrame("third")});
    tick();
    EXPECT_FALSE(failing.isDone());
    ticks(2);
    ASSERT_TRUE(failing.isFaulted());
    EXPECT_THROW(
        {
            try {
                failing.result();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "second");
                // Thrown on so that EXPECT_THROW sees the type after the message has been
                // compared.
                throw;
            }
        },
        std::runtime_error);

    TaskSource<> a, b;
    auto voids = whenAll(std::vector<Task<>>{a.task(), b.task()});
    a.setResult();
    EXPECT_FALSE(voids.isDone());
    // One canceled task makes the whole canceled even though the other succeeded.
    b.setCanceled();
    EXPECT_TRUE(voids.isCanceled());
    // The failure "third", which whenAll did not pass on, must not turn up in the log as unhandled
    // either.
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

} // namespace
