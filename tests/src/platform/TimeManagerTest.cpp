/*
 * Drives a TimeManager by hand and checks its server clock, its delayed actions and its tickers.
 * Time reaches it by two ways: ModuleFixedUpdate moves the server clock, and tick runs an engine
 * frame in which waiting tasks go on; step does both. Callbacks made by rec write labels into a
 * shared trace, and the tests compare that trace with the expected order. The fixture also owns
 * the process time zone, because the day change depends on local dates, and it stops all tasks
 * before it goes away.
 */
#include "support/framework/FrameworkFixture.h"

#include "script/TimeManager.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Client::Library;
using Client::Library::Base::VESKBaseComponent;
using engine::LogLevel;

namespace {

using Trace = std::vector<std::string>;

// Milliseconds of a UTC date-time.
std::int64_t utcMs(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    // timegm reads the fields as UTC whatever TZ holds, so a start time means the same instant in
    // every case of the day change test. tm_year counts from 1900 and tm_mon from 0.
    return static_cast<std::int64_t>(timegm(&t)) * 1000;
}

class TimeManagerTest : public vesk::testing::FrameworkTest {
protected:
    TimeManagerTest() {
        const char* tz = std::getenv("TZ");
        m_oldTz = tz ? tz : "";
        m_hadTz = tz != nullptr;
        // With UTC as the local zone, local dates equal UTC dates until a test picks another zone.
        setTz("UTC0");
        TimeManager::ResetSingletonForTests();
    }
    ~TimeManagerTest() override {
        // The recorded callbacks hold a pointer to this fixture, and trace is destroyed before tm.
        // Stopping the tasks first makes sure none of them writes into a trace that is gone.
        tm.StopAll();
        TimeManager::ResetSingletonForTests();
        if (m_hadTz) setTz(m_oldTz.c_str());
        else {
            unsetenv("TZ");
            tzset();
        }
    }
    static void setTz(const char* tz) {
        setenv("TZ", tz, 1);
        // The C library reads TZ again here; without it a changed variable might not reach local
        // time conversions.
        tzset();
    }
    // One frame as the engine runs it: the fixed step first, then update.
    void step(double dt) {
        // The clock moves before the frame runs, so a ticker that compares with the server time
        // sees the time of its own frame.
        tm.ModuleFixedUpdate(static_cast<float>(dt), static_cast<float>(dt));
        tick(dt);
    }
    std::function<void()> rec(const std::string& label) {
        // The label is copied into the callback, the fixture is held by pointer.
        return [this, label] { trace.push_back(label); };
    }

