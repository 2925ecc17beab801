// Value tweens stepped on the manual clock: timing, delays (negative too),
// loops, callbacks, phases and time scales, controls, value types, errors and
// the pools.
#include "TweenFixture.h"

#include "engine/core/Log.h"
#include "engine/runtime/Time.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <stdexcept>

using namespace engine::tween;
using tween_test::TweenTest;

namespace {

// These tests share the fixture's m_value and m_events, and time moves only when a test steps it.
// A typical case makes a tween, records its callbacks, ticks a few frames and compares the value
// with a hand-computed one. Controls such as complete, rewind, restart and from are checked
// straight after the call, because they write the value without waiting for a tick. Frame lengths
// are binary fractions, so the sums of several ticks carry no rounding of their own.
class Tweens : public TweenTest {};

// From 2 to 10 in 1 s is 2 per quarter-second tick, so the values run 4, 6, 8, 10. The end of the
// only loop counts as a step, which is why "step" comes before "complete"; the kill then follows
// without being asked for.
TEST_F(Tweens, FloatTweenRunsAndCompletesWithCallbacksInOrder) {
    m_value = 2;
    auto t = linearTo(10.0f, 1.0f);
    record(*t, "");
    int updates = 0;
    t->onUpdate([&] { ++updates; });
    EXPECT_TRUE(t->isPlaying());
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 4.0f);
    // The start value is what the getter gave before the first write, so it is still 2 although
    // m_value is already 4.
    EXPECT_FLOAT_EQ(t->startValue(), 2.0f);
    tick(0.25);
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 8.0f);
    EXPECT_TRUE(t->isActive());
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 10.0f);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(m_events, (std::vector<std::string>{"start", "step", "complete", "kill"}));
    EXPECT_FALSE(t->isActive());
    EXPECT_TRUE(t->isComplete());
    // One more tick after the kill: a tween still listed would raise the update count to 5.
    tick(0.25);
    EXPECT_EQ(updates, 4);
}

// start + (end - start) * 1 misses some ends by a float step (0.7 + -0.6
// is 0.100000024f); the last step writes the end value itself, also after
// an overshooting curve and for vectors.
TEST_F(Tweens, TheLastStepWritesTheEndValueExactly) {
    // Guards the test's own data: if the plain formula hit 0.1f here, the exact comparisons below
    // would prove nothing.
    ASSERT_NE(0.7f + (0.1f - 0.7f), 0.1f) << "the case shows the rounding";
    for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InOutBack}) {
        m_value = 0.7f;
        auto t = linearTo(0.1f, 1.0f);
        t->setEase(ease);
        // Three ticks of 0.375 s add up to 1.125 s, so the last step overruns the 1 s duration and
        // has to be cut to it.
        for (int i = 0; i < 3; ++i) tick(0.375);
        // EXPECT_EQ is needed because EXPECT_FLOAT_EQ tolerates a difference of a few float steps,
        // which is the very error looked for.
        EXPECT_EQ(m_value, 0.1f) << static_cast<int>(ease);
    }
    glm::vec3 v{0.7f, 0.3f, 1.7f};
    const glm::vec3 end{0.1f, 0.9f, 0.2f};
    // The returned handle is dropped at once; the engine's own reference keeps the tween running.
    engine::tween::to<glm::vec3>([&] { return v; }, [&](const glm::vec3& x) { v = x; }, end, 0.5f);
    ticks(3, 0.25);
    EXPECT_EQ(v, end);
}

// The delay takes the first two ticks and the third plays a quarter of the way from 6 to 10,
// giving 7. A start value captured at creation would be 0 and give 2.5.
TEST_F(Tweens, StartValueIsReadWhenTheTweenStarts) {
    auto t = linearTo(10.0f, 1.0f);
    t->setDelay(0.5f);
    tick(0.25);
    m_value = 6; // changed during the delay
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 6.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(t->startValue(), 6.0f);
    EXPECT_FLOAT_EQ(m_value, 7.0f);
}

