#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine::tween {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float outBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

float inOutQuad(float t) {
    if (t < 0.5f) return 2.0f * t * t;
    float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * 0.5f;
}

// Elastic pieces: a = amplitude (>= 1), p = period, s = phase shift.
struct ElasticShape {
    float a;
    float p;
    float s;
};

ElasticShape elasticShape(float amplitude, float period, float defaultPeriod) {
    float p = std::isnan(period) || period <= 0 ? defaultPeriod : period;
    float a = std::isnan(amplitude) || amplitude < 1.0f ? 1.0f : amplitude;
    float s = a <= 1.0f ? p / 4.0f : p / (2.0f * kPi) * std::asin(1.0f / a);
    return {a, p, s};
}

float flash(Ease ease, float t, float count, float power) {
    float n = std::isnan(count) ? 3.0f : std::max(1.0f, std::round(count));
    float p = std::isnan(power) || power <= 0 ? 1.0f : power;
    float g = t;
    switch (ease) {
    case Ease::InFlash: g = t * t; break;
    case Ease::OutFlash: g = 1.0f - (1.0f - t) * (1.0f - t); break;
    case Ease::InOutFlash: g = inOutQuad(t); break;
    default: break;
    }
    float rest = 1.0f - g;
    float decay = p == 1.0f ? rest : std::pow(std::fabs(rest), p) * (rest < 0 ? -1.0f : 1.0f);
    return g + decay * std::fabs(std::sin(kPi * n * t));
}

} // namespace

Ease easeFromCode(int code) { return code >= 0 && code <= 37 ? static_cast<Ease>(code) : Ease::Unset; }

float evaluateEase(Ease ease, float t, float overshootOrAmplitude, float period) {
    switch (ease) {
    case Ease::Linear:
    case Ease::Custom: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return t * t;
    case Ease::Unset:
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return inOutQuad(t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
        float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4.0f * t * t * t;
        float u = -2.0f * t + 2.0f;
        return 1.0f - u * u * u * 0.5f;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
        float u = 1.0f - t;
        return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
        if (t < 0.5f) return 8.0f * t * t * t * t;
        float u = -2.0f * t + 2.0f;
        return 1.0f - u * u * u * u * 0.5f;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
        float u = 1.0f - t;
        return 1.0f - u * u * u * u * u;
    }
    case Ease::InOutQuint: {
        if (t < 0.5f) return 16.0f * t * t * t * t * t;
        float u = -2.0f * t + 2.0f;
        return 1.0f - u * u * u * u * u * 0.5f;
    }
    case Ease::InExpo: return t == 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo: return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
        if (t == 0.0f) return 0.0f;
        if (t == 1.0f) return 1.0f;
        return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc: return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case Ease::OutCirc: {
        float u = t - 1.0f;
        return std::sqrt(std::max(0.0f, 1.0f - u * u));
    }
    case Ease::InOutCirc: {
        if (t < 0.5f) {
            float u = 2.0f * t;
            return (1.0f - std::sqrt(std::max(0.0f, 1.0f - u * u))) * 0.5f;
        }
        float u = -2.0f * t + 2.0f;
        return (std::sqrt(std::max(0.0f, 1.0f - u * u)) + 1.0f) * 0.5f;
    }
    case Ease::InElastic: {
        if (t == 0.0f || t == 1.0f) return t;
        auto e = elasticShape(overshootOrAmplitude, period, 0.3f);
        return -e.a * std::exp2(10.0f * (t - 1.0f)) * std::sin((t - 1.0f - e.s) * 2.0f * kPi / e.p);
    }
    case Ease::OutElastic: {
        if (t == 0.0f || t == 1.0f) return t;
        auto e = elasticShape(overshootOrAmplitude, period, 0.3f);
        return e.a * std::exp2(-10.0f * t) * std::sin((t - e.s) * 2.0f * kPi / e.p) + 1.0f;
    }
    case Ease::InOutElastic: {
        if (t == 0.0f || t == 1.0f) return t;
        auto e = elasticShape(overshootOrAmplitude, period, 0.45f);
        float u = 2.0f * t - 1.0f;
        float wave = std::sin((u - e.s) * 2.0f * kPi / e.p);
        if (u < 0.0f) return -0.5f * e.a * std::exp2(10.0f * u) * wave;
        return 0.5f * e.a * std::exp2(-10.0f * u) * wave + 1.0f;
    }
    case Ease::InBack: {
        float s = std::isnan(overshootOrAmplitude) ? kDefaultOvershoot : overshootOrAmplitude;
        return (s + 1.0f) * t * t * t - s * t * t;
    }
    case Ease::OutBack: {
        float s = std::isnan(overshootOrAmplitude) ? kDefaultOvershoot : overshootOrAmplitude;
        float u = t - 1.0f;
        return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
        float s = (std::isnan(overshootOrAmplitude) ? kDefaultOvershoot : overshootOrAmplitude) * 1.525f;
        if (t < 0.5f) {
            float u = 2.0f * t;
            return u * u * ((s + 1.0f) * u - s) * 0.5f;
        }
        float u = 2.0f * t - 2.0f;
        return (u * u * ((s + 1.0f) * u + s) + 2.0f) * 0.5f;
    }
    case Ease::InBounce: return 1.0f - outBounce(1.0f - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1.0f - outBounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + outBounce(2.0f * t - 1.0f)) * 0.5f;
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash: return flash(ease, t, overshootOrAmplitude, period);
    case Ease::Zero: return t > 0.0f ? 1.0f : 0.0f;
    }
    return t * (2.0f - t); // a value outside the enumeration: the default curve
}

float evaluateEase(Ease ease, const EaseFunction* custom, float time, float duration, float overshootOrAmplitude,
                   float period) {
    if (ease == Ease::Custom && custom && *custom) {
        float o = std::isnan(overshootOrAmplitude) ? kDefaultOvershoot : overshootOrAmplitude;
        float p = std::isnan(period) ? 0.0f : period;
        return (*custom)(time, duration, o, p);
    }
    float t = duration > 0.0f ? time / duration : 1.0f;
    return evaluateEase(ease, t, overshootOrAmplitude, period);
}

float easedValue(float a, float b, float f, Ease ease) { return a + (b - a) * evaluateEase(ease, f); }

} // namespace engine::tween
