/*
 * Drives routines frame by frame with tick() and checks when each kind of wait, a stop, a lost
 * owner, an exception or a cancellation lets a body go on or ends it. The bodies report through
 * pointers to the test's own locals, so no frame may run once those locals are gone. The routine
 * lambdas capture nothing and take what they need as parameters: a coroutine frame keeps copies of
 * its parameters, while captures live in the closure, which is often a temporary that dies right
 * after startRoutine returns.
 */
#include "AsyncTestUtil.h"

using namespace engine;
using namespace engine::async;
using asynctest::Host;
using asynctest::makeHost;
using asynctest::Sentinel;

namespace {

class RoutineTest : public vesk::testing::EngineTest {};

// Records n numbered steps with a frame's wait after each, then an end mark, so it makes n + 1
// entries: with "a" and 2 they are a0 inside startRoutine, a1 in the next frame and a-end in the
// one after. The name is taken by value because it must outlive the caller's temporary while the
// routine waits.
Routine steps(std::vector<std::string>* trace, std::string name, int n) {
    for (int i = 0; i < n; ++i) {
        trace->push_back(name + std::to_string(i));
        co_await NextFrame{};
    }
    trace->push_back(name + "-end");
}

TEST_F(RoutineTest, FirstStepRunsInsideStartAndLaterStepsAfterUpdate) {
    std::vector<std::string> trace;
    Host* host = makeHost();
    host->trace = &trace;
    tick(); // host starts
    trace.clear();

    RoutineHandle h = startRoutine(host, steps(&trace, "a", 2));
    EXPECT_EQ(trace, (std::vector<std::string>{"a0"}));
    EXPECT_TRUE(h.isRunning());

    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "update", "a1"}));
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "update", "a1", "update", "a-end"}));
    EXPECT_FALSE(h.isRunning());
    // A routine that runs to its end leaves the owner's count by itself, without a stop.
    EXPECT_EQ(Scheduler::instance().routineCount(host), 0);
}

TEST_F(RoutineTest, RoutinesResumeInTheOrderTheyBeganWaiting) {
    std::vector<std::string> trace;
    Host* a = makeHost("a");
    Host* b = makeHost("b");
    // The start order b, a, c differs from the order in which the hosts were created, and c shares
    // its host with b. The expected trace therefore holds only if the queue ignores both owner and
    // creation order.
    startRoutine(b, steps(&trace, "b", 2));
    startRoutine(a, steps(&trace, "a", 2));
    startRoutine(b, steps(&trace, "c", 2));
    tick();
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"b0", "a0", "c0", "b1", "a1", "c1", "b-end", "a-end", "c-end"}));
}

TEST_F(RoutineTest, RoutineStartedDuringUpdateWaitsForTheNextFrame) {
    struct Starter : Component {
        std::vector<std::string>* trace = nullptr;
        bool done = false;
        void update() override {
            // Update runs in every frame; without this guard each one would start another routine
            // and the second frame would add a further r0.
            if (done) return;
            done = true;
            startRoutine(this, steps(trace, "r", 1));
        }
    };
    std::vector<std::string> trace;
    auto* s = SceneObject::create("s")->addComponent<Starter>();
    s->trace = &trace;
    tick();
    // The first step has run inside Update, but the frame's routine pass, which comes after
    // Update, must not resume the new wait. Otherwise r-end would be here already.
    EXPECT_EQ(trace, (std::vector<std::string>{"r0"}));
    EXPECT_EQ(Time::frameCount(), 1);
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"r0", "r-end"}));
}