TEST_F(Tweens, DelayWaitsThenUsesTheRestOfTheFrame) {
    auto t = linearTo(1.0f, 1.0f);
    t->setDelay(0.375f);
    record(*t, "");
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    EXPECT_TRUE(m_events.empty());
    EXPECT_FLOAT_EQ(t->elapsedDelay(), 0.25f);
    tick(0.25); // 0.125 of delay, 0.125 of play
    EXPECT_FLOAT_EQ(m_value, 0.125f);
    EXPECT_EQ(m_events, std::vector<std::string>{"start"});
}

// A negative delay starts the tween that many seconds in.
TEST_F(Tweens, NegativeDelayIsAHeadStart) {
    struct Case {
        float delay;
        float afterFirstTick;
        int ticksToComplete;
    };
    // The head start adds to the first tick: with -0.25 the tween stands at 0.25 + 0.25 = 0.5 and
    // needs two more ticks. Delays of -1 and -3 reach or pass the end before the first tick adds
    // anything, so the value is held at 1 and the tween completes in that tick.
    for (const Case& c : {Case{-0.25f, 0.5f, 3}, Case{-0.5f, 0.75f, 2}, Case{-1.0f, 1.0f, 1}, Case{-3.0f, 1.0f, 1},
                          Case{0.0f, 0.25f, 4}}) {
        m_value = 0;
        m_events.clear();
        auto t = linearTo(1.0f, 1.0f);
        t->setDelay(c.delay);
        record(*t, "");
        tick(0.25);
        EXPECT_FLOAT_EQ(m_value, c.afterFirstTick) << c.delay;
        // Skipping into the tween must not skip its start callback, even when start and completion
        // fall in the same tick.
        EXPECT_EQ(count("start"), 1) << c.delay;
        int ticks = 1;
        // The count starts at 1 for the tick above, and the limit of 10 stops the loop if a tween
        // never ends.
        while (t->isActive() && ticks < 10) {
            tick(0.25);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticksToComplete) << c.delay;
        EXPECT_EQ(count("complete"), 1) << c.delay;
        EXPECT_FLOAT_EQ(m_value, 1.0f);
    }
}

// Where one loop ends and another follows, the value already belongs to the next loop: Restart
// shows 0 at 1 s, and only the last loop shows 4. Yoyo ends at the start after an even number of
// loops and at the end after an odd one. Incremental begins each loop where the last ended, so two
// loops reach 8. Some rows hold one value more than the tween needs, to show that the value stays
// put after completion.
TEST_F(Tweens, LoopTypesTable) {
    struct Case {
        int loops;
        LoopType type;
        std::vector<float> values; // after each tick of 0.25 s; 1 s per loop, linear 0 -> 4
        int steps;
        bool completes;
    };
    const std::vector<Case> cases = {
        {2, LoopType::Restart, {1, 2, 3, 0, 1, 2, 3, 4, 4}, 2, true},
        {2, LoopType::Yoyo, {1, 2, 3, 4, 3, 2, 1, 0, 0}, 2, true},
        {3, LoopType::Yoyo, {1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4}, 3, true},
        {2, LoopType::Incremental, {1, 2, 3, 4, 5, 6, 7, 8, 8}, 2, true},
        {-1, LoopType::Yoyo, {1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4}, 3, false},
        {0, LoopType::Restart, {1, 2, 3, 4, 4}, 1, true}, // 0 loops count as 1
    };
    for (const auto& c : cases) {
        m_value = 0;
        m_events.clear();
        auto t = linearTo(4.0f, 1.0f);
        t->setLoops(c.loops, c.type);
        record(*t, "");
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            tick(0.25);
            EXPECT_FLOAT_EQ(m_value, c.values[i]) << "loops " << c.loops << " type " << int(c.type) << " tick " << i;
        }
        EXPECT_EQ(count("step"), c.steps) << c.loops;
        // With -1 loops the 12 ticks finish three loops, so three steps are counted but no
        // completion.
        EXPECT_EQ(count("complete"), c.completes ? 1 : 0) << c.loops;
        EXPECT_EQ(t->isActive(), !c.completes);
        // Needed for the endless row: its tween would otherwise go on writing the shared m_value
        // during the next row.
        t->kill();
    }
}

