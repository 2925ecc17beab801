#pragma once
// Easing curves of the tween engine. Every curve maps a fraction t of the
// time (0..1) to a fraction of the value change, with c(0) = 0 and c(1) = 1
// (back and elastic leave 0..1 in between). The numeric values are the ease
// codes scripts pass as integers.
//
// Shape parameters: "overshootOrAmplitude" is the overshoot of the back
// curves (default 1.70158), the amplitude of the elastic curves (default 1,
// values below 1 count as 1) and the flash count of the flash curves
// (default 3, rounded, at least 1); "period" is the period of the elastic
// curves as a fraction of the duration (default 0.3, 0.45 for in-out) and the
// decay power of the flash curves (default 1). kDefaultEaseParam (NaN) asks
// for the default.
//
// Flash curves (our own): a base curve g(t) (flash: t; in: t^2; out:
// 1 - (1 - t)^2; in-out: the in-out quad) with n pulses on top:
//     c(t) = g(t) + (1 - g(t))^p * |sin(pi * n * t)|
// With p = 1 every pulse reaches the end value and falls back to the base
// curve, n times over the duration; larger p makes the pulses die down.
//
// Zero (36) jumps to the end at once: c(0) = 0, c(t > 0) = 1.
// Custom (37) uses the tween's custom ease function (linear without one).
// Unset (0) and codes outside 0..37 use the default curve, out-quad.
#include <functional>
#include <limits>

namespace engine::tween {

enum class Ease : int {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
    Zero = 36,
    Custom = 37,
};

inline constexpr float kDefaultEaseParam = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kDefaultOvershoot = 1.70158f;
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// A custom curve: (elapsed seconds, duration, overshootOrAmplitude, period)
// -> eased fraction. It receives 1.70158 and 0 for parameters left at default.
using EaseFunction = std::function<float(float time, float duration, float overshootOrAmplitude, float period)>;

// The ease of a script's integer code; codes outside 0..37 give Unset.
Ease easeFromCode(int code);

// Eased fraction of t (not clamped) for a built-in curve. Custom without a
// function is linear.
float evaluateEase(Ease ease, float t, float overshootOrAmplitude = kDefaultEaseParam,
                   float period = kDefaultEaseParam);

// Eased fraction at `time` of `duration`: the custom function when the ease is
// Custom and one is given, else the built-in curve at time / duration (1 when
// the duration is 0).
float evaluateEase(Ease ease, const EaseFunction* custom, float time, float duration, float overshootOrAmplitude,
                   float period);

// a + (b - a) * c(f) with the curve of the code.
float easedValue(float a, float b, float f, Ease ease);

} // namespace engine::tween
