// Sequences stepped on the manual clock: appends, joins, inserts, prepends,
// intervals and callbacks; loops and yoyo; jumps; kill-all and clear from
// inside a running sequence; nesting, delays and refused steps.
#include "TweenFixture.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace engine::tween;
using tween_test::TweenTest;

namespace {

// Nested tweens write to the floats of m, one channel per step, and callbacks append to m_events,
// so a test can check the values at each step and the order of events over the whole run. Steps
// are 0.25 s unless a tick says otherwise, and the lengths are chosen so that step boundaries fall
// on ticks.
class Sequences : public TweenTest {
protected:
    struct Xyz {
        float x = 0, y = 0, z = 0;
    };
    // The tween keeps a reference to v, so v must outlive it; the tests pass members of m. Linear
    // ease makes each expected value a plain proportion of the elapsed time.
    std::shared_ptr<ValueTween<float>> on(float& v, float end, float duration) {
        auto t = to<float>([&v] { return v; }, [&v](float n) { v = n; }, end, duration);
        t->setEase(Ease::Linear);
        return t;
    }
    // Records only the completion of a nested tween.
    void completes(Tween& t, const std::string& name) {
        // The name is captured by copy, since the string passed in is usually a temporary that is
        // gone before the tween completes.
        t.onComplete([this, name] { m_events.push_back(name); });
    }
    Xyz m;
};

TEST_F(Sequences, AppendJoinInsertIntervalAndCallbackOnOneTimeline) {
    auto a = on(m.x, 10, 1);
    auto b = on(m.y, 5, 0.5f);
    auto c = on(m.x, 20, 1);
    auto d = on(m.z, 1, 0.5f);
    completes(*a, "a");
    completes(*b, "b");
    completes(*c, "c");
    completes(*d, "d");
    auto s = sequence();
    // On the timeline a runs from 0 to 1 s, b from 0 to 0.5, d from 0.5 to 1 and c from 1 to 2.
    // The interval fills 2 to 2.5 and the callback sits at 2.5. The interval adds length but is no
    // step, hence 2.5 s and five steps.
    s->append(a).join(b).append(c).insert(0.5f, d).appendInterval(0.5f).appendCallback(
        [this] { m_events.push_back("callback"); });
    record(*s, "seq ");
    EXPECT_FLOAT_EQ(s->duration(), 2.5f);
    EXPECT_EQ(s->stepCount(), 5);
    struct Row {
        float x, y, z;
    };
    // Row i holds the values at (i + 1) * 0.25 s. Row 2 is 0.75 s: x is 7.5, y has rested at 5
    // since 0.5 s, and z is half-way through its 0.5 s.
    const std::vector<Row> rows = {
        {2.5f, 2.5f, 0}, {5, 5, 0},     {7.5f, 5, 0.5f}, {10, 5, 1}, {12.5f, 5, 1},
        {15, 5, 1},      {17.5f, 5, 1}, {20, 5, 1},      {20, 5, 1}, {20, 5, 1},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        tick(0.25);
        EXPECT_FLOAT_EQ(m.x, rows[i].x) << i;
        EXPECT_FLOAT_EQ(m.y, rows[i].y) << i;
        EXPECT_FLOAT_EQ(m.z, rows[i].z) << i;
        // At 1 s a ends and c begins on the same tick. A start value read when the sequence was
        // built would be 0, and c would jump back.
        if (i == 3) {
            EXPECT_FLOAT_EQ(c->startValue(), 10.0f); // read when the sequence reached it
        }
    }
    // Steps that end together report in timeline order: a and d both finish at 1 s, and a, which
    // starts earlier, comes first. The last callback step runs before the sequence's own step,
    // complete and kill.
    EXPECT_EQ(m_events, (std::vector<std::string>{"seq start", "b", "a", "d", "c", "callback", "seq step",
                                                  "seq complete", "seq kill"}));
    EXPECT_FALSE(s->isActive());
    EXPECT_FALSE(a->isActive()); // killed with their sequence
}

TEST_F(Sequences, JoinTakesTheStartOfTheLastStep) {
    auto s = sequence();
    // The join starts with the second tween at 1 s, not with the first at 0. At 1.25 s y is a
    // quarter through its second (1) and z half-way through its 0.5 s (2).
    s->append(on(m.x, 4, 1)).append(on(m.y, 4, 1)).join(on(m.z, 4, 0.5f));
    EXPECT_FLOAT_EQ(s->duration(), 2.0f);
    ticks(5);
    EXPECT_FLOAT_EQ(m.y, 1.0f);
    EXPECT_FLOAT_EQ(m.z, 2.0f);
}

TEST_F(Sequences, PrependAndPrependInterval) {
    auto s = sequence();
    // Each prepend pushes everything already there to the right: y first takes 0 to 0.5 s and x
    // moves to 0.5, then the interval moves y to 0.25 and x to 0.75. The end is 0.75 + 1 = 1.75 s.
    s->append(on(m.x, 10, 1)).prepend(on(m.y, 4, 0.5f)).prependInterval(0.25f);
    EXPECT_FLOAT_EQ(s->duration(), 1.75f);
    const std::vector<std::pair<float, float>> xy = {{0, 0}, {0, 2}, {0, 4}, {2.5f, 4}, {5, 4}, {7.5f, 4}, {10, 4}};
    for (std::size_t i = 0; i < xy.size(); ++i) {
        tick(0.25);
        EXPECT_FLOAT_EQ(m.x, xy[i].first) << i;
        EXPECT_FLOAT_EQ(m.y, xy[i].second) << i;
    }
    EXPECT_FALSE(s->isActive());
}

TEST_F(Sequences, InsertLeavesAGapBeforeTheStep) {
    auto s = sequence();
    // Inserting past the end of an empty sequence leaves 0 to 0.5 s blank, and the length reaches
    // to the end of the step: 0.5 + 1.
    s->insert(0.5f, on(m.x, 4, 1));
    tick(0.25);
    tick(0.25);
    EXPECT_FLOAT_EQ(m.x, 0.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m.x, 1.0f);
    EXPECT_FLOAT_EQ(s->duration(), 1.5f);
}

TEST_F(Sequences, RestartLoopsReplayStepsAndCallbacks) {
    auto s = sequence();
    // A callback has no length, so the append after it still starts at 0.
    s->insertCallback(0, [this] { m_events.push_back("c0"); });
    s->append(on(m.x, 4, 1));
    s->appendCallback([this] { m_events.push_back("c1"); });
    s->setLoops(2, LoopType::Restart);
    int steps = 0;
    s->onStepComplete([&] { ++steps; });
    // The fourth value is 0, not 4: the tick that ends the first loop also begins the second,
    // which puts x back. The last loop has no successor, so it stays at 4.
    const std::vector<float> xs = {1, 2, 3, 0, 1, 2, 3, 4};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        tick(0.25);
        EXPECT_FLOAT_EQ(m.x, xs[i]) << i;
    }
    EXPECT_EQ(m_events, (std::vector<std::string>{"c0", "c1", "c0", "c1"}));
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(s->isActive());
}

