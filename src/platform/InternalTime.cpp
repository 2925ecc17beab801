#include "platform/InternalTime.h"

#include "engine/runtime/Time.h"

#include "engine/core/Random.h"

namespace Client::Library {

void InternalTime::setTimeScale(float value) {
    _timeScale = value;
    UpdateTimeScale();
}

void InternalTime::setTimeScalefactor(float value) {
    _timeScaleFactor = value;
    UpdateTimeScale();
}

void InternalTime::UpdateTimeScale() { engine::Time::setTimeScale(_timeScale * _timeScaleFactor); }

float InternalTime::deltaTime() { return engine::Time::deltaTime() * _timeScaleFactor; }

float InternalTime::unscaledDeltaTime() { return engine::Time::unscaledDeltaTime() * _timeScaleFactor; }

void InternalTime::ResetForTests() {
    _timeScale = 1.0f;
    _timeScaleFactor = 1.0f;
}

bool EveryDeltaTime::IsReady() {
    float now = engine::Time::realtimeSinceStartup();
    if (now - lastRunTime >= intervalSec) {
        lastRunTime = now;
        return true;
    }
    return false;
}

namespace {
int randomBelow(int n) { return engine::Random::rangeInt(0, n); }
} // namespace

EveryNTime::EveryNTime(int period) : maxN(period < 1 ? 1 : period), trigerN(randomBelow(maxN)) {}

EveryNTime::EveryNTime(int period, int triger) : maxN(period < 1 ? 1 : period) {
    trigerN = (triger >= 0 && triger < maxN) ? triger : randomBelow(maxN);
}

bool EveryNTime::IsReady() {
    bool result = cnt == trigerN;
    cnt += 1;
    if (cnt == maxN) cnt = 0;
    return result;
}

} // namespace Client::Library
