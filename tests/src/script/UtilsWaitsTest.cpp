// Frame-stepped waits and interpolations of Utils, stepped on the manual clock.
#include "support/engine/EngineFixture.h"

#include "script/Utils.h"

#include "engine/async/Routine.h"
#include "engine/lua/Lua.h"
#include "engine/runtime/Time.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <cmath>

using Client::Library::ScriptRoutine;
using Client::Library::Utils;
using engine::async::RoutineHandle;

namespace {

// GoogleTest builds a new fixture for each test, so got and finished start empty, and the routine
// callbacks can capture this because the fixture outlives the test body.
class UtilsWaitsTest : public vesk::testing::EngineTest {
protected:
    // The host is a plain component whose only job is to own routines. Their lifetime is tied to
    // it, which the test that destroys its scene object relies on.
    UtilsWaitsTest() { host = engine::SceneObject::create("host")->addComponent<engine::ui::CanvasGroup>(); }
    RoutineHandle start(engine::async::Routine r) { return engine::async::startRoutine(host, std::move(r)); }
    // Appends each reported value in call order, so a series check sees both the values and the
    // number of calls.
    Client::Library::progressDelegate record() {
        return [this](float p) { got.push_back(p); };
    }

    engine::ui::CanvasGroup* host = nullptr;
    std::vector<float> got;
    int finished = 0;
};

// A failed ASSERT in a helper returns from the helper only; the calling test runs on. The size
// check still has to come first, since the loop indexes got by the length of want.
void expectSeries(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "call " << i;
}

} // namespace

TEST_F(UtilsWaitsTest, NLerp01StepsOncePerFrame) {
    auto h = start(Utils::NLerp01(4, record()));
    expectSeries(got, {0}); // the first step runs inside the start
    // Four steps mean five reports, i / 4 for i = 0 to 4. The start made the first, so each of
    // these four ticks adds one.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(h.isRunning());
        tick();
    }
    expectSeries(got, {0, 0.25f, 0.5f, 0.75f, 1});
    EXPECT_TRUE(h.isRunning()) << "finishes the frame after the last call";
    tick();
    EXPECT_FALSE(h.isRunning());
    ticks(2);
    EXPECT_EQ(got.size(), 5u);
}

TEST_F(UtilsWaitsTest, NLerp01WithNoOrNegativeSteps) {
    // The single report is NaN, which no near or equal comparison accepts, so the test asks isnan
    // instead of using expectSeries.
    auto zero = start(Utils::NLerp01(0, record()));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::isnan(got[0])) << "0 / 0 in single precision";
    tick();
    EXPECT_FALSE(zero.isRunning());
    EXPECT_EQ(got.size(), 1u);
    got.clear();
    // With a negative count the routine is over before start returns, without one report.
    auto negative = start(Utils::NLerp01(-2, record()));
    EXPECT_FALSE(negative.isRunning());
    EXPECT_TRUE(got.empty());
}

TEST_F(UtilsWaitsTest, TimeLerp01OnScaledTime) {
    // The elapsed time goes 0.3, 0.6, 0.9, 1.2. The fourth frame passes the duration of 1 s, so
    // the forced end reports 1 in place of 1.2 and the end callback runs in that same frame.
    auto h = start(Utils::TimeLerp01(1, false, record(), true, [this] { ++finished; }));
    expectSeries(got, {0});
    for (int i = 0; i < 3; ++i) tick(0.3);
    expectSeries(got, {0, 0.3f, 0.6f, 0.9f});
    EXPECT_EQ(finished, 0);
    tick(0.3);
    expectSeries(got, {0, 0.3f, 0.6f, 0.9f, 1});
    EXPECT_EQ(finished, 1) << "after the last report";
    EXPECT_FALSE(h.isRunning());
    for (float p : got) EXPECT_LE(p, 1.0f);
}

TEST_F(UtilsWaitsTest, TimeLerp01ReportsExactlyOneAndWaitsAFrame) {
    // Quarters add up exactly in binary, so the fourth frame lands on 1 without passing it. The
    // routine therefore lives one frame longer, and the forced end reports a second 1. The
    // defaults force the end, as no flag is given here.
    auto h = start(Utils::TimeLerp01(1, false, record()));
    for (int i = 0; i < 4; ++i) tick(0.25);
    expectSeries(got, {0, 0.25f, 0.5f, 0.75f, 1});
    EXPECT_TRUE(h.isRunning());
    tick(0.25);
    expectSeries(got, {0, 0.25f, 0.5f, 0.75f, 1, 1});
    EXPECT_FALSE(h.isRunning());
}