TEST_F(Sequences, YoyoLoopsPlayTheTimelineBackwards) {
    auto s = sequence();
    s->insertCallback(0, [this] { m_events.push_back("c0"); });
    s->append(on(m.x, 4, 0.5f)).append(on(m.y, 4, 0.5f));
    s->appendCallback([this] { m_events.push_back("c1"); });
    s->setLoops(2, LoopType::Yoyo);
    // Unlike a restart loop, the tick at 1 s shows the end values (4, 4), because the turn happens
    // there. The way back then mirrors the way up.
    const std::vector<std::pair<float, float>> xy = {{2, 0}, {4, 0}, {4, 2}, {4, 4}, {4, 2}, {4, 0}, {2, 0}, {0, 0}};
    for (std::size_t i = 0; i < xy.size(); ++i) {
        tick(0.25);
        EXPECT_FLOAT_EQ(m.x, xy[i].first) << i;
        EXPECT_FLOAT_EQ(m.y, xy[i].second) << i;
    }
    // c1 lies on the turning point and runs once, not once for each direction; c0 runs again when
    // the backward pass reaches 0.
    EXPECT_EQ(m_events, (std::vector<std::string>{"c0", "c1", "c0"}));
    EXPECT_FALSE(s->isActive());
}

TEST_F(Sequences, EndlessSequenceKeepsCycling) {
    auto s = sequence();
    s->append(on(m.x, 4, 0.5f)).appendInterval(0.5f).setLoops(-1);
    ticks(4);
    EXPECT_FLOAT_EQ(m.x, 0.0f); // a new cycle began at 1 s
    ticks(2);
    EXPECT_FLOAT_EQ(m.x, 4.0f);
    EXPECT_EQ(s->completedLoops(), 1);
    // Ten more seconds, ten further cycles, must not end it.
    ticks(40);
    EXPECT_TRUE(s->isActive());
}

