/*
 * Steps engine frames by hand and checks what the time helpers answer after each one: the query
 * gates, the game's time scale, the frame windows and the two frame rate meters. The tests share
 * one fixture, and through it the static scale and factor of InternalTime. A typical test sets a
 * scale, calls tick with the length of a frame and then reads or queries, in that order, because a
 * new scale shows in the frame times at the next tick. Gates and windows keep a position between
 * calls, so the order of queries is part of what is checked.
 */
#include "support/framework/FrameworkFixture.h"

#include "platform/FrameTest.h"
#include "platform/InternalTime.h"
#include "platform/PausableFPSDetector.h"
#include "platform/ShowFPS_OnGUI.h"

#include "engine/core/SceneObject.h"

#include <cfloat>
#include <set>
#include <vector>

using namespace Client::Library;
using engine::LogLevel;

namespace {

class TimeGatesTest : public vesk::testing::FrameworkTest {
protected:
    // The scale and factor are static, so they are reset on both sides of a test. The frame rate
    // test, for one, ends with the scale at 0.95, which would otherwise slow whatever test runs
    // next.
    TimeGatesTest() { InternalTime::ResetForTests(); }
    ~TimeGatesTest() override { InternalTime::ResetForTests(); }
};

// Asking moves the gate on, so element i is the answer to the i-th call from here, and a second
// call of this helper goes on where the first stopped.
std::vector<bool> queries(EveryNTime& gate, int n) {
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) out.push_back(gate.IsReady());
    return out;
}

