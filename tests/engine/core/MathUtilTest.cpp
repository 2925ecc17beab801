// The shared scalar maths and the axis-aligned box, against values worked
// out by hand.
#include "engine/core/Bounds3.h"
#include "engine/core/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine::math;

namespace {

// The tolerance grows with the size of the values, about one millionth of them, while next to zero
// just a tiny floor is left.
TEST(MathUtil, NearlyEqualIsRelativeWithATinyFloor) {
    struct Case {
        float a, b;
        bool equal;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, 1.0000001f, true},  // one float step above 1
        {1.0f, 1.00001f, false},   // ten millionths
        {1e6f, 1e6f + 0.5f, true}, // a millionth of a million is 1
        {1e6f, 1e6f + 2.0f, false},
        {-3.0f, -3.0000002f, true},
        {-3.0f, 3.0f, false},
        {0.0f, 0.0f, true},
        {0.0f, -0.0f, true},
        {0.0f, 1e-45f, true},  // the smallest positive float
        {0.0f, 1e-40f, false}, // far above the floor
        {1e-10f, 1.0000001e-10f, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nearlyEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        // The swapped call makes sure that the tolerance does not depend on which value comes
        // first.
        EXPECT_EQ(nearlyEqual(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(MathUtil, SignOfZeroIsOne) {
    EXPECT_EQ(signOf(0.0f), 1.0f);
    // Negative zero compares equal to zero, so its sign bit must not turn the result into -1.
    EXPECT_EQ(signOf(-0.0f), 1.0f);
    EXPECT_EQ(signOf(2.5f), 1.0f);
    EXPECT_EQ(signOf(-1e-30f), -1.0f);
}

TEST(MathUtil, FmodKeepsTheDividendsSign) {
    // The result follows the sign of the first argument: -1 stays -1 here, where repeat gives 4.
    EXPECT_EQ(fmodKeepSign(-1.0f, 5.0f), -1.0f);
    EXPECT_EQ(fmodKeepSign(7.0f, 5.0f), 2.0f);
    EXPECT_EQ(fmodKeepSign(-7.0f, 5.0f), -2.0f);
    EXPECT_EQ(fmodKeepSign(0.75f, 5.0f), 0.75f);
    EXPECT_EQ(fmodKeepSign(5.5f, 5.0f), 0.5f);
}

TEST(MathUtil, RoundingSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float in;
        int out;
    };
    // An exact half goes to the even side, so 2.5 gives 2 and 3.5 gives 4. The values one float
    // step beside 2.5 show that anything off the exact half goes to its nearest whole number.
    const Case cases[] = {
        {2.5f, 2},         {3.5f, 4},
        {0.5f, 0},         {1.5f, 2},
        {-0.5f, 0},        {-1.5f, -2},
        {-2.5f, -2},       {-3.5f, -4},
        {2.4999998f, 2},   {2.5000002f, 3},
        {-2.5000002f, -3}, {7.0f, 7},
        {0.0f, 0},         {8388609.0f, 8388609}, // 2^23 + 1: whole already
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundToEvenInt(c.in), c.out) << c.in;
        // A result of -0 for -0.5 would pass as well, because it compares equal to 0.
        EXPECT_EQ(roundToEven(c.in), static_cast<float>(c.out)) << c.in;
    }
    // Values outside the int range stop at its ends and NaN gives 0. A plain cast of such values
    // would be undefined behaviour.
    EXPECT_EQ(roundToEvenInt(1e10f), std::numeric_limits<int>::max());
    EXPECT_EQ(roundToEvenInt(-1e10f), std::numeric_limits<int>::min());
    EXPECT_EQ(roundToEvenInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathUtil, MoveTowardsStopsAtTheTarget) {
    EXPECT_EQ(moveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(moveTowards(0.0f, 10.0f, 20.0f), 10.0f);
    // The step is a distance, so it is subtracted when the target lies below: 5 - 2 = 3.
    EXPECT_EQ(moveTowards(5.0f, -5.0f, 2.0f), 3.0f);
    // A step that equals the remaining distance lands on the target exactly.
    EXPECT_EQ(moveTowards(4.0f, 4.5f, 0.5f), 4.5f);
    EXPECT_EQ(moveTowards(0.0f, 10.0f, -1.0f), -1.0f); // a negative step moves away
}

TEST(MathUtil, RepeatAndPingPong) {
    EXPECT_EQ(repeat(7.0f, 5.0f), 2.0f);
    // Results lie from 0 up to but not including the length, so -1 wraps to 4 and 5 itself wraps
    // to 0.
    EXPECT_EQ(repeat(-1.0f, 5.0f), 4.0f);
    EXPECT_EQ(repeat(5.0f, 5.0f), 0.0f);
    EXPECT_EQ(repeat(-0.25f, 5.0f), 4.75f);
    EXPECT_EQ(repeat(12.5f, 5.0f), 2.5f);
    EXPECT_EQ(pingPong(3.0f, 5.0f), 3.0f);
    // The value runs up to 5 and back down over a period of 10: 7 is 2 past the top and gives 3.
    // An input of -2 wraps to 8, which is 3 past the top and gives 2.
    EXPECT_EQ(pingPong(7.0f, 5.0f), 3.0f);
    EXPECT_EQ(pingPong(10.0f, 5.0f), 0.0f);
    EXPECT_EQ(pingPong(12.0f, 5.0f), 2.0f);
    EXPECT_EQ(pingPong(-2.0f, 5.0f), 2.0f);
}

TEST(MathUtil, DeltaAngleIsTheShortestSignedTurn) {
    // The raw difference is 340, and taking off a full turn leaves the shorter way, -20.
    EXPECT_EQ(deltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_EQ(deltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_EQ(deltaAngle(0.0f, 180.0f), 180.0f);
    // Both half turns give +180, so the range leaves out -180 and includes 180.
    EXPECT_EQ(deltaAngle(0.0f, -180.0f), 180.0f);
    EXPECT_EQ(deltaAngle(0.0f, 190.0f), -170.0f);
    // Whole turns drop out: 10 - 720 = -710, and two full turns added give 10.
    EXPECT_EQ(deltaAngle(720.0f, 10.0f), 10.0f);
    EXPECT_EQ(deltaAngle(-45.0f, 45.0f), 90.0f);
}

TEST(MathUtil, SmoothDampStepsLikeTheDampedSpring) {
    // smoothTime 1, dt 0.1: omega 2, x 0.2, decay 1 / (1 + 0.2 + 0.48 * 0.04 + 0.235 * 0.008) = 1 / 1.22108.
    const double decay = 1.0 / 1.22108;
    // The velocity is passed by reference and rewritten by the call. It is the state that links
    // one step to the next, so it is set anew before each independent check.
    float v = 0;
    float p = smoothDamp(0.0f, 10.0f, v, 1.0f, 0.1f);
    // change -10, temp (0 + 2 * -10) * 0.1 = -2; velocity (0 + 4) * decay; result 10 - 12 * decay.
    EXPECT_NEAR(p, 10.0 - 12.0 * decay, 1e-5);
    EXPECT_NEAR(v, 4.0 * decay, 1e-5);

    // Speed limit 5: the change is clamped to 5 * 1, so the step starts from 5 away.
    v = 0;
    p = smoothDamp(0.0f, 10.0f, v, 1.0f, 0.1f, 5.0f);
    EXPECT_NEAR(p, 5.0 - 6.0 * decay, 1e-5);
    EXPECT_NEAR(v, 2.0 * decay, 1e-5);

    // It never passes the target.
    v = 100;
    // At this speed the step would shoot past 10, so the result is set to the target and the
    // velocity is cleared. The second call checks the same when moving downwards.
    EXPECT_EQ(smoothDamp(9.99f, 10.0f, v, 1.0f, 0.1f), 10.0f);
    EXPECT_EQ(v, 0.0f);
    v = -100;
    EXPECT_EQ(smoothDamp(-9.99f, -10.0f, v, 1.0f, 0.1f), -10.0f);

    // No time, no move, the velocity kept.
    v = 3;
    EXPECT_EQ(smoothDamp(1.0f, 10.0f, v, 1.0f, 0.0f), 1.0f);
    // A zero time step must hand the velocity back unchanged, with no division by that step.
    EXPECT_EQ(v, 3.0f);
}

TEST(MathUtil, LerpClampsItsFactor) {
    EXPECT_EQ(lerp(2.0f, 4.0f, 0.25f), 2.5f);
    // Factors outside 0 to 1 are clamped, so the result never leaves the span between the two
    // ends.
    EXPECT_EQ(lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_EQ(lerp(2.0f, 4.0f, 3.0f), 4.0f);
    EXPECT_EQ(clamp01(0.5f), 0.5f);
}

TEST(MathUtil, NormalizeOrZero) {
    const glm::vec2 n = normalizeOrZero(glm::vec2(3.0f, -4.0f));
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, -0.8f);
    EXPECT_EQ(normalizeOrZero(glm::vec2(0.0f)), glm::vec2(0.0f));
    // A vector this short has no dependable direction and gives zero. The next one, 2e-5 long, is
    // already above the limit and is normalised.
    EXPECT_EQ(normalizeOrZero(glm::vec2(1e-6f, 0.0f)), glm::vec2(0.0f)); // too short
    EXPECT_EQ(normalizeOrZero(glm::vec2(2e-5f, 0.0f)), glm::vec2(1.0f, 0.0f));
}

TEST(Bounds3, CentreExtentsMinAndMax) {
    // The constructor takes the centre and the full size but stores half sizes: 4 on x becomes an
    // extent of 2, which puts min at 1 - 2 = -1 and max at 1 + 2 = 3.
    engine::Bounds3 b({1, 2, 3}, {4, 6, 8});
    EXPECT_EQ(b.center, glm::vec3(1, 2, 3));
    EXPECT_EQ(b.extents, glm::vec3(2, 3, 4));
    EXPECT_EQ(b.size(), glm::vec3(4, 6, 8));
    EXPECT_EQ(b.min(), glm::vec3(-1, -1, -1));
    EXPECT_EQ(b.max(), glm::vec3(3, 5, 7));
    auto c = engine::Bounds3::fromMinMax({-1, -1, -1}, {3, 5, 7});
    EXPECT_EQ(c, b);
}

TEST(Bounds3, EncapsulateGrowsJustEnough) {
    engine::Bounds3 b({1, 2, 3}, {4, 6, 8}); // min (-1, -1, -1), max (3, 5, 7)
    // The point raises max x from 3 to 5 and lowers min z from -1 to -3, with y left alone. The
    // centre has to move along: on x it becomes (-1 + 5) / 2 = 2 with extent 3.
    b.encapsulate(glm::vec3(5, 0, -3));
    EXPECT_EQ(b.min(), glm::vec3(-1, -1, -3));
    EXPECT_EQ(b.max(), glm::vec3(5, 5, 7));
    EXPECT_EQ(b.center, glm::vec3(2, 2, 2));
    EXPECT_EQ(b.extents, glm::vec3(3, 3, 5));
    b.encapsulate(glm::vec3(0, 0, 0)); // inside: unchanged
    EXPECT_EQ(b.extents, glm::vec3(3, 3, 5));

    auto box = engine::Bounds3::fromMinMax({-4, 1, 1}, {0, 9, 2});
    // Adding a box takes the smaller min and the larger max on each axis, so z keeps its -3 to 7
    // while x and y grow.
    b.encapsulate(box);
    EXPECT_EQ(b.min(), glm::vec3(-4, -1, -3));
    EXPECT_EQ(b.max(), glm::vec3(5, 9, 7));

    // A point box grows from its point.
    engine::Bounds3 p({2, 2, 2}, {0, 0, 0});
    // A box of zero size counts as its single point, so that point stays in the result as one of
    // the limits.
    p.encapsulate(glm::vec3(4, -2, 2));
    EXPECT_EQ(p.min(), glm::vec3(2, -2, 2));
    EXPECT_EQ(p.max(), glm::vec3(4, 2, 2));
}

TEST(Bounds3, IntersectsIncludingTouching) {
    const auto a = engine::Bounds3::fromMinMax({0, 0, 0}, {2, 2, 2});
    struct Case {
        glm::vec3 lo, hi;
        bool hit;
    };
    // Boxes meet when their ranges overlap or touch on all three axes. Each of the last three
    // cases is apart on a single axis, so a check that skipped an axis would fail one of them.
    const Case cases[] = {
        {{1, 1, 1}, {3, 3, 3}, true},          // overlap
        {{2, 0, 0}, {4, 2, 2}, true},          // shared face
        {{2, 2, 2}, {3, 3, 3}, true},          // shared corner
        {{0.5f, 0.5f, 0.5f}, {1, 1, 1}, true}, // inside
        {{-1, -1, -1}, {3, 3, 3}, true},       // around
        {{2.01f, 0, 0}, {3, 2, 2}, false},     // apart on x
        {{0, -3, 0}, {2, -0.5f, 2}, false},    // apart on y
        {{0, 0, 2.5f}, {2, 2, 3}, false},      // apart on z only
    };
    for (const auto& c : cases) {
        const auto b = engine::Bounds3::fromMinMax(c.lo, c.hi);
        EXPECT_EQ(a.intersects(b), c.hit) << c.lo.x << "," << c.lo.y << "," << c.lo.z;
        // The test has to give the same answer with the boxes swapped.
        EXPECT_EQ(b.intersects(a), c.hit);
    }
}

} // namespace
