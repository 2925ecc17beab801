// Breathing loops, beats and battle motions, and the counting tweens of
// TweenUtils on the manual clock. Integer counts are worked by hand from
// start + (end - start) * c(t), the nearest integer with halves to even.
#include "support/engine/EngineFixture.h"

#include "script/TweenUtils.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Client::Library::TweenUtils;
using engine::LogLevel;
using namespace engine::tween;

namespace {

// Durations become frame counts on the manual clock: 0.15 s is 9 frames at 60 a second. Callbacks
// write into events, and the tests compare that list with the scale, position or alpha reached at
// the same frame.
class TweenBeatsTest : public vesk::testing::EngineTest {
protected:
    // The tween engine is one shared instance, so a loop left running by one test would go on into
    // the next. The reset at both ends also drops tweens whose callbacks still point at this
    // fixture.
    TweenBeatsTest() { TweenEngine::instance().reset(); }
    ~TweenBeatsTest() override { TweenEngine::instance().reset(); }

    engine::Transform* object(const char* name = "beat") { return engine::SceneObject::create(name)->transform(); }
    // The counting tests pass 8 or 4 frames a second because 1/8 and 1/4 are exact in binary,
    // which 1/60 is not.
    void frames(int n, int fps = 60) { ticks(n, 1.0 / fps); }
    static void expectScale(engine::Transform* t, float x, float y, float z, const std::string& what) {
        EXPECT_NEAR(t->localScale().x, x, 1e-4) << what;
        EXPECT_NEAR(t->localScale().y, y, 1e-4) << what;
        EXPECT_NEAR(t->localScale().z, z, 1e-4) << what;
    }
    std::vector<std::string> events;
    Client::Library::ActionDelegate note(const std::string& e) {
        return [this, e] { events.push_back(e); };
    }
};

TEST_F(TweenBeatsTest, BreatheFxShrinksThenSwingsForEver) {
    auto* t = object();
    auto shrink = TweenUtils::PlayBreatheFx(t, 0.1f, 2);
    // With 0.1 and 2 s the shrink from 1 to 0.9 takes half the time, 60 frames. The swing between
    // 0.9 and 1.1 then takes 120 frames each way.
    frames(30);
    expectScale(t, 0.95f, 0.95f, 0.95f, "linear half way down");
    frames(30);
    expectScale(t, 0.9f, 0.9f, 0.9f, "small");
    frames(120);
    expectScale(t, 1.1f, 1.1f, 1.1f, "large after 2 s");
    frames(60);
    expectScale(t, 1.0f, 1.0f, 1.0f, "on the way back");
    frames(60);
    expectScale(t, 0.9f, 0.9f, 0.9f, "small again");
    EXPECT_TRUE(TweenEngine::instance().isTweening(t));
    TweenUtils::DoKill(t); // the breathing is reachable through the transform
    EXPECT_FALSE(TweenEngine::instance().isTweening(t));
}

TEST_F(TweenBeatsTest, KillingTheShrinkStopsEverything) {
    auto* t = object();
    t->setLocalScale({2, 2, 2});
    auto shrink = TweenUtils::PlayBreatheFx(t, 0.5f, 1);
    // The shrink lasts 0.5 s here, so 15 frames stop it half way. Killing the returned tween must
    // also keep the swing that would follow from starting.
    frames(15);
    TweenUtils::DoKill(shrink);
    const glm::vec3 at = t->localScale();
    frames(120);
    EXPECT_EQ(t->localScale(), at);
    EXPECT_FALSE(TweenEngine::instance().isTweening(t));
}

TEST_F(TweenBeatsTest, BreatheTakesTheLargeValueFromY) {
    auto* t = object();
    t->setLocalScale({2, 3, 1});
    // From (2, 3, 1) with 0.1, the small value is 2 * 0.9 = 1.8 and the middle one 2, both from x,
    // while the large one is 3 * 1.1 = 3.3 from y. z stays 1.
    auto seq = TweenUtils::PlayBreathe(t, 0.1f, 2);
    // x and y alike, 0.5 s each, and again from 2 s on (at the turn of a
    // loop the first step shows its start).
    const float steps[] = {1.8f, 2.0f, 3.3f, 0, 1.8f, 2.0f, 3.3f};
    for (int i = 0; i < 7; ++i) {
        frames(30);
        // Index 3 falls on 2 s, the turn of the loop; its 0 in the table is a filler and is not
        // compared.
        if (i != 3) expectScale(t, steps[i], steps[i], 1, "step " + std::to_string(i));
    }
    EXPECT_TRUE(seq->isActive());
    TweenUtils::DoKill(seq);
    EXPECT_FALSE(TweenEngine::instance().isTweening(t));
}

TEST_F(TweenBeatsTest, ScaleForBeatsGoesAndComesBackThenFinishesOnce) {
    auto* t = object();
    // Two loops are one way up and one way back, 9 frames each. The callback belongs to the end of
    // the last loop, so nothing is noted at the top.
    TweenUtils::ScaleForBeats(t, 1.2f, 1.2f, 0.15f, 2, note("done"));
    frames(9);
    expectScale(t, 1.2f, 1.2f, 1, "up");
    EXPECT_TRUE(events.empty());
    frames(9);
    expectScale(t, 1, 1, 1, "back");
    EXPECT_EQ(events, std::vector<std::string>{"done"});
    frames(30);
    EXPECT_EQ(events.size(), 1u);

    auto* endless = object("endless");
    // With -1 loops there is no end: 120 frames are 20 ways of 6 frames, and the callback has
    // still not come.
    auto e = TweenUtils::ScaleForBeats(endless, 2, 2, 0.1f, -1, note("never"));
    frames(120);
    EXPECT_TRUE(e->isActive());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TweenBeatsTest, ScaleForBeatsGuardsItsCallback) {
    auto* t = object();
    // The exception is logged at Error level with its bare message, and the tween still ends after
    // its 6 frames. A throwing hit callback of BattleNormalAttack is logged at Exception level
    // instead.
    auto tween = TweenUtils::ScaleForBeats(t, 2, 2, 0.1f, 1, [] { throw std::runtime_error("beat failed"); });
    frames(6);
    EXPECT_EQ(m_log->messages(LogLevel::Error), std::vector<std::string>{"beat failed"});
    EXPECT_FALSE(tween->isActive());
}

TEST_F(TweenBeatsTest, BattleMoveScaleWithoutAFade) {
    auto* t = object();
    t->setPosition({0, 0, 4});
    // A start alpha of -1 means no fade, so a null mask will do and the finish comes with the end
    // of the move, at frame 30.
    TweenUtils::BattleDSMoveScale(t, 10, 20, 2, 3, 0.5f, nullptr, -1, 1, note("finished"));
    frames(29);
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"finished"});
    expectScale(t, 2, 3, 3, "z takes the y scale");
    EXPECT_EQ(t->position(), glm::vec3(10, 20, 4));
}