TEST_F(Tweens, LoopsWithoutATypeTakeTheDefaultRestart) {
    auto t = linearTo(4.0f, 0.5f);
    t->setLoops(2);
    EXPECT_EQ(t->loopType(), LoopType::Restart);
    // duration() covers all loops, 2 * 0.5 s, while duration(false) is the length of a single one.
    EXPECT_FLOAT_EQ(t->duration(), 1.0f);
    EXPECT_FLOAT_EQ(t->duration(false), 0.5f);
    tick(0.25);
    tick(0.25);
    tick(0.25);
    // After 0.75 s one loop is done and the second is half-way: 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(m_value, 2.0f);
    EXPECT_EQ(t->completedLoops(), 1);
}

TEST_F(Tweens, SeveralLoopsInOneFrame) {
    auto t = linearTo(1.0f, 0.0625f);
    t->setLoops(3, LoopType::Yoyo);
    record(*t, "");
    // A frame of 0.125 s holds two loops of 0.0625 s. The step callback must run once for each,
    // not once per frame, and the second yoyo loop leaves the value back at 0.
    tick(0.125); // loops 1 and 2 end within one step
    EXPECT_EQ(count("step"), 2);
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    // Only 0.0625 s of play is left, so the rest of this frame goes unused and the third loop ends
    // at 1.
    tick(0.125);
    EXPECT_EQ(count("step"), 3);
    EXPECT_EQ(count("complete"), 1);
    EXPECT_FLOAT_EQ(m_value, 1.0f);
}