    TimeManager tm;
    Trace trace;
    std::string m_oldTz;
    // Tells an unset TZ from one set to an empty string, which m_oldTz alone could not; the
    // destructor unsets the variable in the first case.
    bool m_hadTz = false;
};

TEST_F(TimeManagerTest, ModuleValues) {
    EXPECT_EQ(tm.Priority(), 0);
    EXPECT_EQ(tm.ShutDownPriority(), 0);
    EXPECT_EQ(tm.RestartPriority(), 0);
    EXPECT_TRUE(tm.EnableUpdate());
    EXPECT_FALSE(tm.EnableRestart());
}

TEST_F(TimeManagerTest, ServerClockKeepsEveryFractionOfAMillisecond) {
    tm.SetServerTime(1000);
    // As a float 0.02 lies slightly below its decimal value, so cutting each step to whole
    // milliseconds could lose one per step. The remainder is carried on instead.
    for (int i = 0; i < 50; ++i) tm.ModuleFixedUpdate(0.02f, 0.02f);
    EXPECT_EQ(tm.ServerTime(), 2000); // 50 steps of 20 ms, not of 19
    // 1.5 ms moves the clock by 1 and keeps 0.5; the next 1.5 makes 2 with it.
    tm.ModuleFixedUpdate(0.0015f, 0.0015f);
    EXPECT_EQ(tm.ServerTime(), 2001);
    tm.ModuleFixedUpdate(0.0015f, 0.0015f);
    EXPECT_EQ(tm.ServerTime(), 2003);
    // A slowed game still moves the clock by real time.
    tm.ModuleFixedUpdate(0.01f, 0.04f);
    EXPECT_EQ(tm.ServerTime(), 2043);
    // Setting the time starts the fractions afresh.
    tm.ModuleFixedUpdate(0.0005f, 0.0005f);
    // Had the 0.5 ms before this call survived, the 0.5 after it would complete a millisecond and
    // give 5001.
    tm.SetServerTime(5000);
    tm.ModuleFixedUpdate(0.0005f, 0.0005f);
    EXPECT_EQ(tm.ServerTime(), 5000);
}

TEST_F(TimeManagerTest, DayChangeComparesTheWholeLocalDate) {
    EXPECT_FALSE(tm.SetServerTime(utcMs(2024, 1, 5, 12, 0))); // the first call
    EXPECT_FALSE(tm.SetServerTime(utcMs(2024, 3, 9, 12, 0))); // no steps: the clock equals the last time
    struct Case {
        const char* tz;
        std::int64_t start;
        float advanceSeconds;
        bool changed;
    };
    // The 31 days lead from 5 January to 5 February, and the 366 days from 5 December 2023 to 5
    // December 2024 across a leap day, so comparing the day alone, or day and month, would miss
    // them. In a POSIX TZ string the offset counts westward, so CST-8 lies 8 hours ahead of UTC.
    const std::vector<Case> cases = {
        {"UTC0", utcMs(2024, 1, 5, 12, 0), 3600, false},
        {"UTC0", utcMs(2024, 1, 5, 23, 30), 3600, true},
        {"UTC0", utcMs(2024, 1, 5, 12, 0), 31 * 86400.0f, true},   // same day of another month
        {"UTC0", utcMs(2023, 12, 5, 12, 0), 366 * 86400.0f, true}, // same day and month, next year
        {"UTC0", utcMs(2023, 12, 31, 23, 30), 3600, true},
        // Local days, not UTC ones: 23:30 UTC is 07:30 the next morning at UTC+8.
        {"CST-8", utcMs(2024, 1, 5, 23, 30), 3600, false},
        {"CST-8", utcMs(2024, 1, 5, 15, 30), 3600, true},
    };
    for (const Case& c : cases) {
        setTz(c.tz);
        // The result is ignored, since it may still compare against the day of the case before.
        tm.SetServerTime(c.start);
        tm.ModuleFixedUpdate(c.advanceSeconds, c.advanceSeconds);
        // The argument is 123 ms past the start and so on the same day. A change can only come
        // from the day the clock has run to, compared with the day last set.
        EXPECT_EQ(tm.SetServerTime(c.start + 123), c.changed) << c.tz << " " << c.start;
    }
}

TEST_F(TimeManagerTest, DelayedActionsWaitScaledRealOrFrameTime) {
    tm.AddDelayedAction(0.0015f, rec("scaled")); // 1 ms after truncation
    // After this frame 0.5 ms have passed, after the next 1.1 ms, which covers the single
    // millisecond to wait.
    tick(0.0005);
    EXPECT_TRUE(trace.empty());
    tick(0.0006);
    EXPECT_EQ(trace, (Trace{"scaled"}));

    trace.clear();
    engine::Time::setTimeScale(0.0f);
    tm.AddDelayedAction(0.05f, rec("paused"));
    tm.FixedDelayAction(0.05f, rec("real"));
    // Ten frames make 0.1 s of real time but no scaled time, so the action on real time runs and
    // the other waits until the scale is back and five more frames have passed.
    ticks(10, 0.01);
    EXPECT_EQ(trace, (Trace{"real"}));
    engine::Time::setTimeScale(1.0f);
    ticks(5, 0.01);
    EXPECT_EQ(trace, (Trace{"real", "paused"}));

    trace.clear();
    tm.AddFrameDelayedAction(3, rec("frames"));
    ticks(2);
    EXPECT_TRUE(trace.empty());
    tick();
    EXPECT_EQ(trace, (Trace{"frames"}));
    EXPECT_EQ(tm.TaskCount(), 0u);
}

TEST_F(TimeManagerTest, DelaysOfManyDaysKeepTheirLength) {
    // Large frames so a long wait needs few of them.
    engine::Time::setMaximumDeltaTime(1e7f);
    // Without the higher limits a frame would be cut short, and at a step of 0.02 s a frame of
    // 2.9e6 s would take 145 million fixed steps; at 1e5 it takes 29.
    engine::Time::setFixedDeltaTime(1e5f);
    tm.AddDelayedAction(3e6f, rec("scaled")); // about 35 days
    tm.FixedDelayAction(3e6f, rec("real"));
    tm.AddDelayedAction(1e30f, rec("never")); // beyond any count of milliseconds
    // 3e6 s are 3e9 ms, more than a signed 32-bit number holds. A wrapped delay could fire at
    // once, which this short frame would show; the next stops at 2,900,001 s, just before the end.
    tick(1.0);
    EXPECT_TRUE(trace.empty());
    tick(2.9e6);
    EXPECT_TRUE(trace.empty());
    tick(0.2e6);
    // Both become due in the same frame, and the test does not depend on which runs first.
    std::sort(trace.begin(), trace.end());
    EXPECT_EQ(trace, (Trace{"real", "scaled"}));
    EXPECT_EQ(tm.TaskCount(), 1u);
}

TEST_F(TimeManagerTest, NamedDelayedActionIsUniqueWhilePending) {
    tm.AddDelayedAction(0.1f, rec("first"), "boot");
    EXPECT_TRUE(tm.HasTimer("boot"));
    // The pending action keeps its name and the newcomer is dropped with an error. Its delay of
    // 0.01 would have run well within the ten frames below.
    tm.AddDelayedAction(0.01f, rec("second"), "boot");
    EXPECT_EQ(m_log->count(LogLevel::Error, "An item with the same key has already been added. Key: boot"), 1);
    ticks(10, 0.01);
    EXPECT_EQ(trace, (Trace{"first"}));
    EXPECT_FALSE(tm.HasTimer("boot"));
    tm.AddDelayedAction(0.01f, rec("again"), "boot");
    tick(0.01);
    EXPECT_EQ(trace, (Trace{"first", "again"}));
}

TEST_F(TimeManagerTest, TimeTickerRunsUntilTheServerTimeIsReached) {
    tm.SetServerTime(0);
    // The end is a point on the server clock, not a length. With steps of 100 ms the loop runs at
    // 100, 200, 300 and 400, and at 500 the ticker finishes without a further loop.
    tm.AddTimeTicker("t", 500, rec("loop"), rec("done"));
    for (int i = 0; i < 4; ++i) step(0.1);
    EXPECT_EQ(trace, (Trace{"loop", "loop", "loop", "loop"}));
    step(0.1);
    EXPECT_EQ(trace, (Trace{"loop", "loop", "loop", "loop", "done"}));
    EXPECT_FALSE(tm.HasTimer("t"));

    // Already past the end: finished at once, nothing registered.
    trace.clear();
    tm.AddTimeTicker("late", tm.ServerTime(), rec("loop"), rec("done"));
    EXPECT_EQ(trace, (Trace{"done"}));
    EXPECT_FALSE(tm.HasTimer("late"));
    EXPECT_EQ(tm.TaskCount(), 0u);
}

TEST_F(TimeManagerTest, FrameAndFixedTickers) {
    tm.SetServerTime(0);
    int frames = 0;
    tm.AddFrameTicker("f", 100, [&] { ++frames; }); // interval 0: every frame
    engine::Time::setTimeScale(0.0f);
    int fixedLoops = 0;
    tm.AddFixedTimeTicker(
        "x", 100, [&] { ++fixedLoops; }, nullptr, 20);
    for (int i = 0; i < 4; ++i) step(0.02);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(fixedLoops, 4); // real time moves although the game is paused
    // The fifth step brings the clock to 100, the end of both tickers, so neither counts again and
    // both names become free.
    step(0.02);
    EXPECT_EQ(frames, 4);
    EXPECT_FALSE(tm.HasTimer("f"));
    EXPECT_FALSE(tm.HasTimer("x"));
}

TEST_F(TimeManagerTest, CountdownFallsByTheIntervalPerStep) {
    tm.AddCountdownTicker("c", 250, rec("loop"), rec("done"), 100);
    ticks(2, 0.1);
    EXPECT_EQ(trace, (Trace{"loop", "loop"})); // counter 150, 50
    tick(0.1);
    EXPECT_EQ(trace, (Trace{"loop", "loop", "done"})); // -50: no loop, finished
    trace.clear();
    tm.AddCountdownTicker("zero", 0, rec("loop"), rec("done"));
    EXPECT_EQ(trace, (Trace{"done"}));
}

TEST_F(TimeManagerTest, StopTimerEndsATickerSilently) {
    tm.AddCountdownTicker("c", 10000, rec("loop"), rec("done"), 100);
    ticks(2, 0.1);
    // The name is free at once and the finishing callback is not called; the task itself is gone
    // after the following frames.
    tm.StopTimer("c");
    EXPECT_FALSE(tm.HasTimer("c"));
    ticks(5, 0.1);
    EXPECT_EQ(trace, (Trace{"loop", "loop"}));
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
    EXPECT_EQ(tm.TaskCount(), 0u);

    // Stopping from its own callback ends the loop after that callback.
    trace.clear();
    int n = 0;
    tm.AddCountdownTicker(
        "self", 10000,
        [&] {
            trace.push_back("loop");
            if (++n == 2) tm.StopTimer("self");
        },
        rec("done"), 100);
    ticks(5, 0.1);
    EXPECT_EQ(trace, (Trace{"loop", "loop"}));
}

TEST_F(TimeManagerTest, ANameFreedByStopTimerStaysWithTheNewTask) {
    tm.AddCountdownTicker("n", 10000, rec("old"), nullptr, 100);
    tick(0.1);
    tm.StopTimer("n");
    tm.AddCountdownTicker("n", 10000, rec("new"), nullptr, 100);
    // Ending the old task must not remove the name, which now belongs to the new one. The new
    // ticker runs 3 times here and twice below, 5 in all.
    ticks(3, 0.1); // the old task ends during these frames
    EXPECT_TRUE(tm.HasTimer("n"));
    tm.AddCountdownTicker("n", 100, rec("ignored")); // the name is taken: nothing happens
    ticks(2, 0.1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "new"), 5);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "old"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "ignored"), 0);
}

