#pragma once
// The game's own time scale on top of the engine's, two gates for per-frame
// callers, and the parameters of a timed 0-to-1 interpolation.
#include "core/Delegates.h"

#include <utility>

namespace Client::Library {

class InternalTime {
public:
    // The game's time scale (slow motion, pause).
    static float timeScale() { return _timeScale; }
    static void setTimeScale(float value);
    // A second multiplier on top of it.
    static float timeScalefactor() { return _timeScaleFactor; }
    static void setTimeScalefactor(float value);
    // Engine time scale = timeScale x timeScalefactor.
    static void UpdateTimeScale();
    // The engine's scaled frame time x timeScalefactor. The engine's time
    // already holds the factor, so it counts twice here, as callers expect.
    static float deltaTime();
    // The real frame time x timeScalefactor.
    static float unscaledDeltaTime();
    static float DeltaTime(bool ignoreTimeScale) { return ignoreTimeScale ? unscaledDeltaTime() : deltaTime(); }

    // Back to 1 and 1 (tests; the game never resets it).
    static void ResetForTests();

private:
    static inline float _timeScale = 1.0f;
    static inline float _timeScaleFactor = 1.0f;
};

// Passes at most once per interval of real time.
class EveryDeltaTime {
public:
    explicit EveryDeltaTime(float intervalSec) : intervalSec(intervalSec) {}
    bool IsReady();

    float intervalSec;
    float lastRunTime = -1e10f;
};

// Passes exactly once in every maxN queries, at position trigerN.
class EveryNTime {
public:
    // A period below 1 is 1; the trigger position is random.
    explicit EveryNTime(int period);
    // A trigger outside 0 .. maxN - 1 is replaced by a random one.
    EveryNTime(int period, int triger);
    bool IsReady();

    int maxN;
    int trigerN;
    int cnt = 0;
};

// Parameters of a timed 0-to-1 interpolation; only stored.
class TimeLerp01Info {
public:
    TimeLerp01Info(float duringTime, bool useRealTime, progressDelegate handler)
        : duringTime(duringTime), useRealTime(useRealTime), handler(std::move(handler)) {}

    float duringTime;
    bool useRealTime;
    progressDelegate handler;
};

} // namespace Client::Library
