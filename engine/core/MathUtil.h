#pragma once
// Scalar maths shared by the views, tweens and game code: damping and
// stepping towards a target, wrapping into a range, angles in degrees,
// near-equality of floats and rounding with halves to even. All of it is
// single precision, as the screens that use it compute.
#include <glm/vec2.hpp>

#include <cmath>
#include <limits>

namespace engine::math {

// Smallest positive float (a subnormal): the floor of the near-equality rule.
inline constexpr float kFloatTiny = std::numeric_limits<float>::denorm_min();

// a and b are nearly equal when they differ by less than a millionth of the
// larger magnitude, or by less than eight times the smallest positive float
// (so values at or around zero compare equal only when they are equal or
// both vanishingly small).
bool nearlyEqual(float a, float b);

// 1 for zero and positive values (negative zero included), -1 for negative ones.
inline float signOf(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

// The remainder of a / b that keeps the sign of a (C's fmod): fmodKeepSign(-1, 5) = -1.
inline float fmodKeepSign(float a, float b) { return std::fmod(a, b); }

// t into [0, 1].
inline float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
// a + (b - a) * t with t clamped into [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

// The nearest integer, an exact half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2), whatever the floating-point rounding mode. Values
// beyond the int range give its nearest end; NaN gives 0.
int roundToEvenInt(float f);
// The same as a float (no range limit).
float roundToEven(float f);

// current moved towards target by at most maxDelta (a negative maxDelta
// moves away); target itself once it is within maxDelta.
float moveTowards(float current, float target, float maxDelta);

// t wrapped into [0, length): repeat(7, 5) = 2, repeat(-1, 5) = 4.
float repeat(float t, float length);
// t going back and forth between 0 and length: pingPong(7, 5) = 3.
float pingPong(float t, float length);
// The shortest signed turn in degrees from current to target, in (-180, 180].
float deltaAngle(float current, float target);

// v scaled to length 1; (0, 0) when v is shorter than 1e-5 (too short to
// give a direction).
glm::vec2 normalizeOrZero(const glm::vec2& v);

// Moves current towards target like a critically damped spring that takes
// about smoothTime seconds, never faster than maxSpeed; velocity carries the
// state between calls. It never overshoots the target. A deltaTime of 0 or
// less returns current and leaves velocity as it is; smoothTime is taken as
// at least 0.0001.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());

} // namespace engine::math
