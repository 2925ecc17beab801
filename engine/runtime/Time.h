#pragma once
// Frame time as the frame loop sees it. All framework code reads time here.
//
// On a clock that counts whole ticks (the manual clock) time and
// unscaledTime are exact: after N frames of 1/f seconds at time scale s the
// game time is N * s / f rounded once, never a sum of rounded steps.
#include <functional>

namespace engine {

struct TimeState {
    double time = 0; // scaled seconds since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    double fixedTime = 0;
    float deltaTime = 0; // scaled, clamped to maximumDeltaTime
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1.0f;
    long frameCount = 0;
    bool inFixedTimeStep = false;
};

class Time {
public:
    // Inside a fixed step deltaTime reads the fixed step, as in the fixed phase.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    // Seconds on the frame clock read at this moment, not at the frame's
    // start: it moves during a long frame (for stopwatches). The current
    // runtime's clock (the manual clock in tests); without a runtime, a
    // steady clock counted from the first call.
    static double realtimeNow();
    static float fixedTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    // Unscaled length of one fixed step.
    static float fixedUnscaledDeltaTime();
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float seconds);
    static float timeScale();
    // Negative scales are refused (clamped to 0).
    static void setTimeScale(float scale);
    static long frameCount();
    static bool inFixedTimeStep();

    // Calendar time: seconds since 1970-01-01 00:00 UTC, with fraction. Read
    // from the system clock unless a source is set (tests, tools).
    static double unixTime();
    static void setUnixTimeSource(std::function<double()> source);

    static TimeState& state();
    // Frame time back to its start values; the calendar source to the system clock.
    static void reset();
};

} // namespace engine