TEST_F(TimeManagerTest, NamesAndErrors) {
    EXPECT_THROW(tm.AddTimeTicker(std::nullopt, 10, nullptr), std::invalid_argument);
    EXPECT_THROW(tm.StopTimer(std::nullopt), std::invalid_argument);
    tm.StopTimer("nobody"); // nothing

    // An empty name is never registered; only StopAll reaches the task.
    tm.AddCountdownTicker("", 10000, rec("loop"), rec("done"), 100);
    EXPECT_FALSE(tm.HasTimer(""));
    tick(0.1);
    tm.StopTimer("");
    tick(0.1);
    EXPECT_EQ(trace, (Trace{"loop", "loop"}));

    // A throwing callback ends its task with the message logged.
    tm.AddDelayedAction(
        0.01f, [] { throw std::runtime_error("action broke"); }, "bad");
    // The exception stays inside the task: this frame returns normally and the name is free again.
    tick(0.01);
    EXPECT_EQ(m_log->messages(LogLevel::Error), (std::vector<std::string>{"action broke"}));
    EXPECT_FALSE(tm.HasTimer("bad"));

    tm.StopAll();
    trace.clear();
    ticks(3, 0.1);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(tm.TaskCount(), 0u);
    EXPECT_EQ(m_log->count(LogLevel::Error), 1);
}