TEST_F(Sequences, CompleteJumpsToTheEnd) {
    for (bool withCallbacks : {false, true}) {
        m = {};
        m_events.clear();
        // The tweens are built anew in each pass, because completing the sequence kills it
        // together with its steps.
        auto a = on(m.x, 10, 1);
        auto b = on(m.y, 5, 1);
        completes(*a, "a");
        completes(*b, "b");
        auto s = sequence();
        s->append(a).appendCallback([this] { m_events.push_back("callback"); }).append(b);
        s->onComplete([this] { m_events.push_back("seq"); });
        tick(0.25);
        s->complete(withCallbacks);
        EXPECT_FLOAT_EQ(m.x, 10.0f);
        EXPECT_FLOAT_EQ(m.y, 5.0f);
        // b had not begun at 0.25 s, so the jump itself has to start it and read its start value
        // before setting the end.
        EXPECT_FLOAT_EQ(b->startValue(), 0.0f);
        // The flag only governs callback steps: the nested tweens and the sequence report their
        // completion either way.
        if (withCallbacks) EXPECT_EQ(m_events, (std::vector<std::string>{"a", "callback", "b", "seq"}));
        else EXPECT_EQ(m_events, (std::vector<std::string>{"a", "b", "seq"}));
        EXPECT_FALSE(s->isActive());
    }
    // kill(true) completes with the callback steps.
    m_events.clear();
    auto s = sequence();
    s->append(on(m.z, 1, 1)).appendCallback([this] { m_events.push_back("callback"); });
    s->kill(true);
    EXPECT_FLOAT_EQ(m.z, 1.0f);
    EXPECT_EQ(m_events, std::vector<std::string>{"callback"});
}

TEST_F(Sequences, KillAllFromACallbackStopsTheRunningSequence) {
    bool bStarted = false;
    auto b = to<float>(
        [&] {
            // The getter is called to read the start value, so this flag shows whether b was ever
            // begun.
            bStarted = true;
            return m.y;
        },
        [&](float v) { m.y = v; }, 5, 1);
    b->onKill([this] { m_events.push_back("b kill"); });
    auto s = sequence();
    s->append(on(m.x, 10, 1)).appendCallback([this] {
        m_events.push_back("kill all");
        // Counts top-level tweens only; the nested ones die with their sequence and are not added.
        EXPECT_EQ(engine().killAll(), 2); // this sequence and the lone tween
    });
    s->append(b);
    s->insertCallback(1.0f, [this] { m_events.push_back("after kill"); }); // same time, later step: never runs
    s->onKill([this] { m_events.push_back("seq kill"); });
    s->onComplete([this] { m_events.push_back("seq complete"); });
    // Created after s, so on the fourth tick the sequence steps first and kills this tween before
    // its own step: 3 * 0.25 s of 4 s gives 0.1875.
    auto lone = on(m.z, 1, 4);
    lone->onKill([this] { m_events.push_back("lone kill"); });
    ticks(4);
    EXPECT_FLOAT_EQ(m.x, 10.0f);
    // A sequence's nested tween reports its kill before the sequence does, and neither "after
    // kill" nor "seq complete" may appear.
    EXPECT_EQ(m_events, (std::vector<std::string>{"kill all", "b kill", "seq kill", "lone kill"}));
    ticks(4);
    EXPECT_FALSE(bStarted);
    EXPECT_FLOAT_EQ(m.y, 0.0f);
    EXPECT_FLOAT_EQ(m.z, 0.1875f); // killed before its fourth step
    EXPECT_EQ(engine().activeCount(), 0);
    // The engine goes on.
    m.z = 0;
    auto after = on(m.z, 2, 1);
    tick(0.25);
    EXPECT_FLOAT_EQ(m.z, 0.5f);
}