TEST_F(TweenBeatsTest, BattleMoveScaleFadesTheMask) {
    for (float begin : {0.0f, -0.5f}) { // -0.5 lies above -1: it fades too
        TweenEngine::instance().reset();
        events.clear();
        auto* t = object();
        auto* maskObject = engine::SceneObject::create("mask");
        auto* group = maskObject->addComponent<engine::ui::CanvasGroup>();
        // 0.3 differs from both start values, so the check at frame 30 shows that the sequence
        // itself writes the start alpha.
        group->setAlpha(0.3f);
        TweenUtils::BattleDSMoveScale(t, 1, 1, 1, 1, 0.5f, maskObject->transform(), begin, 1, note("finished"));
        frames(30);
        EXPECT_FLOAT_EQ(group->alpha(), begin) << begin; // set when the move ends
        frames(15);
        // From -0.5 this is -0.5 + 1.5 * 0.75 = 0.625. The fade takes another 0.5 s after the
        // move, so 15 frames reach its middle.
        EXPECT_NEAR(group->alpha(), begin + (1 - begin) * 0.75f, 1e-4) << begin; // out-quad half way
        EXPECT_TRUE(events.empty());
        frames(15);
        EXPECT_FLOAT_EQ(group->alpha(), 1) << begin;
        EXPECT_EQ(events, std::vector<std::string>{"finished"});
    }
}