TEST_F(RoutineTest, RoutineStartedDuringUpdateOfALaterFrameWaitsForTheNextFrame) {
    // Other routines have been waiting and resuming for frames, so the wait
    // queues have room; a NextFrame wait begun in Update, before the frame's
    // pass, still resumes only in the next frame.
    struct Starter : Component {
        std::vector<std::string>* trace = nullptr;
        long startFrame = 0;
        void update() override {
            // Starts exactly one routine, in frame 3, and puts the frame number into its name,
            // which gives the entries r3.0 and r3.-end.
            if (Time::frameCount() != startFrame) return;
            startRoutine(this, steps(trace, "r" + std::to_string(Time::frameCount()) + ".", 1));
        }
    };
    std::vector<std::string> trace, background;
    Host* host = makeHost();
    // Eight waits each keep these four routines in the queue through all four frames of the test,
    // so the new wait joins a queue that is in use.
    for (int i = 0; i < 4; ++i) startRoutine(host, steps(&background, "b", 8));
    auto* s = SceneObject::create("s")->addComponent<Starter>();
    s->trace = &trace;
    s->startFrame = 3;
    ticks(3);
    ASSERT_EQ(Time::frameCount(), 3);
    EXPECT_EQ(trace, (std::vector<std::string>{"r3.0"}));
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"r3.0", "r3.-end"}));
}

TEST_F(RoutineTest, AFullWaitQueueResumesEveryRoutine) {
    // 64 waits fill the first block of the queue exactly: the pass reads
    // ahead past its last entry, and every routine still resumes once a frame.
    std::vector<std::string> trace;
    Host* host = makeHost();
    // Each routine makes three entries in all, one inside startRoutine and one in each of two
    // frames, hence 64, 128 and 192. A routine skipped or resumed twice would change a total.
    for (int i = 0; i < 64; ++i) startRoutine(host, steps(&trace, "", 2));
    EXPECT_EQ(trace.size(), 64u);
    tick();
    EXPECT_EQ(trace.size(), 128u);
    tick();
    EXPECT_EQ(trace.size(), 192u);
    EXPECT_EQ(Scheduler::instance().routineCount(host), 0);
}

// Stage 1 means the body has reached the wait and 2 that the wait is over; waitReal reports in the
// same way.
Routine waitScaled(double seconds, int* stage) {
    *stage = 1;
    co_await WaitForSeconds{seconds};
    *stage = 2;
}
Routine waitReal(double seconds, int* stage) {
    *stage = 1;
    co_await WaitForSecondsRealtime{seconds};
    *stage = 2;
}

TEST_F(RoutineTest, TimedWaitsFollowScaledAndRealTime) {
    Host* host = makeHost();
    int scaled = 0, real = 0;
    Time::setTimeScale(0.5f);
    startRoutine(host, waitScaled(0.5, &scaled));
    startRoutine(host, waitReal(0.5, &real));
    // Frames of 0.125 s at half speed add 0.0625 s of scaled time. These values are exact in
    // binary, so the eighth frame reaches 0.5 s without rounding, and the wait must end on that
    // frame and not one later.
    ticks(4, 0.125); // 0.25 s scaled, 0.5 s real
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(real, 2);
    ticks(3, 0.125); // 0.4375 s scaled
    EXPECT_EQ(scaled, 1);
    tick(0.125); // 0.5 s scaled
    EXPECT_EQ(scaled, 2);

    // A paused game still moves real time.
    Time::setTimeScale(0.0f);
    // The new routines set both stages back to 1 as they start, so the 2s left from above cannot
    // satisfy the checks below.
    startRoutine(host, waitScaled(0.1, &scaled));
    startRoutine(host, waitReal(0.1, &real));
    ticks(10, 0.1);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(real, 2);
}