TEST_F(Sequences, ClearFromACallbackStopsTheRunningSequence) {
    auto s = sequence();
    // The callback at 1 s empties the engine while this very sequence is being stepped, so the
    // step must stop there and never begin the tween on y.
    s->append(on(m.x, 10, 1)).appendCallback([this] { engine().clear(); }).append(on(m.y, 5, 1));
    bool killCallback = false;
    s->onKill([&] { killCallback = true; });
    ticks(6);
    EXPECT_FALSE(s->isActive());
    // Clearing, unlike killing, ends tweens without calling their kill callbacks.
    EXPECT_FALSE(killCallback);
    EXPECT_FLOAT_EQ(m.y, 0.0f);
    // Lets go of the test's own handle; after one more tick the cleared sequence must not turn up
    // in the pool.
    s.reset();
    tick(0.25);
    EXPECT_EQ(engine().pooledCount(), 0);
    EXPECT_EQ(engine().activeCount(), 0);
}

TEST_F(Sequences, NestedSequences) {
    auto inner = sequence();
    inner->append(on(m.x, 4, 0.5f)).appendCallback([this] { m_events.push_back("inner"); });
    // The inner length counts its loops, 2 * 0.5 s, so the inner sequence fills 0.5 to 1.5 s of
    // the outer one.
    inner->setLoops(2, LoopType::Restart);
    auto outer = sequence();
    outer->append(on(m.y, 2, 0.5f)).append(inner).append(on(m.z, 1, 0.5f));
    EXPECT_FLOAT_EQ(outer->duration(), 2.0f);
    // The 0 at 1 s is the inner restart falling on a tick. At 1.5 s the inner sequence has
    // finished, so x holds 4.
    const std::vector<float> xs = {0, 0, 2, 0, 2, 4, 4, 4};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        tick(0.25);
        EXPECT_FLOAT_EQ(m.x, xs[i]) << i;
    }
    EXPECT_EQ(m_events, (std::vector<std::string>{"inner", "inner"}));
    EXPECT_FLOAT_EQ(m.y, 2.0f);
    EXPECT_FLOAT_EQ(m.z, 1.0f);
    EXPECT_FALSE(outer->isActive());
}

TEST_F(Sequences, DelaysOfNestedTweensShiftTheirSlots) {
    auto early = on(m.x, 4, 1);
    early->setDelay(-0.5f); // begins half-way in
    auto late = on(m.y, 4, 0.5f);
    late->setDelay(0.25f);
    auto s = sequence();
    // The negative delay shortens the first slot to 0.5 s and the positive one stretches the
    // second to 0.75 s, 1.25 s in all. After 0.25 s early is at 0.5 + 0.25 = 0.75, so x is 3; late
    // waits until 0.75 s.
    s->append(early).append(late);
    EXPECT_FLOAT_EQ(s->duration(), 1.25f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m.x, 3.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m.x, 4.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m.y, 0.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m.y, 2.0f);
    // A delay changed after adding moves the slot.
    auto s2 = sequence();
    auto t = on(m.z, 1, 0.5f);
    s2->append(t);
    t->setDelay(0.5f);
    EXPECT_FLOAT_EQ(s2->duration(), 1.0f);
}

// Four appends are refused with a warning each: a killed tween, a tween that already belongs to
// another sequence, the sequence itself, and a sequence that contains it, which would close a
// cycle.
TEST_F(Sequences, RefusedSteps) {
    auto s = sequence();
    auto killed = on(m.x, 1, 1);
    killed->kill();
    s->append(killed);
    auto other = sequence();
    auto t = on(m.y, 1, 1);
    other->append(t);
    s->append(t);
    s->append(s);
    auto outer = sequence();
    outer->append(s);
    s->append(outer);
    EXPECT_EQ(s->stepCount(), 0);
    EXPECT_EQ(m_log->count(engine::LogLevel::Warning, "Sequence"), 4);
    s->append(nullptr); // ignored quietly
    EXPECT_EQ(s->stepCount(), 0);
}

