// Rotations and the turntable, ease paths, ease scales and the Bezier
// functions of TweenUtils. Expected values are worked from the formulas:
// out-quint c(t) = 1 - (1 - t)^5, out-back as in TweenMotionTest, the
// Bezier polynomials with u = 1 - t.
#include "support/engine/EngineFixture.h"

#include "script/TweenUtils.h"

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using Client::Library::TweenUtils;
using engine::math::deltaAngle;
using namespace engine::tween;

namespace {

// Read at j / 5 for the ease scales: 0 gives 0, 1 gives 1, and 0.6 gives 0.16 * (2.70158 * -0.4 +
// 1.70158) + 1, about 1.09935, above the end value.
double outBack(double t) {
    const double s = 1.70158;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

// The shared tween engine is reset before and after a test, so neither running tweens nor
// callbacks that point into the fixture carry over. The tests count in frames of 1/60 s rather
// than seconds, because several checks depend on the exact frame at which something starts.
class TweenShapesTest : public vesk::testing::EngineTest {
protected:
    TweenShapesTest() { TweenEngine::instance().reset(); }
    ~TweenShapesTest() override { TweenEngine::instance().reset(); }

    engine::SceneObject* object(const char* name = "shape") { return engine::SceneObject::create(name); }
    void frames(int n) { ticks(n, 1.0 / 60); }
    float z(engine::Transform* t) const { return t->localEulerAngles().z; }
    // The angle a reads as b, whole turns aside.
    static void expectAngle(float a, float b, const char* what) {
        // The signed difference is taken the shorter way round, so 340 against -20 gives 0. The
        // tolerance is in degrees and leaves room for float rounding in the angle conversions.
        EXPECT_NEAR(deltaAngle(a, b), 0.0f, 2e-3) << what << ": " << a << " vs " << b;
    }

    int finished = 0;
};

// The goal is the full rotation (0, 0, 90), not a turn about z added to the present one: the
// starting tilt of 30 about x has to be gone at the end.
TEST_F(TweenShapesTest, RotateEndsAtZeroXAndYAngles) {
    auto* t = object()->transform();
    t->setLocalEulerAngles({30, 0, 10});
    TweenUtils::Rotate(t, 90, 1);
    frames(60);
    const glm::vec3 e = t->eulerAngles();
    expectAngle(e.x, 0, "x");
    expectAngle(e.y, 0, "y");
    expectAngle(e.z, 90, "z");
}

TEST_F(TweenShapesTest, TheIdleTurntableSwingsForEver) {
    auto* t = object("wheel")->transform();
    auto seq = TweenUtils::DoTurnTableIdleRotate(t, 20, 1.6f, 2);
    // Passing false leaves the loops out and asks for one cycle. The four moves end at 0.1, 0.5,
    // 1.3 and 1.7 s, at 5, -20, 20 and 0 degrees; the hold of 2 s completes the cycle.
    EXPECT_NEAR(seq->duration(false), 1.0625 * 1.6 + 2, 1e-5); // 3.7 s a cycle
    frames(6);                                                 // 0.1 s
    expectAngle(z(t), 5, "step 1");
    frames(12); // half way through step 2, in-out-quad 0.5: 5 - 25 * 0.5
    expectAngle(z(t), -7.5f, "in step 2");
    frames(12); // 0.5 s
    expectAngle(z(t), -20, "step 2");
    frames(12); // a quarter into step 3, in-out-quart 0.5 * 0.5^4: -20 + 40 * 0.03125
    expectAngle(z(t), -18.75f, "in step 3");
    frames(36); // 1.3 s
    expectAngle(z(t), 20, "step 3");
    frames(24); // 1.7 s
    expectAngle(z(t), 0, "step 4");
    frames(60); // holding
    expectAngle(z(t), 0, "hold");
    // Sixty frames finish the hold at 3.7 s, and the other six are the whole first step of the
    // second cycle, back at 5 degrees.
    frames(60 + 6); // 3.8 s: the next cycle's first step
    expectAngle(z(t), 5, "again");
    EXPECT_TRUE(seq->isActive());
    TweenUtils::DoKill(t); // the kill by target reaches the sequence
    EXPECT_FALSE(seq->isActive());
}

// The marker stands at 45 degrees, so the wheel has to turn to 360 - 45 = 315 to bring it round,
// with three full turns in front. Without an ease function the spin follows out-quint.
TEST_F(TweenShapesTest, TheLotteryEndsAtThreeTurnsAndThreeHundredFifteenDegrees) {
    auto* wheel = object("wheel")->transform();
    auto* arrow = object("arrow")->transform();
    auto* marker = object("marker")->transform();
    marker->setLocalEulerAngles({0, 0, 45});
    auto seq = TweenUtils::DoTurnTableLotteryRotate(
        wheel, arrow, marker, 2, 3, [this] { ++finished; }, nullptr);
    // The wheel's rotation is the one step; the finish call does not add a second.
    ASSERT_EQ(seq->stepCount(), 1);
    frames(60); // half way: out-quint of 1395 degrees
    // Half way the wheel has turned 1395 * 0.96875 = 1351.40625 degrees, which reads as 271.40625.
    // The whole turns come off in double, before the value is narrowed to float.
    expectAngle(z(wheel), static_cast<float>(std::fmod(1395 * (1 - std::pow(0.5, 5)), 360.0)), "half way");
    EXPECT_EQ(finished, 0);
    frames(60);
    expectAngle(z(wheel), 315, "end"); // 1395 = 3 * 360 + 315
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(seq->isActive());
    frames(60);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenShapesTest, TheEndAngleCountsTurnsFromWhereTheWheelStands) {
    auto* wheel = object("wheel")->transform();
    auto* marker = object("marker")->transform();
    wheel->setLocalEulerAngles({0, 0, 90});
    marker->setLocalEulerAngles({0, 0, 45});
    // A linear ease function: 1395 - 90 = 1305 degrees in 2 s.
    auto linear = [](float time, float duration, float, float) { return time / duration; };
    // The goal of 1395 is absolute, so a wheel already at 90 travels less and still stops at 315.
    // Half way it is at 90 + 652.5 = 742.5, which reads as 22.5. The custom function returns the
    // share of the way and ignores its last two arguments.
    TweenUtils::DoTurnTableLotteryRotate(wheel, object("arrow")->transform(), marker, 2, 3, nullptr, linear);
    frames(60);
    expectAngle(z(wheel), static_cast<float>(std::fmod(90 + 1305 * 0.5, 360.0)), "half way");
    frames(60);
    expectAngle(z(wheel), 315, "end");
}

TEST_F(TweenShapesTest, TheArrowFlicksOncePerTurnAfterArming) {
    // Linear through a custom ease: (360 * rounds + 315) degrees over
    // 4 s, a few degrees a frame, so no zero crossing is skipped.
    auto linear = [](float time, float duration, float, float) { return time / duration; };
    // With 0 rounds the wheel goes from 0 to 315 and passes no zero, so no flick is due; starting
    // at zero must not count as a crossing. Each further round adds one crossing.
    for (int rounds : {0, 1, 2}) {
        TweenEngine::instance().reset();
        auto* wheel = object("wheel")->transform();
        auto* arrow = object("arrow")->transform();
        auto* marker = object("marker")->transform();
        marker->setLocalEulerAngles({0, 0, 45});
        TweenUtils::DoTurnTableLotteryRotate(
            wheel, arrow, marker, 4, rounds, [this] { ++finished; }, linear);
        int flicks = 0;
        float lowest = 0;
        bool moving = false;
        // 300 frames are 5 s, one more than the spin, so a late flick can still end. At two rounds
        // the wheel turns 1035 / 240 = 4.3125 degrees a frame, which puts crossings some 83 frames
        // apart, while a flick takes about 24.
        for (int i = 0; i < 300; ++i) {
            frames(1);
            const bool now = TweenEngine::instance().isTweening(arrow);
            // Counts the change from resting to moving, not the frames in motion. This works
            // because the arrow rests between two flicks.
            if (now && !moving) ++flicks;
            moving = now;
            // The signed angle is needed here: a raw reading of 345 would not lower the minimum,
            // but as -15 it does.
            lowest = std::min(lowest, deltaAngle(0, z(arrow)));
        }
        EXPECT_EQ(flicks, rounds) << rounds << " rounds";
        if (rounds > 0) expectAngle(lowest, -15, "the flick's end");
        expectAngle(z(arrow), 0, "the arrow back");
    }
}

TEST_F(TweenShapesTest, AFlickTakesATenthOutAndThreeTenthsBack) {
    auto linear = [](float time, float duration, float, float) { return time / duration; };
    auto* wheel = object("wheel")->transform();
    auto* arrow = object("arrow")->transform();
    auto* marker = object("marker")->transform();
    marker->setLocalEulerAngles({0, 0, 180});
    wheel->setLocalEulerAngles({0, 0, 338});
    // From 338 to 360 + 180 over 2 s: 101 degrees a second, 359.88 on frame
    // 13 and 361.57 (read as 1.57) on frame 14.
    TweenUtils::DoTurnTableLotteryRotate(wheel, arrow, marker, 2, 1, nullptr, linear);
    int frame = 0;
    // The limit of 60 frames ends the loop even if the arrow does not move; the check on the frame
    // number then fails instead of the test hanging.
    while (!TweenEngine::instance().isTweening(arrow) && frame < 60) {
        frames(1);
        ++frame;
    }
    EXPECT_EQ(frame, 14);
    frames(6); // the arrow tween starts on the next frame and takes 0.1 s
    expectAngle(z(arrow), -15, "out");
    frames(18); // 0.3 s back
    expectAngle(z(arrow), 0, "back");
    EXPECT_FALSE(TweenEngine::instance().isTweening(arrow));
}

// The kill comes at 0.5 s of 2 s. The 120 frames after it outlast the 90 that the spin had left,
// so a finish that was merely late would be caught.
TEST_F(TweenShapesTest, KillingTheSpinSkipsTheFinishAndLeavesTheWheel) {
    auto* wheel = object("wheel")->transform();
    auto* marker = object("marker")->transform();
    auto seq = TweenUtils::DoTurnTableLotteryRotate(
        wheel, object("arrow")->transform(), marker, 2, 1, [this] { ++finished; }, nullptr);
    frames(30);
    TweenUtils::DoKill(seq);
    const float at = z(wheel);
    frames(120);
    EXPECT_EQ(z(wheel), at);
    EXPECT_EQ(finished, 0);
}

TEST_F(TweenShapesTest, EasePathPointsFollowTheCurve) {
    struct Case {
        int ease, count;
        // Reads the curve from its far end, c(1 - i / count), rather than turning it upside down.
        // Out-quad at the middle therefore gives 50 * 0.75 = 37.5, where 1 - c would give 12.5.
        bool reverse;
        // Offsets from the object's position, count + 1 of them: x is spread evenly over the width
        // of 100 and y is 50 times the curve. The objects here stand at the origin, so offsets and
        // positions agree.
        std::vector<glm::vec2> points;
    };
    const Case cases[] = {
        {1, 4, false, {{0, 0}, {25, 12.5f}, {50, 25}, {75, 37.5f}, {100, 50}}},
        {1, 4, true, {{0, 50}, {25, 37.5f}, {50, 25}, {75, 12.5f}, {100, 0}}},
        {5, 2, false, {{0, 0}, {50, 12.5f}, {100, 50}}}, // in-quad: 50 * 0.5^2
        {6, 2, true, {{0, 50}, {50, 37.5f}, {100, 0}}},  // out-quad: 50 * 0.75
    };
    for (const auto& c : cases) {
        auto* go = object();
        auto path = TweenUtils::DoEasePath(go, c.ease, c.count, 1, nullptr, c.reverse, 100, 50);
        frames(1); // the path takes its start
        const auto& w = path->waypoints();
        ASSERT_EQ(w.size(), c.points.size() + 1); // the object's own position first
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(w[i + 1].x, c.points[i].x, 1e-4) << "ease " << c.ease << " point " << i;
            EXPECT_NEAR(w[i + 1].y, c.points[i].y, 1e-4) << "ease " << c.ease << " point " << i;
            EXPECT_EQ(w[i + 1].z, 0.0f);
        }
        TweenUtils::DoKill(path);
    }
}

TEST_F(TweenShapesTest, EasePathRunsOutQuadAlongThePathAndNeverWritesZ) {
    auto* go = object();
    go->transform()->setLocalPosition({10, 20, 7});
    int done = 0;
    auto path = TweenUtils::DoEasePath(
        go, 1, 4, 1, [&] { ++done; }, false, 100, 50);
    // The ease code shapes the path, here a straight line for code 1, while the travel along it is
    // out-quad regardless. Half time is thus 0.75 of the way, an offset of (75, 37.5).
    frames(30); // out-quad: three quarters of the length of a straight diagonal
    EXPECT_NEAR(go->transform()->localPosition().x, 10 + 75, 1e-3);
    EXPECT_NEAR(go->transform()->localPosition().y, 20 + 37.5, 1e-3);
    go->transform()->setLocalPosition({go->transform()->localPosition().x, go->transform()->localPosition().y, -3});
    frames(30);
    EXPECT_EQ(go->transform()->localPosition(), glm::vec3(110, 70, -3));
    EXPECT_EQ(done, 1);
}

// A point count below 1 would divide by zero: refused, nothing changed.
TEST_F(TweenShapesTest, APointCountBelowOneIsRefused) {
    auto* go = object();
    go->transform()->setLocalScale({2, 2, 2});
    for (int n : {0, -1}) {
        EXPECT_THROW(TweenUtils::DoEasePath(go, 1, n, 1, nullptr, false, 10, 10), std::invalid_argument);
        EXPECT_THROW(TweenUtils::DoEaseScale(go, 1, n, 1, 3, false, nullptr), std::invalid_argument);
    }
    // The refusal has to come before any tween is made. A tween started before the throw would
    // still be counted here, or would change the scale or position in the ten frames that follow.
    EXPECT_EQ(TweenEngine::instance().activeCount(), 0);
    frames(10);
    EXPECT_EQ(go->transform()->localScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(go->transform()->localPosition(), glm::vec3(0, 0, 0));
}

TEST_F(TweenShapesTest, EaseScaleStepsThroughTheCurve) {
    auto* go = object();
    auto* mirrored = object("mirrored");
    mirrored->transform()->setLocalScale({-1, 1, 1});
    int done = 0;
    // A count of 5 over 1 s means steps of 1 / 5 s, but steps 0 to 5 are six, so the whole takes
    // 1.2 s. Step 0 goes to the curve's start, which for this object is the scale it already has.
    TweenUtils::DoEaseScale(go, 27, 5, 1, 2, false, [&] { ++done; });
    TweenUtils::DoEaseScale(mirrored, 27, 5, 1, 2, false, nullptr);
    // Six steps of 0.2 s (12 frames); step j ends at 1 + out-back(j / 5).
    for (int j = 0; j <= 5; ++j) {
        frames(12);
        const double expected = 1 + outBack(j / 5.0);
        EXPECT_NEAR(go->transform()->localScale().x, expected, 1e-4) << "step " << j;
        EXPECT_NEAR(go->transform()->localScale().y, expected, 1e-4) << "step " << j;
        EXPECT_EQ(go->transform()->localScale().z, 1.0f);
        // The sign of the x scale is kept, so a mirrored object grows to -2 and does not flip over
        // on the way.
        EXPECT_NEAR(mirrored->transform()->localScale().x, -expected, 1e-4) << "step " << j;
        EXPECT_NEAR(mirrored->transform()->localScale().y, expected, 1e-4) << "step " << j;
        EXPECT_EQ(done, j == 5 ? 1 : 0) << "step " << j;
    }
    EXPECT_GT(go->transform()->localScale().x, 1.99f); // 2.0993517 at step 3 on the way
}

TEST_F(TweenShapesTest, EaseScaleReversedStartsAtTheEnd) {
    auto* go = object();
    // Read backwards, linear gives 1 + 2 * (1 - j / 2): 3, then 2, then 1. Two intervals of 0.5 s
    // again mean three steps, 1.5 s in all.
    TweenUtils::DoEaseScale(go, 1, 2, 1, 3, true, nullptr);
    frames(30); // step 0 of 0.5 s: the end value
    EXPECT_NEAR(go->transform()->localScale().x, 3, 1e-5);
    frames(30);
    EXPECT_NEAR(go->transform()->localScale().x, 2, 1e-5);
    frames(30);
    EXPECT_NEAR(go->transform()->localScale().x, 1, 1e-5);
}

TEST(TweenBezier, CubicPointsAtTheEndsAndTheMiddle) {
    const glm::vec2 p0{0, 0}, p1{0, 1}, p2{1, 1}, p3{1, 0};
    // The weights at 0.5 are 1/8, 3/8, 3/8 and 1/8, so x = 4/8 and y = 6/8. These fractions are
    // exact in binary, which allows an exact comparison.
    EXPECT_EQ(TweenUtils::CalculateCubicBezierPoint(p0, p1, p2, p3, 0.5f), glm::vec2(0.5f, 0.75f));
    EXPECT_EQ(TweenUtils::CalculateCubicBezierPoint(p0, p1, p2, p3, 0), p0);
    EXPECT_EQ(TweenUtils::CalculateCubicBezierPoint(p0, p1, p2, p3, 1), p3);
    // t = 0.25: 27/64 p0 + 27/64 p1 + 9/64 p2 + 1/64 p3.
    const glm::vec2 q = TweenUtils::CalculateCubicBezierPoint(p0, p1, p2, p3, 0.25f);
    EXPECT_FLOAT_EQ(q.x, 10.0f / 64);
    EXPECT_FLOAT_EQ(q.y, 36.0f / 64);
    // Outside 0..1 the curve extrapolates: t = 2, u = -1 weighs p0..p3 by -1, 6, -12, 8.
    const glm::vec2 r = TweenUtils::CalculateCubicBezierPoint(p0, p1, p2, p3, 2);
    EXPECT_FLOAT_EQ(r.x, -12 + 8);
    EXPECT_FLOAT_EQ(r.y, 6 - 12);
}

TEST(TweenBezier, QuadraticPoints) {
    const glm::vec2 p0{0, 0}, p1{2, 4}, p2{4, 0};
    EXPECT_EQ(TweenUtils::BezierCurve(p0, p1, p2, 0.5f), glm::vec2(2, 2)); // 0.25 p0 + 0.5 p1 + 0.25 p2
    EXPECT_EQ(TweenUtils::BezierCurve(p0, p1, p2, 0), p0);
    EXPECT_EQ(TweenUtils::BezierCurve(p0, p1, p2, 1), p2);
    EXPECT_EQ(TweenUtils::BezierCurve(p0, p1, p2, 2), glm::vec2(8, -16)); // u = -1: p0 - 4 p1 + 4 p2
}

TEST(TweenBezier, UnitTangents) {
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f}) {
        // With evenly spaced points on a line the derivative is (3, 0) at any t, also at 1.7,
        // outside the curve.
        EXPECT_EQ(TweenUtils::BezierTangent({0, 0}, {1, 0}, {2, 0}, {3, 0}, t), glm::vec2(1, 0)) << t;
        // Four equal points have a zero derivative. The result must be the zero vector, not the
        // NaN that dividing by a length of 0 would give.
        EXPECT_EQ(TweenUtils::BezierTangent({2, 2}, {2, 2}, {2, 2}, {2, 2}, t), glm::vec2(0, 0)) << t;
    }
    const glm::vec2 p0{0, 0}, p1{0, 1}, p2{1, 1}, p3{1, 0};
    EXPECT_EQ(TweenUtils::BezierTangent(p0, p1, p2, p3, 0.5f), glm::vec2(1, 0)); // derivative (1.5, 0)
    EXPECT_EQ(TweenUtils::BezierTangent(p0, p1, p2, p3, 0), glm::vec2(0, 1));    // derivative (0, 3)
    // The length is sqrt(1.125^2 + 1.5^2) = 1.875, and 1.125 / 1.875 = 0.6, 1.5 / 1.875 = 0.8.
    const glm::vec2 d = TweenUtils::BezierTangent(p0, p1, p2, p3, 0.25f);        // derivative (1.125, 1.5)
    EXPECT_FLOAT_EQ(d.x, 0.6f);
    EXPECT_FLOAT_EQ(d.y, 0.8f);
}

} // namespace