TEST_F(TimeGatesTest, EveryNTimeOpensOncePerPeriodAtItsTrigger) {
    struct Case {
        int period, triger;
        std::vector<bool> expected;
    };
    const bool T = true, F = false;
    // A gate opens when the number of the query, counted from 0, modulo the period equals the
    // trigger: {4, 3} opens at queries 3 and 7. Periods of 0 and -5 act like a period of 1 and
    // open each time.
    for (const Case& c : {Case{3, 1, {F, T, F, F, T, F}}, Case{3, 0, {T, F, F, T, F, F}}, Case{1, 0, {T, T, T}},
                          Case{0, 0, {T, T, T}}, Case{-5, 0, {T, T}}, Case{4, 3, {F, F, F, T, F, F, F, T}}}) {
        EveryNTime gate(c.period, c.triger);
        EXPECT_EQ(queries(gate, static_cast<int>(c.expected.size())), c.expected) << c.period << "," << c.triger;
    }
    EveryNTime one(0);
    EXPECT_EQ(one.maxN, 1);
    EXPECT_EQ(queries(one, 3), (std::vector<bool>{T, T, T}));

    // Out-of-range triggers are replaced by a random one in 0..3.
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        for (int triger : {4, -1}) {
            EveryNTime gate(4, triger);
            ASSERT_GE(gate.trigerN, 0);
            ASSERT_LT(gate.trigerN, 4);
            // Eight queries cover two whole periods of 4, so whatever trigger was drawn there are
            // two openings, 4 apart.
            auto q = queries(gate, 8);
            EXPECT_EQ(std::count(q.begin(), q.end(), true), 2);
            EXPECT_TRUE(q[gate.trigerN] && q[gate.trigerN + 4]);
            seen.insert(gate.trigerN);
        }
        seen.insert(EveryNTime(4).trigerN);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(TimeGatesTest, EveryDeltaTimeFollowsRealTime) {
    EveryDeltaTime gate(0.5f);
    tick(0.1);
    EXPECT_TRUE(gate.IsReady());      // the first query passes
    engine::Time::setTimeScale(0.0f); // real time is what counts
    // The gate passed at 0.1 s of real time. This brings the clock to 0.5, 0.4 s later and too
    // early; the next tick reaches 0.6, and an interval of exactly 0.5 is enough.
    tick(0.4);
    EXPECT_FALSE(gate.IsReady());
    tick(0.1);
    EXPECT_TRUE(gate.IsReady()); // 0.5 s after the first
    tick(0.25);
    EXPECT_FALSE(gate.IsReady());
}

TEST_F(TimeGatesTest, InternalTimeScalesTheEngineAndAppliesTheFactorTwice) {
    InternalTime::setTimeScale(0.5f);
    InternalTime::setTimeScalefactor(2.0f);
    // The engine gets the product of both values: 0.5 * 2 = 1.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    tick(0.1);
    EXPECT_NEAR(InternalTime::deltaTime(), 0.2f, 1e-6); // twice the engine's frame time
    EXPECT_NEAR(InternalTime::unscaledDeltaTime(), 0.2f, 1e-6);

    // The engine's time already holds the factor; deltaTime applies it again.
    InternalTime::setTimeScale(1.0f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 2.0f);
    tick(0.1);
    EXPECT_NEAR(engine::Time::deltaTime(), 0.2f, 1e-6);
    EXPECT_NEAR(InternalTime::deltaTime(), 0.4f, 1e-6);
    EXPECT_NEAR(InternalTime::DeltaTime(false), 0.4f, 1e-6);
    // The true form starts from the real 0.1 s and applies the factor once, hence 0.2 and not 0.4.
    EXPECT_NEAR(InternalTime::DeltaTime(true), 0.2f, 1e-6);

    InternalTime::setTimeScale(0.0f);
    // With the factor back at 1 the unscaled time is the plain 0.1 s; a scale of 0 stops deltaTime
    // alone.
    InternalTime::setTimeScalefactor(1.0f);
    tick(0.1);
    EXPECT_FLOAT_EQ(InternalTime::deltaTime(), 0.0f);
    EXPECT_NEAR(InternalTime::unscaledDeltaTime(), 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(InternalTime::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(InternalTime::timeScalefactor(), 1.0f);

    TimeLerp01Info info(1.5f, true, [](float) {});
    EXPECT_FLOAT_EQ(info.duringTime, 1.5f);
    EXPECT_TRUE(info.useRealTime);
    EXPECT_TRUE(static_cast<bool>(info.handler));
}

TEST_F(TimeGatesTest, FrameWindowsAnswerByMovingForward) {
    using T = FrameTest::Type;
    FrameTest one(10, 20, 30);
    ASSERT_EQ(one.pointCnt, 4);
    // Frames 10 and 20 at 30 per second become 0.333 s and 0.667 s. The two extreme bounds close
    // the list, so four points make three segments and any time falls into one.
    EXPECT_EQ(one.points, (std::vector<float>{-FLT_MAX, 10.0f / 30, 20.0f / 30, FLT_MAX}));
    struct Step {
        float t;
        bool useAniStateTime;
        T expected;
    };
    // The steps go to one object in turn, since each answer depends on the segment the earlier
    // ones reached.
    auto run = [](FrameTest& ft, const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(ft.Test(steps[i].t, steps[i].useAniStateTime), steps[i].expected) << "step " << i;
    };
    run(one, {{0.1f, true, T::Disable},
              {0.4f, true, T::FirstEnable},
              {0.5f, true, T::Enable},
              {0.7f, true, T::FirstDisable},
              {0.8f, true, T::Ended},
              {0.1f, true, T::Ended}});
    one.Clear();
    // After Clear the window opens anew. With the flag false, 0.8 does not leave it although it
    // lies past 0.667.
    run(one, {{0.5f, true, T::FirstEnable}, {0.8f, false, T::Enable}, {0.2f, true, T::Ended}});

    // A time on a bound belongs to the lower segment; earlier times are not found.
    FrameTest two({10, 40}, {20, 50}, 10);
    ASSERT_EQ(two.pointCnt, 6);
    // At 10 frames per second the windows are 1 to 2 s and 4 to 5 s. Going back to 1.5 answers
    // Ended but leaves the position alone, so 4.6 gives Enable and not a second FirstEnable.
    run(two, {{1.0f, true, T::Disable},
              {1.5f, true, T::FirstEnable},
              {2.0f, true, T::Enable},
              {3.0f, true, T::FirstDisable},
              {4.0f, true, T::Disable},
              {4.5f, true, T::FirstEnable},
              {1.5f, true, T::Ended},
              {4.6f, true, T::Enable},
              {9.0f, true, T::FirstDisable},
              {9.5f, true, T::Ended}});
}

TEST_F(TimeGatesTest, BrokenFrameWindowsHaveNoBounds) {
    struct Case {
        // A function rather than a finished object, so construction happens after the log is
        // cleared and its error belongs to its own case.
        std::function<FrameTest()> make;
        const char* message;
    };
    std::vector<Case> cases = {
        {[] { return FrameTest(20, 20, 30); }, "StartFrame >= EndFrame"},
        {[] { return FrameTest(std::vector<int>{}, std::vector<int>{}, 30); }, "StartFrame Cnt == 0"},
        {[] {
             return FrameTest(std::vector<int>{1, 2}, std::vector<int>{3}, 30);
         },
         "StartFrame Cnt != EndFrame Cnt"},
    };
    for (auto& c : cases) {
        m_log->clear();
        FrameTest ft = c.make();
        EXPECT_EQ(m_log->messages(LogLevel::Error), (std::vector<std::string>{c.message}));
        EXPECT_EQ(ft.pointCnt, 0);
        EXPECT_EQ(ft.Test(0.0f), FrameTest::Type::Ended);
        EXPECT_EQ(ft.Test(100.0f), FrameTest::Type::Ended);
    }
}

TEST_F(TimeGatesTest, FrameRateMeterSkipsSlowMotion) {
    PausableFPSDetector fps;
    EXPECT_FLOAT_EQ(fps.FPS(), -1.0f);
    for (int i = 0; i < 5; ++i) {
        tick(0.02);
        fps.Update();
    }
    EXPECT_EQ(fps.frame, 5);
    EXPECT_NEAR(fps.AccSec(), 0.1f, 1e-5);
    // 5 frames in 0.1 s make 50 per second; -1 stands for nothing measured.
    EXPECT_NEAR(fps.FPS(), 50.0f, 1e-2);
    InternalTime::setTimeScale(0.95f);
    tick(0.02);
    fps.Update();
    EXPECT_EQ(fps.frame, 5);
    fps.Clear();
    EXPECT_FLOAT_EQ(fps.FPS(), -1.0f);

    auto* gui = engine::SceneObject::create("fps")->addComponent<ShowFPS_OnGUI>();
    EXPECT_FLOAT_EQ(gui->m_fpsMeasuringDelta, 2.0f);
    // 7 s lies beyond the 2 s measuring span, so a single frame closes the span and starts it at
    // 0.
    gui->m_timePassed = 7;
    tick();
    EXPECT_FLOAT_EQ(gui->m_timePassed, 0.0f);
    gui->OnGUI();
}

} // namespace