TEST_F(TweenBeatsTest, BattleMoveScaleWithAFadeAndNoCanvasGroupSaysSo) {
    auto* t = object();
    // A start alpha of 0 asks for a fade. The failure is logged once and the finish is not noted,
    // even after twice the 6 frames of the move.
    TweenUtils::BattleDSMoveScale(t, 1, 1, 1, 1, 0.1f, object("bare"), 0, 1, note("finished"));
    frames(12);
    EXPECT_EQ(m_log->count(LogLevel::Exception, "the mask has no canvas group"), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(TweenBeatsTest, NormalAttackSwellsHitsAndShrinksToOne) {
    auto* t = object();
    // Starting at 2 shows that the way back leads to 1 and not to the scale the object had before.
    t->setLocalScale({2, 2, 2});
    TweenUtils::BattleNormalAttack(t, 1.3f, 1.3f, 0.1f, note("hit"), note("done"));
    frames(6);
    expectScale(t, 1.3f, 1.3f, 1, "swollen");
    EXPECT_EQ(events, std::vector<std::string>{"hit"});
    frames(3);
    // Three of six frames: out-quad has covered 0.75 of the way from 1.3 to 1, so a quarter of 0.3
    // is left, giving 1.075.
    expectScale(t, 1 + 0.3f * 0.25f, 1 + 0.3f * 0.25f, 1, "out-quad half way back");
    frames(3);
    expectScale(t, 1, 1, 1, "back at 1");
    EXPECT_EQ(events, (std::vector<std::string>{"hit", "done"}));
}

TEST_F(TweenBeatsTest, KillingABattleSequenceSkipsItsCompletionStep) {
    auto* t = object();
    auto seq = TweenUtils::BattleNormalAttack(t, 1.3f, 1.3f, 0.2f, note("hit"), note("done"));
    frames(3);
    TweenUtils::DoKill(seq);
    frames(60);
    EXPECT_TRUE(events.empty());
    auto* maskObject = engine::SceneObject::create("mask");
    auto* group = maskObject->addComponent<engine::ui::CanvasGroup>();
    group->setAlpha(0.3f);
    auto ds = TweenUtils::BattleDSMoveScale(t, 1, 1, 1, 1, 0.5f, maskObject->transform(), 0, 1, note("finished"));
    // The kill comes at frame 10 of a 30 frame move, before the start alpha is written, so the
    // mask keeps its 0.3.
    frames(10);
    TweenUtils::DoKill(ds);
    frames(60);
    EXPECT_FLOAT_EQ(group->alpha(), 0.3f);
    EXPECT_TRUE(events.empty());
}

TEST_F(TweenBeatsTest, AFailingActionSkipsTheRestOfTheStep) {
    auto* t = object();
    // The hit callback runs before the way back is started. When it throws, the scale stays at 1.5
    // and the finish is not called, though 30 frames would cover both halves of 6.
    TweenUtils::BattleNormalAttack(
        t, 1.5f, 1.5f, 0.1f, [] { throw std::runtime_error("hit failed"); }, note("done"));
    frames(30);
    expectScale(t, 1.5f, 1.5f, 1, "no scale back");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(m_log->count(LogLevel::Exception, "hit failed"), 1);
}

// ---- counting ----

class TweenCountTest : public TweenBeatsTest {
protected:
    // Counts pile up in values, so a test that runs several counters has to clear the list in
    // between.
    Client::Library::ActionIntDelegate collect() {
        return [this](int x) { values.push_back(x); };
    }
    std::vector<int> values;
    int finished = 0;
};

TEST_F(TweenCountTest, ACounterHandsOutTheNearestIntegerOfEachStep) {
    // 0 to 5 over 1 s with the default out-quad, at 8 frames a second:
    // 5 k (16 - k) / 64 = 1.17, 2.19, 3.05, 3.75, 4.30, 4.69, 4.92, 5.
    TweenUtils::IntValueChange(0, 5, 1, collect(), [this] { ++finished; });
    frames(8, 8);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 4, 5, 5, 5}));
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenCountTest, ExactHalvesGoToTheEvenNeighbour) {
    struct Case {
        int start, end;
        std::vector<int> values;
    };
    // The linear ease gives shares of k / 8, exact in binary, so 2.5 and 3.5 are true ties: 2.5
    // goes down to 2 and 3.5 up to 4.
    const Case cases[] = {
        // 0.625, 1.25, 1.875, 2.5, 3.125, 3.75, 4.375, 5
        {0, 5, {1, 1, 2, 2, 3, 4, 4, 5}},
        // 0.875, 1.75, 2.625, 3.5, 4.375, 5.25, 6.125, 7
        {0, 7, {1, 2, 3, 4, 4, 5, 6, 7}},
        // counting down: 8.75, 7.5, 6.25, 5, 3.75, 2.5, 1.25, 0
        {10, 0, {9, 8, 6, 5, 4, 2, 1, 0}},
        // -0.5, -1, -1.5, ..., -4: halves to even
        {0, -4, {0, -1, -2, -2, -2, -3, -4, -4}},
    };
    for (const auto& c : cases) {
        values.clear();
        auto t = TweenUtils::IntValueChange(c.start, c.end, 1, collect(), nullptr);
        // The ease is replaced before the first frame, so no step is worked out with the default
        // out-quad.
        t->setEase(Ease::Linear); // as a script may do with the returned tween
        frames(8, 8);
        EXPECT_EQ(values, c.values) << c.start << " to " << c.end;
    }
}