TEST_F(Tweens, TimeScalesAndUnscaledTime) {
    float a = 0, b = 0, c = 0;
    auto scaled = to<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
    auto unscaled = to<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
    auto fast = to<float>([&] { return c; }, [&](float v) { c = v; }, 1.0f, 1.0f);
    for (auto* t : {scaled.get(), unscaled.get(), fast.get()}) t->setEase(Ease::Linear);
    unscaled->setUnscaledTime(true);
    fast->setTimeScale(2.0f);
    // The global scale turns the 0.25 s frame into 0.125 s. The unscaled tween ignores it and gets
    // 0.25 s; the fast one multiplies 0.125 by its own scale of 2 and reaches the same number by
    // another way.
    engine::Time::setTimeScale(0.5f);
    tick(0.25);
    EXPECT_FLOAT_EQ(a, 0.125f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    EXPECT_FLOAT_EQ(c, 0.25f);
    // With the global scale at zero the scaled tween stands still, while the unscaled one still
    // advances by a full frame.
    engine::Time::setTimeScale(0.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(a, 0.125f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(Tweens, UpdatePhases) {
    engine::Time::setFixedDeltaTime(0.125f);
    float fixedV = 0, lateV = 0, manualV = 0;
    int fixedSteps = 0;
    auto fixed = to<float>([&] { return fixedV; }, [&](float v) { fixedV = v; }, 1.0f, 1.0f);
    auto late = to<float>([&] { return lateV; }, [&](float v) { lateV = v; }, 1.0f, 1.0f);
    auto manual = to<float>([&] { return manualV; }, [&](float v) { manualV = v; }, 1.0f, 1.0f);
    for (auto* t : {fixed.get(), late.get(), manual.get()}) t->setEase(Ease::Linear);
    // A frame of 0.25 s holds two fixed steps of 0.125 s, so this callback runs twice per tick,
    // each time inside a fixed step.
    fixed->setUpdate(UpdateType::Fixed).onUpdate([&] {
        ++fixedSteps;
        EXPECT_TRUE(engine::Time::inFixedTimeStep());
    });
    late->setUpdate(UpdateType::Late);
    manual->setUpdate(UpdateType::Manual);
    tick(0.25);
    EXPECT_EQ(fixedSteps, 2);
    EXPECT_FLOAT_EQ(fixedV, 0.25f);
    EXPECT_FLOAT_EQ(lateV, 0.25f);
    EXPECT_FLOAT_EQ(manualV, 0.0f);
    // Manual tweens move only through this call. The Late tween is not touched by it, as its later
    // value of 0.5 shows: that is two ticks of 0.25 and nothing more.
    engine().manualUpdate(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(manualV, 0.5f);
    // A change of phase takes effect at once and the tween is stepped once a frame.
    late->setUpdate(UpdateType::Normal);
    late->setUpdate(UpdateType::Late);
    late->setUpdate(UpdateType::Normal);
    tick(0.25);
    // A tween left registered in both phases would be stepped twice in this tick and stand at
    // 0.75.
    EXPECT_FLOAT_EQ(lateV, 0.5f);
    EXPECT_EQ(engine().activeCount(), 3);
}

// Without autoPlay a new tween waits for play(), so the first tick changes nothing. Without
// autoKill a completed tween stays active and can be restarted, but play() alone does not take it
// back to the start.
TEST_F(Tweens, DefaultsForAutoPlayAndAutoKill) {
    engine().defaults().autoPlay = false;
    engine().defaults().autoKill = false;
    auto t = linearTo(1.0f, 0.5f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    EXPECT_FALSE(t->isPlaying());
    t->play();
    tick(0.25);
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 1.0f);
    EXPECT_TRUE(t->isComplete());
    EXPECT_TRUE(t->isActive()); // kept
    t->play();                  // complete: nothing to play
    EXPECT_FALSE(t->isPlaying());
    // The start value is written by the call itself, before any tick.
    t->restart();
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.5f);
}

TEST_F(Tweens, PauseBackwardsRewindRestart) {
    auto t = linearTo(1.0f, 1.0f);
    // The tween has to survive its completion, because it is rewound and restarted after that.
    t->setAutoKill(false);
    t->setDelay(0.25f);
    record(*t, "");
    ticks(3); // delay, then 0.5 s
    EXPECT_FLOAT_EQ(m_value, 0.5f);
    t->pause();
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.5f);
    // Works from the paused state: the call both turns the direction and resumes play.
    t->playBackwards();
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.25f);
    // The first tick arrives at 0 and the second has nowhere left to go. Reaching the start stops
    // the tween but does not count as completing it.
    ticks(2);
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    EXPECT_FALSE(t->isPlaying()); // back at the start
    EXPECT_EQ(count("complete"), 0);
    t->playForward();
    // Four ticks cover the whole second, so the delay is not waited for again when play resumes
    // from the start.
    ticks(4);
    EXPECT_FLOAT_EQ(m_value, 1.0f);
    EXPECT_EQ(count("complete"), 1);
    t->rewind();
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_FALSE(t->isComplete());
    t->restart(true); // the delay runs again
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.25f);
    // The second start comes from restart(true); neither playForward nor rewind raised one.
    EXPECT_EQ(count("start"), 2);
    // With false the delay is skipped, so the first tick already plays.
    t->restart(false);
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.25f);
}

