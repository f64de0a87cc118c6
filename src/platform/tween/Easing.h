#pragma once

namespace tp {

// Robert Penner's easing equations, on normalised time t in 0..1 (ease(0) = 0, ease(1) = 1).
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuint,
    OutQuint,
    InOutQuint,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    OutElastic,
};

// Penner's default overshoot for the Back eases (about 10% past the end).
inline constexpr float DEFAULT_OVERSHOOT = 1.70158f;

// overshoot is used by the Back eases only; OutElastic uses amplitude 1 and period 0.3.
float Evaluate(Ease ease, float t, float overshoot = DEFAULT_OVERSHOOT);

}  // namespace tp