TEST_F(TweenCountTest, EveryStepCallsBackAlsoWithoutAChange) {
    TweenUtils::IntValueChange(5, 5, 1, collect(), [this] { ++finished; });
    frames(60);
    // The parentheses matter: this is sixty entries of 5, one per frame, where braces would give
    // the two entries 60 and 5.
    EXPECT_EQ(values, std::vector<int>(60, 5));
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenCountTest, FailingCallbacksAreLoggedEveryStepAndTheCountGoesOn) {
    TweenUtils::IntValueChange(
        0, 4, 0.5f, [](int x) { throw std::runtime_error("step " + std::to_string(x)); }, [this] { ++finished; });
    // Four frames of 1/8 s cover the 0.5 s. Out-quad gives 1.75, 3, 3.75 and 4, hence the steps 2,
    // 3, 4 and 4.
    frames(4, 8);
    EXPECT_EQ(m_log->messages(LogLevel::Error), (std::vector<std::string>{"step 2", "step 3", "step 4", "step 4"}));
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenCountTest, KillingACounterCallsNoFinish) {
    auto a = TweenUtils::IntValueChange(0, 9, 1, collect(), [this] { ++finished; });
    auto* owner = engine::SceneObject::create("owner")->transform();
    auto b = TweenUtils::IntValueChangeWithOwner(
        0, 9, 1, collect(), [this] { ++finished; }, owner);
    // Ten frames lie well inside the 1 s, and the 60 after the kill run past its end: a kill does
    // not count as a finish, with or without an owner.
    frames(10);
    TweenUtils::DoKill(a);
    TweenUtils::DoKill(b);
    frames(60);
    EXPECT_EQ(finished, 0);
}

TEST_F(TweenCountTest, WithoutAnOwnerTheFirstStepStopsTheCounter) {
    // A null owner stops the tween at its first step, before a value is handed out, and leaves
    // neither a finish nor an Error line.
    auto t = TweenUtils::IntValueChangeWithOwner(
        0, 9, 1, collect(), [this] { ++finished; }, nullptr);
    frames(1);
    EXPECT_FALSE(t->isActive());
    frames(60);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(m_log->messages(LogLevel::Error).empty());
}

TEST_F(TweenCountTest, AnOwnerDestroyedHalfwayStopsTheCountSilently) {
    auto* owner = engine::SceneObject::create("screen");
    auto* component = owner->addComponent<engine::ui::CanvasGroup>();
    // The owner is a component here. Destroying its scene object destroys it too, and that ends
    // the count.
    auto t = TweenUtils::IntValueChangeWithOwner(
        0, 8, 1, collect(), [this] { ++finished; }, component);
    t->setEase(Ease::Linear);
    frames(4, 8);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4}));
    engine::destroy(owner); // takes effect at the end of the next frame
    frames(8, 8);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5})); // the last one before the destruction
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(t->isActive());

    // With the owner alive the finish comes once.
    auto* alive = engine::SceneObject::create("alive")->transform();
    values.clear();
    TweenUtils::IntValueChangeWithOwner(
        0, 2, 0.25f, collect(), [this] { ++finished; }, alive);
    frames(2, 8);
    EXPECT_EQ(values, (std::vector<int>{2, 2})); // out-quad at half way: 2 * 0.75 = 1.5, the even 2
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenCountTest, DoNumberHandsTheExactEndToItsFinish) {
    // The lambdas below hold these local lists by reference, so a sequence has to end or be killed
    // before the test returns; the fixture's reset comes later than that.
    std::vector<float> loop;
    std::vector<float> end;
    auto seq = TweenUtils::DoNumber(
        0, 100, 1, [&](float v) { loop.push_back(v); }, [&](float v) { end.push_back(v); });
    frames(4, 4);
    ASSERT_EQ(loop.size(), 4u);
    EXPECT_NEAR(loop[0], 100 * (1 - 0.75 * 0.75), 1e-3); // out-quad at 0.25
    EXPECT_NEAR(loop[1], 75, 1e-3);
    EXPECT_NEAR(loop[2], 100 * (1 - 0.25 * 0.25), 1e-3);
    EXPECT_EQ(end, std::vector<float>{100});
    EXPECT_FALSE(seq->isActive());

    // The last step and the finish get the end itself, also where
    // 1 + (1e-8 - 1) * 1 in single precision would be 0.
    loop.clear();
    end.clear();
    TweenUtils::DoNumber(
        1, 1e-8f, 0.5f, [&](float v) { loop.push_back(v); }, [&](float v) { end.push_back(v); });
    frames(2, 4);
    ASSERT_EQ(loop.size(), 2u);
    // Floats just below 1 lie about 6e-8 apart, so 1e-8 - 1 rounds to -1 and the sum to 0. An
    // exact comparison is needed to tell the two apart.
    EXPECT_EQ(loop[1], 1e-8f);
    EXPECT_EQ(end, std::vector<float>{1e-8f});

    // Killing the sequence stops the counter.
    end.clear();
    // The loop callback may be null. One frame of 0.25 s leaves the 1 s count unfinished when it
    // is killed.
    auto other = TweenUtils::DoNumber(5, 6, 1, nullptr, [&](float v) { end.push_back(v); });
    frames(1, 4);
    TweenUtils::DoKill(other);
    frames(8, 4);
    EXPECT_TRUE(end.empty());
}

} // namespace
