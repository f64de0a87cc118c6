/*
 * Compares the Evaluate function with a second set of formulas, Ref, for each Ease listed in ALL.
 * One parameterized test samples the curves directly, and another runs a tween through an Engine
 * to see that the eased value reaches its setter. A last test varies the overshoot, which the Back
 * curves alone use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/tween/Tweening.h"

namespace tp {
namespace {

// Reference curves in the easings.net formulation (a different but equivalent writing of Penner's equations).
constexpr double PI = std::numbers::pi;
// Default overshoot of the Back curves. MatchTheReferenceCurve calls Evaluate without an
// overshoot, so Evaluate's own default has to agree with this.
constexpr double S = 1.70158;

// Four parabolas that meet at height 1, where x is 1, 2 and 2.5 divided by 2.75. For x = 0.5 the
// second applies: t is about -0.04545, n1 * t * t is 0.015625, and the result is 0.765625.
double RefOutBounce(double x) {
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) {
        const double t = x - 1.5 / d1;
        return n1 * t * t + 0.75;
    }
    if (x < 2.5 / d1) {
        const double t = x - 2.25 / d1;
        return n1 * t * t + 0.9375;
    }
    const double t = x - 2.625 / d1;
    return n1 * t * t + 0.984375;
}

double Ref(Ease e, double x, double s = S) {
    // c3 = s + 1 makes InBack end at exactly 1, since c3 - s = 1. InOutBack uses the larger c2 in
    // both halves, which meet at 0.5.
    const double c2 = s * 1.525, c3 = s + 1;
    switch (e) {
        case Ease::Linear:
            return x;
        case Ease::InQuad:
            return x * x;
        case Ease::OutQuad:
            return 1 - (1 - x) * (1 - x);
        case Ease::InOutQuad:
            return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2;
        case Ease::InSine:
            return 1 - std::cos(x * PI / 2);
        case Ease::OutSine:
            return std::sin(x * PI / 2);
        case Ease::InOutSine:
            return -(std::cos(PI * x) - 1) / 2;
        case Ease::InCubic:
            return x * x * x;
        case Ease::OutCubic:
            return 1 - std::pow(1 - x, 3);
        case Ease::InOutCubic:
            return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
        case Ease::InQuint:
            return std::pow(x, 5);
        case Ease::OutQuint:
            return 1 - std::pow(1 - x, 5);
        case Ease::InOutQuint:
            return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2;
        case Ease::InBack:
            return c3 * x * x * x - s * x * x;
        case Ease::OutBack:
            return 1 + c3 * std::pow(x - 1, 3) + s * std::pow(x - 1, 2);
        case Ease::InOutBack:
            return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                           : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
        case Ease::InBounce:
            return 1 - RefOutBounce(1 - x);
        case Ease::OutBounce:
            return RefOutBounce(x);
        case Ease::InOutBounce:
            // Each half is a whole bounce at double speed and half height: x = 0.25 gives (1 -
            // RefOutBounce(0.5)) / 2 = 0.1171875.
            return x < 0.5 ? (1 - RefOutBounce(1 - 2 * x)) / 2 : (1 + RefOutBounce(2 * x - 1)) / 2;
        case Ease::OutElastic:
            // The end needs its own case: at x = 1 the sine is 0.5, and the formula would give 1 +
            // 0.5 / 1024, about 1.0005.
            return x == 0 ? 0 : x == 1 ? 1 : std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * (2 * PI / 3)) + 1;
    }
    // Reached by an Ease without a case above; -1 then fails the comparison at t = 0 for a curve
    // that starts at 0.
    return -1;
}

// A new Ease is tested only once it is listed here, and it needs a case in Ref as well.
const Ease ALL[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,   Ease::InSine,
                    Ease::OutSine,   Ease::InOutSine, Ease::InCubic,    Ease::OutCubic,    Ease::InOutCubic,
                    Ease::InQuint,   Ease::OutQuint,  Ease::InOutQuint, Ease::InBack,      Ease::OutBack,
                    Ease::InOutBack, Ease::InBounce,  Ease::OutBounce,  Ease::InOutBounce, Ease::OutElastic};

class Eases : public ::testing::TestWithParam<Ease> {};

TEST_P(Eases, MatchTheReferenceCurve) {
    for (int i = 0; i <= 40; ++i) {
        const double x = i / 40.0;
        EXPECT_NEAR(Evaluate(GetParam(), static_cast<float>(x)), Ref(GetParam(), x), 2e-5) << "t=" << x;
    }
}

// Through a real tween: value at start, middle and end of a 1-second float tween from 2 to 12.
TEST_P(Eases, DriveATweenAtStartMiddleAndEnd) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    float v = 2.0f;
    TweenFloat(
        *n, [&] { return v; }, [&](float x) { v = x; }, 12.0f, 1.0)
        .SetEase(GetParam());
    // A step of zero length starts the tween without moving it. The later steps of 0.5, 0.25 and
    // 0.25 are exact in binary, so the time ends on 1.0 without rounding. With InQuad, v passes
    // 4.5 and 7.625 on its way to 12.
    engine.Step(0.0);
    EXPECT_NEAR(v, 2.0f, 1e-5);
    engine.Step(0.5);
    EXPECT_NEAR(v, 2.0 + 10.0 * Ref(GetParam(), 0.5), 2e-4);
    engine.Step(0.25);
    EXPECT_NEAR(v, 2.0 + 10.0 * Ref(GetParam(), 0.75), 2e-4);
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(v, 12.0f);
}

INSTANTIATE_TEST_SUITE_P(All, Eases, ::testing::ValuesIn(ALL));

TEST(EaseOvershoot, BackEasesTakeTheOvershootParameter) {
    for (float s : {0.0f, 1.0f, 2.0f, 4.0f}) {
        EXPECT_NEAR(Evaluate(Ease::OutBack, 0.6f, s), Ref(Ease::OutBack, 0.6, s), 1e-5);
        EXPECT_NEAR(Evaluate(Ease::InBack, 0.3f, s), Ref(Ease::InBack, 0.3, s), 1e-5);
        EXPECT_NEAR(Evaluate(Ease::InOutBack, 0.8f, s), Ref(Ease::InOutBack, 0.8, s), 1e-5);
    }
    // Overshoot 0 turns OutBack into OutCubic.
    EXPECT_NEAR(Evaluate(Ease::OutBack, 0.4f, 0.0f), Evaluate(Ease::OutCubic, 0.4f), 1e-6);
    // With the default overshoot the curve is at about 1.046 here, past its end value.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
}

}  // namespace
}  // namespace tp