TEST_F(Tweens, CompleteAndKillControls) {
    auto t = linearTo(1.0f, 1.0f);
    record(*t, "");
    int updates = 0;
    t->onUpdate([&] { ++updates; });
    // Completing by hand before the first tick writes the end value and updates once, but raises
    // neither "start" nor "step": those belong to normal play.
    t->complete();
    EXPECT_FLOAT_EQ(m_value, 1.0f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(m_events, (std::vector<std::string>{"complete", "kill"}));
    EXPECT_FALSE(t->isActive());

    m_events.clear();
    m_value = 0;
    auto k = linearTo(1.0f, 1.0f);
    record(*k, "");
    tick(0.25);
    k->kill();
    EXPECT_EQ(m_events, (std::vector<std::string>{"start", "kill"}));
    // A plain kill leaves the value where it was, at 0.25, and a further tick does not move it.
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.25f);
    k->kill(true); // killed already: nothing
    EXPECT_EQ(count("complete"), 0);

    auto endless = linearTo(5.0f, 1.0f);
    endless->setLoops(-1);
    tick(0.25);
    // An endless tween has no end to jump to, so complete() leaves it running; kill(true) below
    // still ends it.
    endless->complete(); // left as it is
    EXPECT_TRUE(endless->isActive());
    endless->kill(true);
    EXPECT_FALSE(endless->isActive());
}

TEST_F(Tweens, RelativeFromAndStartValues) {
    m_value = 3;
    auto rel = linearTo(2.0f, 1.0f);
    // The end value becomes an offset from the start: 3 + 2 = 5.
    rel->setRelative();
    ticks(4);
    EXPECT_FLOAT_EQ(m_value, 5.0f);

    m_value = 3;
    auto from = linearTo(10.0f, 1.0f);
    // The given value becomes the start and the current one the end, so the tween runs from 10
    // down to 3 and is at 6.5 half-way.
    from->from();
    EXPECT_FLOAT_EQ(m_value, 10.0f); // set at once
    ticks(2);
    EXPECT_FLOAT_EQ(m_value, 6.5f);
    ticks(2);
    EXPECT_FLOAT_EQ(m_value, 3.0f);

    m_value = 3;
    auto fromRel = linearTo(4.0f, 1.0f);
    // Relative here means the start is an offset from the current value: 3 + 4 = 7, then back to
    // 3.
    fromRel->from(true);
    EXPECT_FLOAT_EQ(m_value, 7.0f);
    ticks(4);
    EXPECT_FLOAT_EQ(m_value, 3.0f);

    auto fromValue = linearTo(8.0f, 1.0f);
    // Only the start is replaced; the end stays 8, so half-way is 4 whatever m_value held before.
    fromValue->fromValue(0.0f);
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    ticks(2);
    EXPECT_FLOAT_EQ(m_value, 4.0f);
}

// The halves decide these cases: 2.5 becomes 2, 3.5 becomes 4 and 7.5 becomes 8. Rounding halves
// up would turn the fourth value of the first case into 3.
TEST_F(Tweens, IntTweenRoundsHalvesToEven) {
    struct Case {
        int start, end;
        std::vector<int> values; // every 0.25 s of a 2 s linear count
    };
    for (const Case& c : {Case{0, 5, {1, 1, 2, 2, 3, 4, 4, 5}},     // 0.625 1.25 1.875 2.5 ...
                          Case{0, 7, {1, 2, 3, 4, 4, 5, 6, 7}},     // 0.875 1.75 2.625 3.5 4.375 ...
                          Case{10, 0, {9, 8, 6, 5, 4, 2, 1, 0}}}) { // 8.75 7.5 6.25 5 3.75 2.5 1.25 0
        int v = c.start;
        std::vector<int> seen;
        // The setter runs on each tick even when the rounded number has not changed, so repeated
        // values appear in the list.
        auto t = to<int>([&] { return v; }, [&](int x) { v = x, seen.push_back(x); }, c.end, 2.0f);
        t->setEase(Ease::Linear);
        ticks(8, 0.25);
        EXPECT_EQ(seen, c.values) << c.start << " -> " << c.end;
    }
}