TEST_F(Sequences, NestedTweensAreNotControlledAlone) {
    auto a = on(m.x, 4, 1);
    auto b = on(m.y, 4, 1);
    auto s = sequence();
    s->append(a).join(b);
    // Pause and complete on a nested tween do nothing, since the sequence alone drives its time.
    // Kill is the exception below: x stays at 1 while y runs on to the end.
    a->pause();
    a->complete();
    EXPECT_FLOAT_EQ(m.x, 0.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(m.x, 1.0f);
    a->kill(); // the sequence skips it from now on
    ticks(3);
    EXPECT_FLOAT_EQ(m.x, 1.0f);
    EXPECT_FLOAT_EQ(m.y, 4.0f);
    EXPECT_FALSE(s->isActive());
}

TEST_F(Sequences, BackwardsPassesCallbacksAgainAndStopsAtTheStart) {
    auto s = sequence();
    s->append(on(m.x, 4, 0.5f)).appendCallback([this] { m_events.push_back("mid"); }).append(on(m.y, 4, 0.5f));
    // Without this the sequence would be killed on completing and could not be played backwards.
    s->setAutoKill(false);
    ticks(4);
    EXPECT_TRUE(s->isComplete());
    EXPECT_EQ(count("mid"), 1);
    s->playBackwards();
    tick(0.25);
    EXPECT_FLOAT_EQ(m.y, 2.0f);
    tick(0.25);
    tick(0.25);
    EXPECT_EQ(count("mid"), 2);
    EXPECT_FLOAT_EQ(m.x, 2.0f);
    // The first of these ticks reaches 0 and the second changes nothing. At the start the sequence
    // stops, no longer complete but still alive for another play.
    ticks(2);
    EXPECT_FLOAT_EQ(m.x, 0.0f);
    EXPECT_FLOAT_EQ(m.y, 0.0f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isComplete());
    EXPECT_TRUE(s->isActive());
}

TEST_F(Sequences, RewindAllAndRestartAll) {
    auto lone = on(m.z, 4, 1);
    lone->setDelay(0.25f);
    auto s = sequence();
    s->append(on(m.x, 4, 1)).append(on(m.y, 4, 1));
    s->setAutoKill(false);
    ticks(6);
    EXPECT_FLOAT_EQ(m.y, 2.0f);
    EXPECT_FLOAT_EQ(m.z, 4.0f * 1.0f); // lone finished at 1.25 s and was killed
    auto kept = on(m.z, 8, 1);
    kept->setDelay(0.5f);
    ticks(3);
    EXPECT_FLOAT_EQ(m.z, 5.0f);
    // Two are left to rewind: the sequence, which finished at 2 s but was kept, and kept itself. z
    // returns to 4, the value kept started from, not to 0.
    EXPECT_EQ(engine().rewindAll(), 2);
    EXPECT_FLOAT_EQ(m.x, 0.0f);
    EXPECT_FLOAT_EQ(m.y, 0.0f);
    EXPECT_FLOAT_EQ(m.z, 4.0f);
    EXPECT_TRUE(s->isActive());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(kept->isPlaying());
    tick(0.25);
    EXPECT_FLOAT_EQ(m.x, 0.0f);
    // Rewinding left both paused, so the tick before this moved nothing. Restarting sets them
    // playing from the start, with the delay of kept counted afresh: 0.5 s of waiting, then 0.25 s
    // of moving from 4 to 5.
    EXPECT_EQ(engine().restartAll(), 2);
    tick(0.25);
    EXPECT_FLOAT_EQ(m.x, 1.0f);
    EXPECT_FLOAT_EQ(m.z, 4.0f); // its delay runs again
    ticks(2);
    EXPECT_FLOAT_EQ(m.z, 5.0f);
}

TEST_F(Sequences, ByTargetSeesTopLevelTweensOnly) {
    // Only the addresses matter here: a target is a key to look tweens up by.
    int owner = 0, nestedTarget = 0;
    auto s = sequence();
    auto nested = on(m.x, 4, 1);
    nested->setTarget(&nestedTarget);
    s->append(nested).setTarget(&owner);
    EXPECT_TRUE(engine().isTweening(&owner));
    EXPECT_FALSE(engine().isTweening(&nestedTarget));
    EXPECT_EQ(engine().kill(&nestedTarget), 0);
    tick(0.25);
    // Killing with completion runs the nested tween to its end, so x is 4 although only a quarter
    // had played.
    EXPECT_EQ(engine().kill(&owner, true), 1);
    EXPECT_FLOAT_EQ(m.x, 4.0f);
    EXPECT_FALSE(engine().isTweening(&owner));
}

} // namespace
