// Tweens end on the frame their length says, at any frame rate: a tween of
// d seconds at f fps completes on frame d * f, also when it starts part-way
// through a run, and loops turn on their exact frames.
#include "TweenFixture.h"

#include <gtest/gtest.h>

using namespace engine::tween;
using tween_test::TweenTest;

namespace {

class FrameCountTest : public TweenTest {
protected:
    // Frames until the tween completes (0 when it does not within limit).
    int framesToComplete(const std::shared_ptr<Tween>& t, int fps, int limit) {
        bool done = false;
        t->onComplete([&] { done = true; });
        for (int frame = 1; frame <= limit; ++frame) {
            tick(1.0 / fps);
            if (done) return frame;
        }
        return 0;
    }
};

TEST_F(FrameCountTest, ATweenCompletesOnTheFrameItsLengthSays) {
    struct Case {
        int fps;
        float seconds;
        int frames;
    };
    const Case cases[] = {
        {30, 1.0f, 30}, {60, 1.0f, 60},   {240, 1.0f, 240}, {50, 1.0f, 50},   {50, 20.0f, 1000},
        {60, 0.3f, 18}, {144, 2.5f, 360}, {25, 0.2f, 5},    {60, 10.0f, 600},
    };
    for (const auto& c : cases) {
        engine().reset();
        for (int warmup : {0, 17}) {
            ticks(warmup, 1.0 / c.fps); // starting part-way through the run
            auto t = linearTo(1, c.seconds);
            EXPECT_EQ(framesToComplete(t, c.fps, c.frames + 5), c.frames)
                << c.seconds << " s at " << c.fps << " fps after " << warmup << " frames";
            EXPECT_EQ(m_value, 1.0f);
        }
    }
}

TEST_F(FrameCountTest, LoopsTurnOnTheirExactFrames) {
    // Two yoyo loops of 0.2 s at 50 fps: up for 10 frames, down for 10.
    ticks(3, 0.02);
    auto t = linearTo(1, 0.2f);
    t->setLoops(2, LoopType::Yoyo);
    int steps = 0;
    t->onStepComplete([&] { ++steps; });
    ticks(10, 0.02);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(m_value, 1.0f);
    ticks(9, 0.02);
    EXPECT_TRUE(t->isActive());
    ticks(1, 0.02);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(m_value, 0.0f);
    EXPECT_FALSE(t->isActive());
}

TEST_F(FrameCountTest, TheSameEndAndMiddleAtEveryFrameRate) {
    for (int fps : {30, 60, 240}) {
        engine().reset();
        m_value = 0;
        auto t = floatTo(100, 1.0f); // out-quad
        ticks(fps / 2, 1.0 / fps);
        EXPECT_NEAR(m_value, 75.0f, 1e-4) << fps; // 100 * (1 - 0.5^2)
        ticks(fps / 2, 1.0 / fps);
        EXPECT_EQ(m_value, 100.0f) << fps;
        EXPECT_FALSE(t->isActive()) << fps;
    }
}

} // namespace
