// The move and scale builders of TweenUtils, the ease codes they pass on and
// the guarded finish call, on the manual clock. Expected values come from
// the curves' formulas: out-quad c(t) = 1 - (1 - t)^2, out-back with
// s = 1.70158: c(t) = (t - 1)^2 ((s + 1)(t - 1) + s) + 1.
#include "support/engine/EngineFixture.h"

#include "script/TweenUtils.h"
#include "script/Vector3ForLua.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Client::Library::TweenUtils;
using engine::LogLevel;
using namespace engine::tween;

namespace {

// The argument is the share of the duration, 0 to 1, not seconds. At half time the result is 1 -
// 0.5 * 0.5 = 0.75, so a move from 2 to 12 then stands at 9.5.
double outQuad(double t) { return 1 - (1 - t) * (1 - t); }
// Shifting t by -1 first puts the end of the curve at zero, where the product vanishes and exactly
// 1 is left. At half time: 0.25 * (2.70158 * -0.5 + 1.70158) = 0.0876975, plus 1. Results above 1
// are the overshoot.
double outBack(double t) {
    const double s = 1.70158;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

// The tween engine is one shared instance that outlives a test, so the fixture resets it on both
// sides: before, against what other tests left behind, and after, while the members that callbacks
// point to still exist. Tests start a builder, advance the clock with seconds() and read the
// transform back.
class TweenMotionTest : public vesk::testing::EngineTest {
protected:
    TweenMotionTest() { TweenEngine::instance().reset(); }
    ~TweenMotionTest() override { TweenEngine::instance().reset(); }

    engine::Transform* object(const char* name = "mover") { return engine::SceneObject::create(name)->transform(); }
    // Time passes in whole frames. Adding 0.5 before the cast rounds to the nearest frame, so a
    // product that falls just below a whole number does not lose one: 0.15 s at 60 fps is 9
    // frames.
    void seconds(double s, int fps = 60) { ticks(static_cast<int>(s * fps + 0.5), 1.0 / fps); }
    // The delegate holds a pointer to the fixture and must not run after it is gone. Several
    // tweens may share the count, so a test that gives it to two of them expects 2.
    Client::Library::ActionDelegate counter() {
        return [this] { ++finished; };
    }
    std::vector<std::string> errors() const { return m_log->messages(LogLevel::Error); }

    int finished = 0;
};

// Both elements start at z = 5 with ease code 1, linear. Half way, MoveTo has brought z from 5 to
// 2.5 on its way to 0, while the other builder leaves the depth alone.
TEST_F(TweenMotionTest, MoveToTakesZToZeroAndMoveToNoZKeepsIt) {
    auto* a = object("a");
    auto* b = object("b");
    a->setLocalPosition({0, 0, 5});
    b->setLocalPosition({0, 0, 5});
    TweenUtils::MoveTo(a, 10, 20, 1, counter(), 1);
    TweenUtils::MoveToNoZ(b, 10, 20, 1, counter(), 1);
    seconds(0.5);
    EXPECT_NEAR(a->localPosition().x, 5.0f, 1e-5);
    EXPECT_NEAR(a->localPosition().z, 2.5f, 1e-5); // moves in depth too
    EXPECT_NEAR(b->localPosition().z, 5.0f, 1e-6);
    seconds(0.5);
    EXPECT_EQ(a->localPosition(), glm::vec3(10, 20, 0));
    EXPECT_EQ(b->localPosition(), glm::vec3(10, 20, 5));
    EXPECT_EQ(finished, 2);
}

TEST_F(TweenMotionTest, MoveToXPlacesTheStartAtOnceAndKeepsTheOtherAxes) {
    auto* t = object();
    t->setLocalPosition({3, 4, 5});
    auto tween = TweenUtils::MoveToX(t, -10, 30, 1, nullptr, 1);
    EXPECT_EQ(t->localPosition(), glm::vec3(-10, 4, 5)); // before any frame
    seconds(0.5);
    // Writing y and z in mid-flight shows that an update sets x and leaves the other axes as it
    // finds them. A tween that had stored the whole start vector would put 4 and 5 back.
    t->setLocalPosition({t->localPosition().x, 7, 8}); // moved on y and z meanwhile
    seconds(0.25);
    EXPECT_NEAR(t->localPosition().x, 20.0f, 1e-4); // -10 + 40 * 0.75
    EXPECT_EQ(t->localPosition().y, 7.0f);
    EXPECT_EQ(t->localPosition().z, 8.0f);

    // Start equal to end: placed there, and the tween does not move it.
    auto* s = object("same");
    s->setLocalPosition({9, 1, 2});
    TweenUtils::MoveToX(s, 4, 4, 0.5f, nullptr, 6);
    EXPECT_EQ(s->localPosition(), glm::vec3(4, 1, 2));
    seconds(0.25);
    EXPECT_EQ(s->localPosition(), glm::vec3(4, 1, 2));
}

// No start value is passed, so the tween runs from the y it finds: 2 + 10 * 0.75 = 9.5 at half
// time. The x written half way must survive to the end.
TEST_F(TweenMotionTest, MoveToYMovesOnlyY) {
    auto* t = object();
    t->setLocalPosition({1, 2, 3});
    TweenUtils::MoveToY(t, 12, 1, counter(), 6);
    seconds(0.5);
    EXPECT_NEAR(t->localPosition().y, 2 + 10 * outQuad(0.5), 1e-4);
    t->setLocalPosition({-6, t->localPosition().y, 3});
    seconds(0.5);
    EXPECT_EQ(t->localPosition(), glm::vec3(-6, 12, 3));
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenMotionTest, MoveToByWorldSetsTheWorldZToZero) {
    auto* parent = object("parent");
    parent->setPosition({100, 50, 30});
    auto* t = object("child");
    t->setParent(parent, false);
    t->setLocalPosition({1, 1, 1});
    TweenUtils::MoveToByWorld(t, 10, 20, 0.5f, nullptr, 1);
    seconds(0.5);
    EXPECT_EQ(t->position(), glm::vec3(10, 20, 0));
    // The parent has no rotation or scale, so the local position is the world goal less the
    // parent's position: 10 - 100, 20 - 50 and 0 - 30.
    EXPECT_EQ(t->localPosition(), glm::vec3(-90, -30, -30));
}

TEST_F(TweenMotionTest, MoveToByAnchoredMovesTheAnchoredPosition) {
    // The object is created with a RectTransform as its transform, which is what makes the
    // downcast valid. With a plain Transform it would be undefined behaviour.
    auto* rect = static_cast<engine::ui::RectTransform*>(
        engine::SceneObject::create<engine::ui::RectTransform>("panel")->transform());
    rect->setAnchoredPosition({10, 10});
    TweenUtils::MoveToByAnchored(rect, 50, -30, 1, counter(), 6);
    seconds(0.5);
    EXPECT_NEAR(rect->anchoredPosition().x, 10 + 40 * outQuad(0.5), 1e-4);
    EXPECT_NEAR(rect->anchoredPosition().y, 10 - 40 * outQuad(0.5), 1e-4);
    seconds(0.5);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(50, -30));
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenMotionTest, MoveLeftRightSwingsUntilKilled) {
    auto* t = object();
    auto tween = TweenUtils::MoveLeftRight(t, 5, 0.5f);
    seconds(0.5);
    EXPECT_FLOAT_EQ(t->localPosition().x, 5.0f);
    seconds(0.5);
    EXPECT_FLOAT_EQ(t->localPosition().x, 0.0f);
    seconds(0.25); // forwards again: out-quad at half way
    EXPECT_NEAR(t->localPosition().x, 5 * outQuad(0.5), 1e-4);
    // Ten seconds are twenty more legs of 0.5 s, so the swing is again half way through a forward
    // leg, at about 3.75. Killing it there, away from both ends, means any further movement would
    // show in the last check.
    seconds(10);
    EXPECT_TRUE(tween->isActive());
    TweenUtils::DoKill(t);
    EXPECT_FALSE(tween->isActive());
    const float x = t->localPosition().x;
    seconds(0.5);
    EXPECT_EQ(t->localPosition().x, x);
}

// The start scale is written at the call, so no frame shows the old size of 3. The same write sets
// z to 1, where it stays, while x and y follow out-back past the goal and return.
TEST_F(TweenMotionTest, ScaleFromToValueShowsFromNothingAndOvershoots) {
    auto* t = object();
    t->setLocalScale({3, 3, 3});
    TweenUtils::ScaleFromToValue(t, 0, 1, 0.3f, counter());
    EXPECT_EQ(t->localScale(), glm::vec3(0, 0, 1)); // at the call
    seconds(0.15);
    EXPECT_NEAR(t->localScale().x, outBack(0.5), 1e-4); // 1.0876975: past 1
    EXPECT_GT(t->localScale().x, 1.0f);
    EXPECT_EQ(t->localScale().z, 1.0f);
    seconds(0.15);
    EXPECT_EQ(t->localScale(), glm::vec3(1, 1, 1));
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenMotionTest, ScaleAllFromToValueScalesEveryAxis) {
    auto* t = object();
    TweenUtils::ScaleAllFromToValue(t, 2, 4, 1, counter());
    EXPECT_EQ(t->localScale(), glm::vec3(2, 2, 2));
    seconds(0.5);
    EXPECT_NEAR(t->localScale().z, 2 + 2 * outQuad(0.5), 1e-4); // 3.5
    seconds(0.5);
    EXPECT_EQ(t->localScale(), glm::vec3(4, 4, 4));
}

TEST_F(TweenMotionTest, ScaleToSetsZToOneAndScaleToXYZCopiesTheVectorAtTheCall) {
    auto* a = object("a");
    a->setLocalScale({1, 1, 7});
    TweenUtils::ScaleTo(a, 2, 3, 0.5f, counter());
    auto* b = object("b");
    auto v = Client::Library::Vector3ForLua::CreateVector3ForLua(2, 3, 4);
    TweenUtils::ScaleToXYZ(b, v, 0.5f);
    v->x = 100; // later changes do not reach the tween
    seconds(0.5);
    EXPECT_EQ(a->localScale(), glm::vec3(2, 3, 1));
    EXPECT_EQ(b->localScale(), glm::vec3(2, 3, 4));
    // The counter was given to ScaleTo alone, hence one call although two tweens have ended.
    EXPECT_EQ(finished, 1);
    EXPECT_THROW(TweenUtils::ScaleToXYZ(b, nullptr, 1), std::invalid_argument);
}

// An argument of 0.4 gives three steps of 0.2 s, 0.6 s in all. The y scale of 3 is not kept: both
// axes go through 2.2 and 1.8 and end at the old x of 2.
TEST_F(TweenMotionTest, ScaleInAndOutPopsInThreeStepsTakingYFromX) {
    auto* t = object();
    t->setLocalScale({2, 3, 1});
    auto seq = TweenUtils::ScaleInAndOut(t, 0.4f);
    EXPECT_FLOAT_EQ(seq->duration(), 0.6f);
    seconds(0.2);
    EXPECT_NEAR(t->localScale().x, 2.2f, 1e-5);
    EXPECT_NEAR(t->localScale().y, 2.2f, 1e-5);
    EXPECT_EQ(t->localScale().z, 1.0f);
    seconds(0.2);
    EXPECT_NEAR(t->localScale().x, 1.8f, 1e-5);
    EXPECT_NEAR(t->localScale().y, 1.8f, 1e-5);
    seconds(0.2);
    EXPECT_EQ(t->localScale(), glm::vec3(2, 2, 1));
    EXPECT_FALSE(seq->isActive());
}

TEST_F(TweenMotionTest, EaseCodesArePassedOnUnchanged) {
    // The element at 0.5 s of a 1 s move from 0 to 100, by code.
    struct Case {
        int code;
        // Position at half time, which is also the curve's value in percent. It may exceed 100:
        // out-back gives about 108.77.
        double at;
    };
    const Case cases[] = {
        {0, 75},      // unset: the default out-quad
        {1, 50},      // linear
        {5, 25},      // in-quad
        {6, 75},      // out-quad
        {7, 50},      // in-out-quad
        {13, 50},     // in-out-quart
        {15, 96.875}, // out-quint: 1 - 0.5^5
        {27, 100 * outBack(0.5)},
        {36, 100}, // zero: at the end at once
        {38, 75},  // outside the table: the default
    };
    for (const auto& c : cases) {
        auto* t = object();
        TweenUtils::MoveToX(t, 0, 100, 1, nullptr, c.code);
        seconds(0.5);
        EXPECT_NEAR(t->localPosition().x, c.at, 1e-3) << "code " << c.code;
        TweenUtils::DoKill(t);
    }
    // Codes 1, 7 and 13 all stand at 50 at half time, so positions cannot tell them apart; reading
    // the stored ease does. Code 0 must come back as 0, so the builder does not swap in the
    // default itself.
    for (int code = 0; code <= 37; ++code) {
        auto* t = object();
        EXPECT_EQ(static_cast<int>(TweenUtils::MoveTo(t, 1, 1, 1, nullptr, code)->ease()), code);
        EXPECT_EQ(static_cast<int>(TweenUtils::MoveToByWorld(t, 1, 1, 1, nullptr, code)->ease()), code);
    }
}

// The exception must not leave the frame update: its message goes to the error log and the tween
// still reaches its end state. The extra half second shows that the failed call is not tried
// again.
TEST_F(TweenMotionTest, AFailingFinishLogsItsMessageOnceAndTheTweenCompletes) {
    auto* t = object();
    int calls = 0;
    auto tween = TweenUtils::MoveTo(
        t, 4, 0, 0.5f,
        [&] {
            ++calls;
            throw std::runtime_error("finish went wrong");
        },
        1);
    seconds(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errors(), std::vector<std::string>{"finish went wrong"}); // the message and nothing else
    EXPECT_EQ(t->localPosition().x, 4.0f);
    EXPECT_FALSE(tween->isActive());
    EXPECT_TRUE(tween->isComplete());
    seconds(0.5);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenMotionTest, UpdateCallbackRunsEveryUpdateAndItsFailuresAreLoggedEachTime) {
    auto* t = object();
    int updates = 0;
    TweenUtils::MoveToWithUpdateCBK(
        t, 6, 6, 0.25f,
        [&] {
            // Even-numbered updates throw. Of 15 updates these are 2, 4, up to 14, which makes the
            // 7 logged errors. A throwing update neither stops the movement nor holds back the
            // finish call.
            if (++updates % 2 == 0) throw std::runtime_error("odd frame");
        },
        counter(), 1);
    seconds(0.25); // 15 frames
    EXPECT_EQ(updates, 15);
    EXPECT_EQ(errors().size(), 7u);
    EXPECT_EQ(errors()[0], "odd frame");
    EXPECT_EQ(t->localPosition(), glm::vec3(6, 6, 0));
    EXPECT_EQ(finished, 1);
}

// Completing early ends on the end value with one finish call; killing
// calls nothing and leaves the element where it was: at any frame rate.
TEST_F(TweenMotionTest, CompletedEarlyOrKilledAtThirtySixtyAndTwoHundredFortyFps) {
    for (int fps : {30, 60, 240}) {
        // The engine and the count start afresh for each rate, or tweens and finish calls of the
        // previous round would reach into this one. Half a second is 15, 30 or 120 frames.
        TweenEngine::instance().reset();
        finished = 0;
        auto* done = object("done");
        auto* cut = object("cut");
        auto* full = object("full");
        TweenUtils::MoveTo(done, 30, -12, 1, counter(), 6);
        auto killed = TweenUtils::MoveTo(cut, 30, -12, 1, counter(), 6);
        TweenUtils::ScaleTo(full, 1.5f, 0.5f, 1, counter());
        seconds(0.5, fps);
        EXPECT_NEAR(cut->localPosition().x, 30 * outQuad(0.5), 1e-3) << fps;
        TweenUtils::DoKill(done, true);
        EXPECT_EQ(done->localPosition(), glm::vec3(30, -12, 0)) << fps;
        EXPECT_EQ(finished, 1) << fps;
        TweenUtils::DoKill(killed);
        // The killed element rests at about (22.5, -9, 0), three quarters of the way, so it
        // differs from both the start and the goal.
        const glm::vec3 stay = cut->localPosition();
        seconds(0.5, fps);
        EXPECT_EQ(cut->localPosition(), stay) << fps;
        EXPECT_EQ(full->localScale(), glm::vec3(1.5f, 0.5f, 1)) << fps;
        EXPECT_EQ(finished, 2) << fps; // done's once and full's once; never cut's
        seconds(1, fps);
        EXPECT_EQ(finished, 2) << fps;
    }
}

TEST_F(TweenMotionTest, NoTransformIsAClearError) {
    EXPECT_THROW(TweenUtils::MoveTo(nullptr, 1, 1, 1, nullptr, 1), std::invalid_argument);
    EXPECT_THROW(TweenUtils::MoveToX(nullptr, 0, 1, 1, nullptr, 1), std::invalid_argument);
    EXPECT_THROW(TweenUtils::ScaleInAndOut(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(TweenUtils::MoveToByAnchored(nullptr, 1, 1, 1, nullptr, 1), std::invalid_argument);
}

// The two tweens share a target but write different axes. Had the second call killed the first, y
// would have stayed at 0.
TEST_F(TweenMotionTest, NoBuilderKillsEarlierTweens) {
    auto* t = object();
    auto first = TweenUtils::MoveToY(t, 10, 1, nullptr, 1);
    auto second = TweenUtils::MoveToX(t, 0, 10, 1, nullptr, 1);
    seconds(1);
    EXPECT_EQ(t->localPosition(), glm::vec3(10, 10, 0));
}

} // namespace
