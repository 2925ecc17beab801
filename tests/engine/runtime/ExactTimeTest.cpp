// The manual clock counts whole ticks, and the frame loop turns them into
// exact game time: N frames of 1/f seconds at time scale s end at N * s / f
// (one rounding), never at a sum of rounded frame steps.
#include "support/engine/EngineFixture.h"

#include "engine/runtime/Clock.h"
#include "engine/runtime/Time.h"

#include <gtest/gtest.h>

#include <cstdint>

using engine::Time;

namespace {

// The fixture supplies m_clock and the tick helpers; the clock's own test needs none of them and
// uses plain TEST.
class ExactTimeTest : public vesk::testing::EngineTest {};

TEST(ManualClock, CountsWholeTicksOfTheUsualFrameLengths) {
    engine::ManualClock clock;
    // Each rate divides 1512000, so a frame is a whole number of ticks: at 144 fps it is 10500,
    // and 144 frames make exactly 1512000.
    for (int fps : {24, 25, 30, 48, 50, 60, 72, 90, 120, 144, 240, 1000}) {
        clock.set(0);
        for (int i = 0; i < fps; ++i) clock.advance(1.0 / fps);
        EXPECT_EQ(clock.tickCount(), engine::ManualClock::kTicksPerSecond) << fps << " fps";
        EXPECT_EQ(clock.now(), 1.0) << fps << " fps";
    }
    clock.set(2.5);
    EXPECT_EQ(clock.now(), 2.5);
    std::int64_t ticks = 0, perSecond = 0;
    ASSERT_TRUE(clock.ticks(ticks, perSecond));
    EXPECT_EQ(ticks, 2.5 * 1512000);
    EXPECT_EQ(perSecond, 1512000);
}

TEST_F(ExactTimeTest, NFramesAtFFpsAndScaleSEndAtExactlyNTimesSOverF) {
    struct Case {
        int fps;
        float scale;
        int frames;
    };
    const Case cases[] = {
        {30, 1.0f, 900}, {60, 1.0f, 600}, {240, 1.0f, 2400}, {50, 1.0f, 500},   {144, 1.0f, 1000},
        {60, 0.5f, 600}, {60, 0.3f, 600}, {30, 2.0f, 333},   {240, 0.7f, 2401},
    };
    for (const auto& c : cases) {
        engine::Time::reset();
        Time::setTimeScale(c.scale);
        // The tick count is taken as a difference, so it does not matter where the clock stands
        // when a case starts.
        const std::int64_t startTicks = m_clock.tickCount();
        for (int i = 0; i < c.frames; ++i) tick(1.0 / c.fps);
        // The product is exact: a float widened to double times a small integer fits a double.
        // Only the division rounds. The scale is 0.3f widened, not the double 0.3.
        const double expected = static_cast<double>(c.frames) * static_cast<double>(c.scale) / c.fps;
        EXPECT_EQ(Time::timeAsDouble(), expected) << c.frames << " frames at " << c.fps << " fps, scale " << c.scale;
        EXPECT_EQ(Time::unscaledTimeAsDouble(), static_cast<double>(c.frames) / c.fps) << c.fps << " fps";
        EXPECT_EQ(m_clock.tickCount() - startTicks, c.frames * (engine::ManualClock::kTicksPerSecond / c.fps));
        EXPECT_EQ(Time::frameCount(), c.frames);
    }
}

TEST_F(ExactTimeTest, AScaleChangeStartsANewExactStretch) {
    ticks(60, 1.0 / 60); // 1 s
    Time::setTimeScale(0.5f);
    ticks(120, 1.0 / 60); // 2 s real, 1 s game
    // 60 / 60 at scale 1 plus 120 * 0.5 / 60 gives 1 + 1.
    EXPECT_EQ(Time::timeAsDouble(), 2.0);
    EXPECT_EQ(Time::unscaledTimeAsDouble(), 3.0);
    Time::setTimeScale(0.0f);
    ticks(10, 1.0 / 60);
    EXPECT_EQ(Time::timeAsDouble(), 2.0);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
}

TEST_F(ExactTimeTest, ALongFrameIsClampedAndTimeGoesOnExactlyAfterIt) {
    Time::setMaximumDeltaTime(0.25f);
    tick(1.0); // clamped to 0.25 of game time
    EXPECT_EQ(Time::timeAsDouble(), 0.25);
    EXPECT_EQ(Time::unscaledTimeAsDouble(), 1.0);
    ticks(30, 1.0 / 30);
    // 0.25 + 30 / 30: the 0.75 s cut from the long frame is not made up later.
    EXPECT_EQ(Time::timeAsDouble(), 1.25);
}

TEST_F(ExactTimeTest, AResetOfTheTimeStateStartsFromZeroAgain) {
    ticks(45, 1.0 / 60);
    Time::reset();
    ticks(90, 1.0 / 60);
    // 90 / 60 = 1.5; the 45 frames before the reset would have made it 2.25.
    EXPECT_EQ(Time::timeAsDouble(), 1.5);
    EXPECT_EQ(Time::unscaledTimeAsDouble(), 1.5);
}

} // namespace