// A wait of zero seconds still suspends, unlike WaitForFrames with a count of zero, which the next
// test shows going straight on.
TEST_F(RoutineTest, ZeroSecondsAndOneFrameBothWaitForTheNextFrame) {
    Host* host = makeHost();
    int a = 0, b = 0;
    startRoutine(host, waitScaled(0, &a));
    startRoutine(host, [](int* s) -> Routine {
        *s = 1;
        co_await WaitForFrames{1};
        *s = 2;
    }(&b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    tick();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
}

TEST_F(RoutineTest, WaitForFramesCountsFrames) {
    Host* host = makeHost();
    struct Case {
        long frames;
        int framesUntilDone;
    };
    // Counts of 0 and -2 do not suspend at all: the stage is set before startRoutine returns and
    // the loop below makes no tick. A count of 3 takes three ticks.
    for (Case c : {Case{0, 0}, Case{-2, 0}, Case{1, 1}, Case{3, 3}}) {
        int stage = 0;
        startRoutine(host, [](long n, int* s) -> Routine {
            co_await WaitForFrames{n};
            *s = 1;
        }(c.frames, &stage));
        int frames = 0;
        // The limit turns a wait that never ends into a failed comparison instead of a test that
        // hangs.
        while (stage == 0 && frames < 10) {
            tick();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesUntilDone) << c.frames;
    }
}

TEST_F(RoutineTest, WaitUntilIsCheckedAtOnceThenOncePerFrame) {
    Host* host = makeHost();
    int calls = 0;
    bool open = false;
    bool passed = false;
    startRoutine(host, [](int* calls, bool* open, bool* passed) -> Routine {
        // The predicate copies the pointers, not what they point to, so it sees the test set open
        // later. It is called once inside startRoutine and once in each of three frames, which
        // makes 4; the fifth call returns true and the body goes on in that same frame.
        co_await WaitUntil{[=] {
            ++*calls;
            return *open;
        }};
        *passed = true;
    }(&calls, &open, &passed));
    EXPECT_EQ(calls, 1);
    ticks(3);
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(passed);
    open = true;
    tick();
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(passed);
    // A further frame shows that a wait which has ended no longer calls its predicate.
    tick();
    EXPECT_EQ(calls, 5);

    // Already true: no wait at all.
    bool now = false;
    startRoutine(host, [](bool* now) -> Routine {
        co_await WaitUntil{[] { return true; }};
        *now = true;
    }(&now));
    EXPECT_TRUE(now);
}

TEST_F(RoutineTest, ThrowingPredicateEndsTheRoutineWithALog) {
    Host* host = makeHost();
    bool after = false;
    int calls = 0;
    RoutineHandle h = startRoutine(host, [](int* calls, bool* after) -> Routine {
        co_await WaitUntil{[calls]() -> bool {
            // The first call, inside startRoutine, returns false, so the exception comes from the
            // check made during the tick. The line after the wait is never reached.
            if (++*calls == 2) throw std::runtime_error("predicate broke");
            return false;
        }};
        *after = true;
    }(&calls, &after));
    tick();
    EXPECT_FALSE(h.isRunning());
    EXPECT_FALSE(after);
    EXPECT_EQ(m_log->count(LogLevel::Exception, "predicate broke"), 1);
}

TEST_F(RoutineTest, StopOneOrAllRoutinesOfAComponent) {
    std::vector<std::string> trace;
    Host* a = makeHost("a");
    Host* b = makeHost("b");
    bool aLocalGone = false;
    // The loop has no end, so the Sentinel's flag can be set only by the destruction of the
    // coroutine frame with its locals.
    RoutineHandle r1 = startRoutine(a, [](std::vector<std::string>* t, bool* gone) -> Routine {
        Sentinel s(gone);
        for (;;) {
            t->push_back("r1");
            co_await NextFrame{};
        }
    }(&trace, &aLocalGone));
    RoutineHandle r2 = startRoutine(a, steps(&trace, "r2-", 100));
    RoutineHandle r3 = startRoutine(b, steps(&trace, "r3-", 100));
    EXPECT_EQ(Scheduler::instance().routineCount(a), 2);

    stopRoutine(r1);
    EXPECT_TRUE(aLocalGone); // the frame is destroyed at once
    EXPECT_FALSE(r1.isRunning());
    stopRoutine(r1); // harmless
    trace.clear();
    tick();
    // Both remaining routines are at their second step; r1 had its wait queued and must leave no
    // entry.
    EXPECT_EQ(trace, (std::vector<std::string>{"r2-1", "r3-1"}));

    // Stops by owner: r2 belongs to a and ends, while r3 belongs to b and goes on to its next
    // step.
    stopAllRoutines(a);
    EXPECT_FALSE(r2.isRunning());
    EXPECT_TRUE(r3.isRunning());
    EXPECT_EQ(Scheduler::instance().routineCount(a), 0);
    trace.clear();
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"r3-2"}));
}

