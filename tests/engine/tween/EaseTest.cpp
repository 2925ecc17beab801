// Every ease code against its closed form (the classic t, b, c, d forms, in
// double precision), the flash curves against their documented definition,
// shape parameters, custom curves, and eased values inside running tweens.
#include "TweenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

using namespace engine::tween;
using tween_test::TweenTest;

namespace {

constexpr double kPi = std::numbers::pi;

// Closed forms with b = 0, c = 1, d = 1.
double outBounce(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

double elasticIn(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    double s = a <= 1 ? p / 4 : p / (2 * kPi) * std::asin(1 / a);
    t -= 1;
    return -(a * std::pow(2, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
}
double elasticOut(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    double s = a <= 1 ? p / 4 : p / (2 * kPi) * std::asin(1 / a);
    return a * std::pow(2, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}
double elasticInOut(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    double s = a <= 1 ? p / 4 : p / (2 * kPi) * std::asin(1 / a);
    t *= 2;
    if (t < 1) {
        t -= 1;
        return -0.5 * (a * std::pow(2, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
    }
    t -= 1;
    return a * std::pow(2, -10 * t) * std::sin((t - s) * (2 * kPi) / p) * 0.5 + 1;
}

double inOut(double t, double power, bool plus) {
    t *= 2;
    if (t < 1) return 0.5 * std::pow(t, power);
    t -= 2;
    return plus ? 0.5 * (std::pow(t, power) + 2) : -0.5 * (std::pow(t, power) - 2);
}

double backIn(double t, double s) { return t * t * ((s + 1) * t - s); }
double backOut(double t, double s) {
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
double backInOut(double t, double s) {
    s *= 1.525;
    t *= 2;
    if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5 * (t * t * ((s + 1) * t + s) + 2);
}

// The documented flash curves: g(t) + (1 - g(t))^p * |sin(pi n t)|.
double flashCurve(double g, double t, double n = 3, double p = 1) {
    return g + std::pow(1 - g, p) * std::fabs(std::sin(kPi * n * t));
}

const std::map<int, std::function<double(double)>>& closedForms() {
    static const std::map<int, std::function<double(double)>> forms = {
        {0, [](double t) { return -t * (t - 2); }}, // unset: the default, out-quad
        {1, [](double t) { return t; }},
        {2, [](double t) { return -std::cos(t * (kPi / 2)) + 1; }},
        {3, [](double t) { return std::sin(t * (kPi / 2)); }},
        {4, [](double t) { return -0.5 * (std::cos(kPi * t) - 1); }},
        {5, [](double t) { return t * t; }},
        {6, [](double t) { return -t * (t - 2); }},
        {7,
         [](double t) {
             t *= 2;
             if (t < 1) return 0.5 * t * t;
             t -= 1;
             return -0.5 * (t * (t - 2) - 1);
         }},
        {8, [](double t) { return t * t * t; }},
        {9, [](double t) { return std::pow(t - 1, 3) + 1; }},
        {10, [](double t) { return inOut(t, 3, true); }},
        {11, [](double t) { return std::pow(t, 4); }},
        {12, [](double t) { return -(std::pow(t - 1, 4) - 1); }},
        {13, [](double t) { return inOut(t, 4, false); }},
        {14, [](double t) { return std::pow(t, 5); }},
        {15, [](double t) { return std::pow(t - 1, 5) + 1; }},
        {16, [](double t) { return inOut(t, 5, true); }},
        {17, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }},
        {18, [](double t) { return t == 1 ? 1 : -std::pow(2, -10 * t) + 1; }},
        {19,
         [](double t) {
             if (t == 0 || t == 1) return t;
             t *= 2;
             if (t < 1) return 0.5 * std::pow(2, 10 * (t - 1));
             return 0.5 * (-std::pow(2, -10 * (t - 1)) + 2);
         }},
        {20, [](double t) { return -(std::sqrt(1 - t * t) - 1); }},
        {21, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {22,
         [](double t) {
             t *= 2;
             if (t < 1) return -0.5 * (std::sqrt(1 - t * t) - 1);
             t -= 2;
             return 0.5 * (std::sqrt(1 - t * t) + 1);
         }},
        {23, [](double t) { return elasticIn(t, 1, 0.3); }},
        {24, [](double t) { return elasticOut(t, 1, 0.3); }},
        {25, [](double t) { return elasticInOut(t, 1, 0.45); }},
        {26, [](double t) { return backIn(t, 1.70158); }},
        {27, [](double t) { return backOut(t, 1.70158); }},
        {28, [](double t) { return backInOut(t, 1.70158); }},
        {29, [](double t) { return 1 - outBounce(1 - t); }},
        {30, [](double t) { return outBounce(t); }},
        {31, [](double t) { return t < 0.5 ? (1 - outBounce(1 - 2 * t)) * 0.5 : outBounce(2 * t - 1) * 0.5 + 0.5; }},
        {32, [](double t) { return flashCurve(t, t); }},
        {33, [](double t) { return flashCurve(t * t, t); }},
        {34, [](double t) { return flashCurve(1 - (1 - t) * (1 - t), t); }},
        {35, [](double t) { return flashCurve(t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2, t); }},
        {36, [](double t) { return t > 0 ? 1.0 : 0.0; }},
        {37, [](double t) { return t; }}, // custom without a function: linear
    };
    return forms;
}

const double kFractions[] = {0.0, 0.1, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75, 0.8, 0.9, 0.95, 1.0};

TEST(EaseCurves, EveryCodeMatchesItsClosedForm) {
    ASSERT_EQ(closedForms().size(), 38u);
    for (const auto& [code, form] : closedForms()) {
        Ease ease = easeFromCode(code);
        EXPECT_EQ(static_cast<int>(ease), code);
        for (double f : kFractions) {
            float got = evaluateEase(ease, static_cast<float>(f));
            EXPECT_NEAR(got, form(f), 2e-5) << "code " << code << " at " << f;
        }
    }
}

TEST(EaseCurves, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int code = 0; code <= 37; ++code) {
        EXPECT_NEAR(evaluateEase(easeFromCode(code), 0.0f), 0.0f, 1e-6) << code;
        EXPECT_NEAR(evaluateEase(easeFromCode(code), 1.0f), 1.0f, 1e-6) << code;
    }
}

TEST(EaseCurves, CodesOutsideTheTableUseTheDefaultCurve) {
    for (int code : {-1, 38, 100}) {
        EXPECT_EQ(easeFromCode(code), Ease::Unset);
        EXPECT_FLOAT_EQ(evaluateEase(easeFromCode(code), 0.5f), 0.75f);
    }
}

TEST(EaseCurves, ShapeParameters) {
    // Back with a larger overshoot dips further.
    EXPECT_NEAR(evaluateEase(Ease::InBack, 0.3f, 3.0f), backIn(0.3, 3.0), 1e-6);
    EXPECT_LT(evaluateEase(Ease::InBack, 0.3f, 3.0f), evaluateEase(Ease::InBack, 0.3f));
    // Elastic amplitude and period; an amplitude below 1 counts as 1.
    EXPECT_NEAR(evaluateEase(Ease::OutElastic, 0.2f, 2.0f, 0.5f), elasticOut(0.2, 2.0, 0.5), 1e-5);
    EXPECT_NEAR(evaluateEase(Ease::OutElastic, 0.2f, 0.5f, 0.3f), elasticOut(0.2, 1.0, 0.3), 1e-5);
    EXPECT_NEAR(evaluateEase(Ease::InOutElastic, 0.3f, 1.0f, 0.3f), elasticInOut(0.3, 1.0, 0.3), 1e-5);
    // Flash: count and decay power.
    for (double t : {0.1, 0.35, 0.6, 0.9}) {
        EXPECT_NEAR(evaluateEase(Ease::Flash, static_cast<float>(t), 5.0f, 2.0f), flashCurve(t, t, 5, 2), 1e-5);
        EXPECT_NEAR(evaluateEase(Ease::OutFlash, static_cast<float>(t), 4.4f), flashCurve(1 - (1 - t) * (1 - t), t, 4),
                    1e-5);
    }
}

TEST(EaseCurves, FlashPulsesReachTheEndValue) {
    // With the default three pulses the peaks sit at 1/6, 1/2 and 5/6.
    for (float peak : {1.0f / 6, 0.5f, 5.0f / 6}) EXPECT_NEAR(evaluateEase(Ease::Flash, peak), 1.0f, 1e-5);
    // Between pulses the curve falls back to its base.
    EXPECT_NEAR(evaluateEase(Ease::Flash, 1.0f / 3), 1.0f / 3, 1e-5);
    EXPECT_NEAR(evaluateEase(Ease::InFlash, 2.0f / 3), 4.0f / 9, 1e-5);
}

TEST(EaseCurves, CustomFunctionGetsTimeDurationAndParameters) {
    std::vector<float> args;
    EaseFunction f = [&](float time, float duration, float a, float p) {
        args = {time, duration, a, p};
        return time / duration * 0.5f;
    };
    EXPECT_FLOAT_EQ(evaluateEase(Ease::Custom, &f, 1.0f, 4.0f, kDefaultEaseParam, kDefaultEaseParam), 0.125f);
    EXPECT_EQ(args, (std::vector<float>{1.0f, 4.0f, 1.70158f, 0.0f}));
    // Another ease ignores the function.
    EXPECT_FLOAT_EQ(evaluateEase(Ease::Linear, &f, 1.0f, 4.0f, kDefaultEaseParam, kDefaultEaseParam), 0.25f);
}

TEST(EaseCurves, EasedValue) {
    EXPECT_FLOAT_EQ(easedValue(10, 20, 0.5f, Ease::Linear), 15.0f);
    EXPECT_FLOAT_EQ(easedValue(10, 20, 0.5f, Ease::OutQuad), 17.5f);
    EXPECT_FLOAT_EQ(easedValue(0, 50, 0.25f, Ease::Linear), 12.5f);
    EXPECT_FLOAT_EQ(easedValue(0, 50, 0.0f, Ease::OutBack), 0.0f);
}

// The curve a running tween applies is the same curve.
class EaseInTween : public TweenTest {};

TEST_F(EaseInTween, EveryCodeShapesARunningTween) {
    for (const auto& [code, form] : closedForms()) {
        m_value = 0;
        auto t = floatTo(100.0f, 1.0f);
        t->setEase(easeFromCode(code));
        tick(0.25);
        EXPECT_NEAR(m_value, 100 * form(0.25), 3e-3) << code;
        tick(0.25);
        EXPECT_NEAR(m_value, 100 * form(0.5), 3e-3) << code;
        t->kill();
    }
}

TEST_F(EaseInTween, CustomFunctionOfATween) {
    auto t = floatTo(10.0f, 2.0f);
    std::vector<std::pair<float, float>> seen;
    t->setEase([&](float time, float duration, float, float) {
        seen.emplace_back(time, duration);
        return time * time / (duration * duration);
    });
    EXPECT_EQ(t->ease(), Ease::Custom);
    tick(0.25);
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 10.0f * 0.0625f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[1].first, 0.5f);
    EXPECT_FLOAT_EQ(seen[1].second, 2.0f);
}

TEST_F(EaseInTween, DefaultEaseIsOutQuad) {
    floatTo(100.0f, 1.0f);
    tick(0.25);
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 75.0f);
}

} // namespace
