/*
 * Computes its results from the arguments alone; only smoothDamp carries state, in the velocity
 * its caller keeps. The int rounding builds on the float one, and pingPong and deltaAngle build on
 * repeat.
 */
#include "engine/core/MathUtil.h"

#include <algorithm>

namespace engine::math {

bool nearlyEqual(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6f * scale, kFloatTiny * 8.0f);
}

float roundToEven(float f) {
    if (!std::isfinite(f)) return f;
    // In double the fraction is exact for every float.
    const double v = f;
    const double below = std::floor(v);
    const double fraction = v - below;
    // Works below zero too: -2.5 has below = -3 and fraction 0.5, and fmod(-3, 2) is -1, so the
    // odd -3 is passed over for -2.
    double r = below;
    if (fraction > 0.5) r = below + 1.0;
    else if (fraction == 0.5) r = std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
    return static_cast<float>(r);
}

int roundToEvenInt(float f) {
    if (std::isnan(f)) return 0;
    const double r = roundToEven(f);
    // Checked before the cast, because converting a double outside the int range is undefined.
    // Infinities end here as well.
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

float moveTowards(float current, float target, float maxDelta) {
    const float d = target - current;
    if (std::fabs(d) <= maxDelta) return target;
    return current + signOf(d) * maxDelta;
}

float repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }

float pingPong(float t, float length) {
    // One full trip there and back is twice the length: pingPong(7, 5) keeps 7 within 0..10, then
    // gives 5 - |7 - 5| = 3.
    t = repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, more than half a turn, so the result is -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

glm::vec2 normalizeOrZero(const glm::vec2& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Written as a negated comparison so that a NaN length also gives zero.
    if (!(length > 1e-5f)) return glm::vec2(0.0f);
    return v / length;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A close approximation of exp(-x) for the spring's decay.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never past the goal.
    if ((goal - current > 0.0f) == (result > goal)) {
        result = goal;
        velocity = 0.0f;
    }
    return result;
}

} // namespace engine::math