TEST_F(RoutineTest, ARoutineCanStopItselfAndItsSiblings) {
    Host* host = makeHost();
    std::vector<std::string> trace;
    // Started first, so its s1 is recorded before the other routine's step stops both of them.
    RoutineHandle sibling = startRoutine(host, steps(&trace, "s", 100));
    bool selfGone = false;
    RoutineHandle self = startRoutine(host, [](Host* host, std::vector<std::string>* t, bool* gone) -> Routine {
        Sentinel s(gone);
        co_await NextFrame{};
        // The routine is in the middle of its own step here, so its frame cannot be destroyed yet.
        // The step runs on to the next co_await, and the routine ends there: the Sentinel has
        // fired by the time tick() returns, and "never" is not recorded.
        stopAllRoutines(host);
        t->push_back("still in the step");
        co_await NextFrame{};
        t->push_back("never");
    }(host, &trace, &selfGone));
    trace.clear();
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"s1", "still in the step"}));
    EXPECT_FALSE(sibling.isRunning());
    EXPECT_FALSE(self.isRunning());
    EXPECT_TRUE(selfGone);
    tick();
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(RoutineTest, ManyRoutinesStartedAndStoppedInsideAStepKeepTheirOrder) {
    // The scheduler starts with empty wait queues: 150 new waits inside one
    // step make the queue grow while routines stand in it, and stopping some
    // afterwards must drop exactly those.
    std::vector<std::string> trace;
    Host* host = makeHost();
    std::vector<RoutineHandle> started;
    startRoutine(host, [](Host* host, std::vector<std::string>* t, std::vector<RoutineHandle>* out) -> Routine {
        co_await NextFrame{};
        // Each start runs a first step at once, so all 150 entries from r0.0 to r149.0 are made
        // inside this one step, including those of the routines stopped on the next line.
        for (int i = 0; i < 150; ++i) out->push_back(startRoutine(host, steps(t, "r" + std::to_string(i) + ".", 2)));
        // Stops 0, 3, 6 and so on up to 147, which is 50 routines. The next frame must then show
        // the other 100, still in the order they were started.
        for (int i = 0; i < 150; i += 3) stopRoutine((*out)[static_cast<std::size_t>(i)]);
    }(host, &trace, &started));
    tick();
    std::vector<std::string> want;
    for (int i = 0; i < 150; ++i) want.push_back("r" + std::to_string(i) + ".0");
    EXPECT_EQ(trace, want);
    trace.clear();
    tick();
    want.clear();
    for (int i = 0; i < 150; ++i)
        if (i % 3 != 0) want.push_back("r" + std::to_string(i) + ".1");
    EXPECT_EQ(trace, want);
    // The survivors have made two steps and stand in their second wait, so they still count as
    // running; only the stopped ones do not.
    for (int i = 0; i < 150; ++i) EXPECT_EQ(started[static_cast<std::size_t>(i)].isRunning(), i % 3 != 0) << i;
}

TEST_F(RoutineTest, ARoutineWokenByATaskThenWaitingFramesRunsOncePerFrame) {
    std::vector<std::string> trace;
    Host* host = makeHost();
    TaskSource<int> source;
    startRoutine(host, [](Task<int> task, std::vector<std::string>* t) -> Routine {
        // The handle is a parameter taken by value, so the coroutine frame holds on to the task
        // while it waits. With v at 10 the entries are step10, step11 and step12.
        int v = co_await task;
        for (int i = 0; i < 3; ++i) {
            t->push_back("step" + std::to_string(v + i));
            co_await NextFrame{};
        }
    }(source.task(), &trace));
    tick();
    EXPECT_TRUE(trace.empty());
    source.setResult(10); // resumes it at once, outside the frame's pass
    EXPECT_EQ(trace, (std::vector<std::string>{"step10"}));
    // The wait that began outside the pass must be queued just once: two frames bring step11 and
    // step12, and the third only lets the routine finish.
    tick();
    tick();
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"step10", "step11", "step12"}));
}

