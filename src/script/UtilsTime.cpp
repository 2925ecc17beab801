#include "script/UtilsTime.h"

#include "platform/InternalTime.h"

#include "engine/runtime/Time.h"

#include <algorithm>

namespace Client::Library {

namespace {
// The fixed step in force before any scaling, and the step last set here;
// a step changed elsewhere since then becomes the new normal one.
float g_normalFixedStep = 0;
float g_lastSetFixedStep = -1;
} // namespace

// The game's frame time, with its time-scale factor.
float UtilsTime::AlphaBydeltaTime(float damp) { return std::clamp(damp * InternalTime::deltaTime(), 0.0f, 1.0f); }

void UtilsTime::SetTimeScale(float scale) {
    // The engine gets scale x the game's time-scale factor.
    InternalTime::setTimeScale(scale);
    float current = engine::Time::fixedDeltaTime();
    if (current != g_lastSetFixedStep) g_normalFixedStep = current;
    float step = g_normalFixedStep * scale;
    if (step > 0) engine::Time::setFixedDeltaTime(step);
    g_lastSetFixedStep = engine::Time::fixedDeltaTime();
}

} // namespace Client::Library