TEST_F(UtilsWaitsTest, TimeLerp01WithoutForcingTheEnd) {
    // With the force flag off, the frame that reaches 1.2 s reports nothing, so the last value a
    // handler sees is 0.9. The end callback does not depend on the flag.
    auto h = start(Utils::TimeLerp01(1, false, record(), false, [this] { ++finished; }));
    for (int i = 0; i < 4; ++i) tick(0.3);
    expectSeries(got, {0, 0.3f, 0.6f, 0.9f});
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(h.isRunning());
}

TEST_F(UtilsWaitsTest, TimeLerp01ClocksUnderAStoppedGameTime) {
    // At scale 0 the scaled routine still reports once per frame, always 0: one call in the start
    // and five from the ticks. It cannot finish by itself and has to be stopped.
    engine::Time::setTimeScale(0);
    auto scaled = start(Utils::TimeLerp01(1, false, record()));
    ticks(5, 0.3);
    expectSeries(got, {0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(scaled.isRunning()) << "game time does not move";
    engine::async::stopRoutine(scaled);

    // The second argument switches to unscaled time, so 0.3 s frames count in full here. A list of
    // its own keeps these reports apart from the zeros in got.
    std::vector<float> real;
    auto h = engine::async::startRoutine(host, Utils::TimeLerp01(
                                                   1, true, [&](float p) { real.push_back(p); }, true,
                                                   [this] { ++finished; }));
    ticks(4, 0.3);
    expectSeries(real, {0, 0.3f, 0.6f, 0.9f, 1});
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(finished, 1);
}

TEST_F(UtilsWaitsTest, TimeLerp01WithNoOrNegativeDuration) {
    auto zero = start(Utils::TimeLerp01(0, false, record(), true, [this] { ++finished; }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::isnan(got[0]));
    tick(0.1);
    // The slice leaves out the leading NaN, which would fail the near comparison. What remains is
    // the forced 1 from the first frame after the start.
    expectSeries({got.begin() + 1, got.end()}, {1});
    EXPECT_FALSE(zero.isRunning());
    EXPECT_EQ(finished, 1);

    got.clear();
    finished = 0;
    // Dividing by -1 keeps the progress at or below 0, so the end is not reached: one report from
    // the start and ten from the ticks make 11. Only stopRoutine ends it, and that skips the end
    // callback.
    auto negative = start(Utils::TimeLerp01(-1, false, record(), true, [this] { ++finished; }));
    ticks(10, 0.3);
    EXPECT_EQ(got.size(), 11u);
    for (float p : got) EXPECT_LE(p, 0.0f);
    EXPECT_TRUE(negative.isRunning());
    engine::async::stopRoutine(negative);
    tick();
    EXPECT_EQ(finished, 0) << "stopped early: no end call";
    EXPECT_EQ(got.size(), 11u);
}

TEST_F(UtilsWaitsTest, WaitForCallsOnceAfterScaledSeconds) {
    engine::Time::setTimeScale(0.5f);
    int calls = 0;
    Utils::WaitFor(host, 2, [&] { ++calls; });
    // Each frame adds 0.25 * 0.5 = 0.125 s of game time. Frame 16 lands exactly on 2 s and frame
    // 17 is past it, so ticking twice below leaves the boundary frame open.
    ticks(15, 0.25); // 1.875 s of game time
    EXPECT_EQ(calls, 0);
    ticks(2, 0.25);
    EXPECT_EQ(calls, 1);
    ticks(10, 0.25);
    EXPECT_EQ(calls, 1);
    // A null host is refused in the call itself, before there is any wait.
    EXPECT_THROW(Utils::WaitFor(nullptr, 1, [] {}), std::invalid_argument);
}

TEST_F(UtilsWaitsTest, RoutinesEndWithTheirComponent) {
    int calls = 0;
    Utils::WaitFor(host, 0.5f, [&] { ++calls; });
    auto h = start(Utils::TimeLerp01(1, false, record(), true, [this] { ++finished; }));
    // Both routines would have been due within the 2.5 s ticked below; destroying the owner's
    // scene object drops them with neither callback run.
    engine::destroy(host->sceneObject());
    ticks(10, 0.25);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(h.isRunning());
}

TEST_F(UtilsWaitsTest, AnAbsentCallbackEndsTheRoutineAtItsStep) {
    // The first step runs inside the start, so the missing handler is met there and the handle is
    // already finished when start returns.
    auto h = start(Utils::NLerp01(3, nullptr));
    EXPECT_FALSE(h.isRunning());
    EXPECT_TRUE(m_log->contains("Utils.NLerp01: handler is null"));
    int before = static_cast<int>(m_log->entries().size());
    Utils::WaitFor(host, 0.1f, nullptr);
    EXPECT_EQ(static_cast<int>(m_log->entries().size()), before) << "the wait comes first";
    ticks(2, 0.1);
    EXPECT_TRUE(m_log->contains("Utils.WaitFor: onTime is null"));
    // A missing progress handler also cancels the end callback, although one was supplied.
    auto t = start(Utils::TimeLerp01(1, false, nullptr, true, [this] { ++finished; }));
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(finished, 0);
}

TEST_F(UtilsWaitsTest, AScriptRoutineStartsOnce) {
    ScriptRoutine r(Utils::NLerp01(1, record()));
    EXPECT_FALSE(r.Started());
    // The refused start does not use the routine up: the same object starts normally on the next
    // line.
    EXPECT_THROW(r.Start(nullptr), std::invalid_argument);
    auto h = r.Start(host);
    EXPECT_TRUE(r.Started());
    EXPECT_THROW(r.Start(host), std::logic_error) << "no restart";
    tick();
    expectSeries(got, {0, 1});
    tick();
    EXPECT_FALSE(h.isRunning());
}

TEST_F(UtilsWaitsTest, FromLua) {
    engine::lua::State lua;
    lua.applyBindings();
    lua.setGlobal("host", host);
    // The script keeps its results in globals so that later chunks can read them. The nil passed
    // to TimeLerp01 stands for the force flag and acts like its default, as the forced 1 at the
    // end of times shows.
    lua.run(R"(
        local U = Client.Library.Utils
        steps, times, waited, finished = {}, {}, 0, 0
        local r = U.NLerp01(2, function(p) steps[#steps + 1] = p end)
        assert(not r.started)
        handle = host:StartCoroutine(r)
        assert(r.started and handle.isRunning)
        again = pcall(function() host:StartCoroutine(r) end)
        t = host:StartCoroutine(U.TimeLerp01(0.5, false, function(p) times[#times + 1] = p end, nil,
                                             function() finished = finished + 1 end))
        U.WaitFor(host, 0.3, function() waited = waited + 1 end)
        long = host:StartCoroutine(U.TimeLerp01(10, true, function() end))
    )");
    // This is 0.8 s in all, enough for the wait of 0.3 s, the 0.5 s interpolation and the two
    // steps. The 10 s routine is still going, so its end below comes from StopCoroutine.
    ticks(4, 0.2);
    lua.run("host:StopCoroutine(long)");
    auto r = lua.run("return #steps, steps[2], steps[3], again, #times, times[#times], finished, waited, "
                     "handle.isRunning, long.isRunning");
    EXPECT_EQ(r.at(0).as<int>(), 3);
    EXPECT_FLOAT_EQ(r.at(1).as<float>(), 0.5f);
    EXPECT_FLOAT_EQ(r.at(2).as<float>(), 1.0f);
    EXPECT_FALSE(r.at(3).as<bool>()) << "a second start is an error";
    EXPECT_EQ(r.at(4).as<int>(), 4) << "0, 0.4, 0.8, then the end's 1";
    EXPECT_FLOAT_EQ(r.at(5).as<float>(), 1.0f);
    EXPECT_EQ(r.at(6).as<int>(), 1);
    EXPECT_EQ(r.at(7).as<int>(), 1);
    EXPECT_FALSE(r.at(8).as<bool>());
    EXPECT_FALSE(r.at(9).as<bool>());
    lua.run("host:StopAllCoroutines()");
    EXPECT_FALSE(lua.run("return pcall(Client.Library.Utils.WaitFor, nil, 1, function() end)").at(0).as<bool>());
}