TEST_F(RoutineTest, OwnerDestroyedOrDeactivatedEndsItsRoutines) {
    // One way to end, or not end, the owner's activity, with the expected outcome. Each is tried
    // on a fresh grandparent, parent and child, the routine belonging to the child.
    struct Case {
        const char* what;
        std::function<void(Host*)> act;
        bool ends;
    };
    std::vector<Case> cases = {
        {"destroy component", [](Host* h) { engine::destroy(h); }, true},
        {"destroy object", [](Host* h) { engine::destroy(h->sceneObject()); }, true},
        {"deactivate object", [](Host* h) { h->sceneObject()->setActive(false); }, true},
        {"deactivate parent", [](Host* h) { h->transform()->parent()->sceneObject()->setActive(false); }, true},
        {"deactivate grandparent", [](Host* h) { h->transform()->parent()->parent()->sceneObject()->setActive(false); },
         true},
        {"move under an inactive object",
         [](Host* h) {
             // The host itself is never switched off here; it becomes inactive only through its
             // new parent.
             SceneObject* asleep = SceneObject::create("asleep");
             asleep->setActive(false);
             h->transform()->setParent(asleep->transform());
         },
         true},
        {"disable component only", [](Host* h) { h->setEnabled(false); }, false},
    };
    for (auto& c : cases) {
        SceneObject* grandparent = SceneObject::create("grandparent");
        SceneObject* parent = SceneObject::create("parent");
        parent->transform()->setParent(grandparent->transform());
        Host* host = makeHost("child");
        host->transform()->setParent(parent->transform());
        int count = 0;
        bool gone = false;
        RoutineHandle h = startRoutine(host, [](int* n, bool* gone) -> Routine {
            Sentinel s(gone);
            for (;;) {
                ++*n;
                // The count is 1 after startRoutine and 2 after the first tick, so the wait is
                // known to be resuming before the owner is touched.
                co_await WaitForSeconds{0.01};
            }
        }(&count, &gone));
        tick();
        EXPECT_EQ(count, 2) << c.what;
        c.act(host);
        tick(); // deferred destroys land at the end of this frame
        tick();
        EXPECT_EQ(h.isRunning(), !c.ends) << c.what;
        EXPECT_EQ(gone, c.ends) << c.what;
        if (c.ends) {
            // A deferred destroy leaves the owner alive during the next frame, so one more step is
            // allowed, but not a second.
            EXPECT_LE(count, 3) << c.what;
        } else {
            // One step at the start and one in each of three frames: disabling the component must
            // not cost the routine a step.
            EXPECT_EQ(count, 4) << c.what;
            stopRoutine(h);
        }
        engine::destroyImmediate(grandparent);
    }
}

