/*
 * Counts slow-motion requests, so with two active the first StopOne leaves the scale slow and the
 * second restores 1.
 */
#include "battle/SlowTime.h"

#include "script/Utils.h"

namespace Client::Library {

void SlowTime::SlowOne() {
    scaleCnt += 1;
    Utils::SetTimeScale(scale);
}

void SlowTime::StopOne() {
    if (scaleCnt <= 0) return;
    scaleCnt -= 1;
    if (scaleCnt == 0) Utils::SetTimeScale(1);
}

void SlowTime::Clear() {
    scaleCnt = 0;
    Utils::SetTimeScale(1);
}

} // namespace Client::Library