// Vectors and colours are mixed component by component, alpha included, while the quaternion is
// judged by its angle: half of 90 degrees is 45. That angle goes through trigonometry, hence the
// tolerance.
TEST_F(Tweens, VectorColourAndQuaternionTweens) {
    glm::vec3 p(0.0f);
    glm::vec4 colour(1.0f, 0.0f, 0.0f, 1.0f);
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec2 snapped(0.0f);
    to<glm::vec3>([&] { return p; }, [&](const glm::vec3& v) { p = v; }, glm::vec3(4, 8, -4), 1.0f)
        ->setEase(Ease::Linear);
    to<glm::vec4>([&] { return colour; }, [&](const glm::vec4& v) { colour = v; }, glm::vec4(0, 0, 1, 0), 1.0f)
        ->setEase(Ease::Linear);
    const glm::quat end = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    to<glm::quat>([&] { return q; }, [&](const glm::quat& v) { q = v; }, end, 1.0f)->setEase(Ease::Linear);
    auto s = to<glm::vec2>([&] { return snapped; }, [&](const glm::vec2& v) { snapped = v; }, glm::vec2(3, 10), 1.0f);
    s->setEase(Ease::Linear);
    s->setSnapping();
    tick(0.25);
    tick(0.25);
    EXPECT_EQ(p, glm::vec3(2, 4, -2));
    EXPECT_EQ(colour, glm::vec4(0.5f, 0, 0.5f, 0.5f));
    EXPECT_NEAR(glm::degrees(glm::angle(q)), 45.0f, 1e-3);
    EXPECT_EQ(snapped, glm::vec2(2, 5)); // 1.5 rounds away from zero, 5 stays
}