TEST_F(TimeManagerTest, RestartStopsEveryTimerAndKeepsTheClock) {
    tm.SetServerTime(100);
    tm.AddDelayedAction(0.5f, rec("a"), "a");
    tm.AddDelayedAction(0.5f, rec("b"));
    tm.AddFrameDelayedAction(5, rec("c"));
    EXPECT_EQ(tm.TaskCount(), 3u);
    for (int i = 0; i < 3; ++i) step(0.02); // the clock runs on from the given time: 160
    EXPECT_TRUE(trace.empty());
    tm.OnRestart();
    EXPECT_EQ(tm.TaskCount(), 0u);
    EXPECT_FALSE(tm.HasTimer("a"));
    // 40 steps are 0.8 s, longer than any of the three waits, so a surviving task would show in
    // the trace. The clock goes from 160 to 960.
    for (int i = 0; i < 40; ++i) step(0.02);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(tm.ServerTime(), 960) << "the clock keeps its time and keeps running";
    EXPECT_FALSE(tm.SetServerTime(960)); // the day-change state survives too
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

TEST_F(TimeManagerTest, FinishedTasksDoNotPileUp) {
    for (int i = 0; i < 200; ++i) {
        // A null action is accepted. The numbered names below differ, so none of the 400 tasks is
        // refused, and one frame of 0.01 s ends both kinds.
        tm.AddDelayedAction(0.01f, nullptr);
        tm.AddFrameDelayedAction(1, nullptr, "n" + std::to_string(i));
    }
    EXPECT_EQ(tm.TaskCount(), 400u);
    tick(0.01);
    EXPECT_EQ(tm.TaskCount(), 0u);
}

TEST_F(TimeManagerTest, RootComponentDrivesTheServerClock) {
    // The root component drives the shared instance, not the fixture's own tm, so this test works
    // on the former.
    auto inst = TimeManager::Instance();
    engine::SceneObject::create("root")->addComponent<VESKBaseComponent>();
    tick(0.02); // registration applied
    inst->SetServerTime(0);
    ticks(50, 0.02);
    EXPECT_EQ(inst->ServerTime(), 1000);
    inst->StopAll();
}

} // namespace