TEST_F(RoutineTest, StartOnAnInactiveOrMissingOwnerIsRefused) {
    Host* host = makeHost("sleepy");
    host->sceneObject()->setActive(false);
    bool ran = false;
    RoutineHandle h = startRoutine(host, [](bool* ran) -> Routine {
        *ran = true;
        // With no wait in the body, this is what makes the lambda a coroutine.
        co_return;
    }(&ran));
    // The refusal comes before the first step, not after it.
    EXPECT_FALSE(ran);
    EXPECT_FALSE(h.isRunning());
    EXPECT_TRUE(m_log->contains("Routine couldn't be started because the scene object 'sleepy' is inactive."));

    // The null trace is harmless only because a refused routine never enters its body; steps would
    // write through the pointer in its first step.
    RoutineHandle none = startRoutine(nullptr, steps(nullptr, "x", 1));
    EXPECT_FALSE(none.isRunning());
    EXPECT_EQ(m_log->count(LogLevel::Error, "Routine couldn't be started"), 2);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
    Host* host = makeHost("thrower");
    std::vector<std::string> trace;
    RoutineHandle other = startRoutine(host, steps(&trace, "o", 3));
    RoutineHandle bad = startRoutine(host, []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom in routine");
    }());
    RoutineHandle badAtOnce = startRoutine(host, []() -> Routine {
        throw std::logic_error("boom at start");
        // Never reached, but its presence is what makes this lambda a coroutine.
        co_return;
    }());
    EXPECT_FALSE(badAtOnce.isRunning());
    tick();
    EXPECT_FALSE(bad.isRunning());
    EXPECT_TRUE(other.isRunning());
    // The fourth frame in all; the other routine needed three to finish, so its end mark shows
    // that neither exception disturbed it.
    ticks(3);
    EXPECT_EQ(trace.back(), "o-end");
    auto entries = m_log->entries();
    int found = 0;
    for (auto& e : entries)
        if (e.level == LogLevel::Exception && e.message == "boom in routine") {
            ++found;
            EXPECT_EQ(e.exceptionType, "std::runtime_error");
            // The owner's name has to appear in the logged trace, so that a log entry can be tied
            // to its object.
            EXPECT_NE(e.stackTrace.find("thrower"), std::string::npos);
        }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(m_log->count(LogLevel::Exception, "boom at start"), 1);
}

TEST_F(RoutineTest, CanceledWaitThrowsTheCanceledError) {
    Host* host = makeHost();
    CancellationSource cts;
    std::string caught;
    int stage = 0;
    startRoutine(host, [](CancellationToken tok, std::string* caught, int* stage) -> Routine {
        try {
            *stage = 1;
            co_await WaitForSeconds{100, tok};
            *stage = 2;
        } catch (const OperationCanceledError& e) {
            *caught = e.what();
        }
        // This wait stands outside the try block, so its exception leaves the body and is the one
        // logged. The first was caught, which is why the count below is 1 and the stage stays at
        // 1.
        co_await NextFrame{tok}; // canceled already: throws at once, ends the routine
        *stage = 3;
    }(cts.token(), &caught, &stage));
    tick();
    cts.cancel();
    EXPECT_TRUE(caught.empty()); // the wait ends in the frame loop, not inside cancel()
    tick();
    EXPECT_NE(caught.find("was canceled."), std::string::npos);
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(m_log->count(LogLevel::Exception, "The operation was canceled."), 1);

    // Every wait kind honours its token.
    CancellationSource all;
    int ended = 0;
    auto body = [](int kind, CancellationToken t, int* ended) -> Routine {
        try {
            // NextFrame is awaited twice because the tick before the cancellation uses up the
            // first wait; the second is the one still pending when the token is canceled.
            switch (kind) {
            case 0:
                co_await NextFrame{t};
                co_await NextFrame{t};
                break;
            case 1: co_await WaitForFrames{50, t}; break;
            case 2: co_await WaitForSeconds{50, t}; break;
            case 3: co_await WaitForSecondsRealtime{50, t}; break;
            case 4: co_await WaitUntil{[] { return false; }, t}; break;
            }
        } catch (const OperationCanceledError&) {
            ++*ended;
        }
    };
    for (int k = 0; k < 5; ++k) startRoutine(host, body(k, all.token(), &ended));
    tick();
    all.cancel();
    tick();
    EXPECT_EQ(ended, 5);
}

TEST_F(RoutineTest, SchedulerFollowsANewRuntime) {
    Host* host = makeHost();
    int stage = 0;
    startRoutine(host, waitScaled(0.05, &stage));
    // Resetting first destroys the old runtime before the new one is built. Assignment alone would
    // construct the new one while the old still existed.
    m_runtime.reset();
    m_runtime = std::make_unique<Runtime>(m_clock);
    startRoutine(host, waitReal(0, &stage)); // attaches to the new runtime
    ticks(5);
    EXPECT_EQ(stage, 2);
}

} // namespace