// A throwing callback costs only that call: the value is still written, the tween still completes,
// and each of the two updates leaves its own log entry.
TEST_F(Tweens, FailingCallbackIsLoggedAndTheTweenGoesOn) {
    auto t = linearTo(1.0f, 0.5f);
    t->onUpdate([] { throw std::runtime_error("update broke"); });
    int completes = 0;
    t->onComplete([&] { ++completes; });
    ticks(2);
    EXPECT_FLOAT_EQ(m_value, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(m_log->count(engine::LogLevel::Exception, "update broke"), 2);
}

// Unlike a callback, a setter that throws ends its tween, because each later step would call it
// again. The kill callback still runs.
TEST_F(Tweens, FailingSetterKillsTheTween) {
    int calls = 0;
    auto t = to<float>([] { return 0.0f; },
                       [&](float) {
                           ++calls;
                           throw std::runtime_error("setter broke");
                       },
                       1.0f, 1.0f);
    bool killed = false;
    t->onKill([&] { killed = true; });
    // Made after the failing tween; its value of 0.5 after two ticks shows it missed neither pass,
    // not even the one in which the setter threw.
    auto other = linearTo(1.0f, 1.0f);
    tick(0.25);
    tick(0.25);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(killed);
    EXPECT_FALSE(t->isActive());
    EXPECT_EQ(m_log->count(engine::LogLevel::Exception, "setter broke"), 1);
    EXPECT_FLOAT_EQ(m_value, 0.5f); // the others are not held up
}

TEST_F(Tweens, KillFromItsOwnCallback) {
    auto t = linearTo(1.0f, 1.0f);
    int updates = 0, kills = 0;
    t->onUpdate([&] {
        ++updates;
        t->kill(); // the handle outlives the call
    });
    t->onKill([&] { ++kills; });
    t->onComplete([&] { ADD_FAILURE() << "complete after kill"; });
    // Five ticks outlast the 1 s duration, so a tween that survived its own kill would reach the
    // completion callback and fail the test.
    ticks(5);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(kills, 1);
    // Drops the test's handle and ticks once more, so the engine has to manage without it.
    t.reset();
    ticks(1);
}

// The new callback takes over from the next update, giving 1 and then 2. The running one must be
// kept alive until it returns: it reads its captured string after the replacement, and that string
// would be gone if the assignment destroyed the callable at once.
TEST_F(Tweens, CallbackMayReplaceItselfWhileRunning) {
    auto t = linearTo(1.0f, 1.0f);
    std::vector<int> calls;
    std::string big(200, 'x'); // a capture too large for the small-function buffer
    t->onUpdate([&, big] {
        t->onUpdate([&calls] { calls.push_back(2); });
        calls.push_back(static_cast<int>(big.size()) > 0 ? 1 : 0); // runs after its own replacement
    });
    ticks(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

// With no length to play, the first tick goes straight to the end value and still raises all four
// callbacks in their usual order.
TEST_F(Tweens, ZeroDurationCompletesAtOnce) {
    auto t = linearTo(7.0f, 0.0f);
    record(*t, "");
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 7.0f);
    EXPECT_EQ(m_events, (std::vector<std::string>{"start", "step", "complete", "kill"}));
}

TEST_F(Tweens, KilledTweensGoBackToThePoolClean) {
    Tween* first = nullptr;
    int firstCompletes = 0;
    {
        auto t = floatTo(1.0f, 1.0f);
        // At a time scale of 4 one tick of 0.25 s plays the full second. The changed scale and
        // ease are settings that the next use must not inherit.
        t->setTimeScale(4.0f).setEase(Ease::InBack);
        t->onComplete([&] { ++firstCompletes; });
        first = t.get();
    }
    tick(0.25); // completes and is killed; nobody else holds it
    EXPECT_EQ(firstCompletes, 1);
    EXPECT_EQ(engine().pooledCount(), 1);
    auto again = floatTo(2.0f, 0.5f);
    // The same object is handed out again; the raw pointer serves only to compare addresses and is
    // not followed.
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(engine().pooledCount(), 0);
    EXPECT_TRUE(again->isActive());
    EXPECT_EQ(again->ease(), Ease::OutQuad);
    EXPECT_FLOAT_EQ(again->timeScale(), 1.0f);
    ticks(2);
    EXPECT_FLOAT_EQ(m_value, 2.0f);
    EXPECT_EQ(firstCompletes, 1); // the old callback went with the old use

    // A handle someone keeps is never reused.
    auto kept = floatTo(1.0f, 0.25f);
    kept->kill();
    tick(0.25);
    EXPECT_EQ(engine().pooledCount(), 0); // both handles are still held
    // Two are made because two dead tweens, again and kept, are still held: with just one, a
    // wrongly reused again could hide a wrongly reused kept.
    auto a = floatTo(1.0f, 0.25f);
    auto b = floatTo(1.0f, 0.25f);
    EXPECT_NE(a.get(), kept.get());
    EXPECT_NE(b.get(), kept.get());
}

TEST_F(Tweens, ClearKillsEverythingEmptiesThePoolsAndKeepsRunning) {
    { floatTo(1.0f, 0.25f)->kill(); }
    // A killed tween is collected during a later tick, not inside kill() itself, so the pool is
    // read after one.
    tick(0.25);
    EXPECT_EQ(engine().pooledCount(), 1);
    auto live = floatTo(1.0f, 1.0f);
    bool killCallback = false;
    live->onKill([&] { killCallback = true; });
    int cleared = 0;
    // The engine's own event still fires on a clear, although the kill callbacks of the tweens do
    // not. It is unsubscribed because the lambda refers to a local counter.
    int sub = engine().cleared().subscribe([&] { ++cleared; });
    engine().clear();
    engine().cleared().unsubscribe(sub);
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(live->isActive());
    EXPECT_FALSE(killCallback); // cleared without callbacks
    EXPECT_EQ(engine().activeCount(), 0);
    EXPECT_EQ(engine().pooledCount(), 0);
    m_value = 0;
    auto after = linearTo(1.0f, 1.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 0.25f);
}

TEST_F(Tweens, ClearFromACallbackDuringAPass) {
    auto a = linearTo(1.0f, 1.0f);
    float other = 0;
    auto b = to<float>([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f);
    floatTo(2.0f, 1.0f); // held by nobody: would go to a pool once killed
    std::shared_ptr<ValueTween<float>> made;
    // The clear happens while the engine is walking its tweens. It must end a, b and the unheld
    // tween, yet spare the one made right after it.
    a->onUpdate([&] {
        engine().clear();
        made = linearTo(5.0f, 1.0f); // made after the clear: lives on
    });
    tick(0.25);
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_FLOAT_EQ(other, 0.0f); // b came after a in the pass: never stepped
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isActive());
    EXPECT_EQ(engine().pooledCount(), 0); // nothing cleared went to a pool
    // Letting go of the last handles and ticking again gives the engine a chance to collect the
    // cleared tweens; even then none may turn up in a pool.
    a.reset();
    b.reset();
    tick(0.25);
    EXPECT_EQ(engine().pooledCount(), 0);
    EXPECT_TRUE(made->isActive());
}

TEST_F(Tweens, ASetterMayCompleteItsTweenOrMakeManyMoreDuringThePass) {
    float a = 0, b = 0;
    // B, listed before A, makes 3,000 tweens at its first write: the list
    // they join grows (and moves) while the pass walks it, before it reaches
    // A; they wait for the next pass.
    std::vector<float> made(3000, 0.0f);
    auto tweenB = to<float>([&] { return b; },
                            [&](float v) {
                                b = v;
                                // At the first write only A and B are active, so the 3,000 are
                                // made once; later writes find more than two and return.
                                if (engine().activeCount() > 2) return;
                                // Each new tween keeps a reference to one element, so the vector
                                // has its full size from the start and must not be resized.
                                for (float& m : made)
                                    to<float>([&m] { return m; }, [&m](float x) { m = x; }, 8.0f, 1.0f);
                            },
                            2.0f, 1.0f);
    tweenB->setEase(Ease::Linear);
    int aWrites = 0;
    std::shared_ptr<Tween> selfA;
    auto tweenA = to<float>([&] { return a; },
                            [&](float v) {
                                a = v;
                                // complete() calls this setter again to write the end value. That
                                // third write finds the counter at 3, so it does not call
                                // complete() a second time.
                                if (++aWrites == 2) selfA->complete(); // from inside its own step
                            },
                            4.0f, 1.0f);
    tweenA->setEase(Ease::Linear);
    record(*tweenA, "a");
    // The setter is built before its tween exists, so it reaches the tween through this handle,
    // which must be set before the second write.
    selfA = tweenA;
    ticks(1);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(made.front(), 0.0f);
    EXPECT_EQ(made.back(), 0.0f);
    EXPECT_EQ(engine().activeCount(), 3002);
    ticks(1);
    // A jumped to its end and, killed on completion, left; B went on; each
    // new tween ran its first quarter second: 8 * outQuad(0.25) = 8 * 0.4375.
    EXPECT_FLOAT_EQ(a, 4.0f);
    EXPECT_EQ(aWrites, 3);
    // There is no "astep": completing by hand raises only the completion and the kill, also from
    // inside a step.
    EXPECT_EQ(m_events, (std::vector<std::string>{"astart", "acomplete", "akill"}));
    EXPECT_FALSE(tweenA->isActive());
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(made.front(), 3.5f);
    EXPECT_FLOAT_EQ(made.back(), 3.5f);
}

TEST_F(Tweens, ReattachesToANewFrameLoop) {
    auto t = linearTo(1.0f, 1.0f);
    tick(0.25);
    // Destroys the frame loop the engine was attached to; the tween and its progress of 0.25 have
    // to survive that.
    m_runtime.reset();
    engine::ManualClock clock;
    engine::Runtime runtime(clock);
    t->play(); // any use hooks the engine into the current loop
    // The clock and loop are local to this test, so they are advanced by hand instead of through
    // tick().
    clock.advance(0.25);
    runtime.step();
    EXPECT_FLOAT_EQ(m_value, 0.5f);
}

} // namespace
