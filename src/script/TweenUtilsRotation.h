#pragma once
// TweenUtils: rotations about the z axis and the turntable (prize wheel).
// Every rotation drives the transform's world rotation towards the Euler
// angles (0, 0, angle), in degrees; the conventions of TweenUtilsMotion hold.
#include "core/Delegates.h"
#include "engine/tween/Ease.h"
#include "engine/tween/MotionTweens.h"
#include "engine/tween/Sequence.h"

#include <memory>

namespace engine {
class Transform;
}

namespace Client::Library {

class TweenUtilsRotation {
public:
    using RotationTweenPtr = std::shared_ptr<engine::tween::RotationTween>;
    using SequencePtr = std::shared_ptr<engine::tween::Sequence>;

    // Angle below which a passing wheel flicks the arrow, and the arrow's
    // angle at the end of a flick.
    static constexpr float kRotateArrowVal = 10.0f;
    static constexpr float kArrowFlickAngle = -15.0f;

    // To (0, 0, _endValue) the short way, default ease.
    static RotationTweenPtr Rotate(engine::Transform* _transform, float _endValue, float _duration);
    // An endless swing about the z angle z0 of the call: z0 + e/4 (d/16),
    // z0 - e (d/4, in-out quad), z0 + e (d/2, in-out quart), z0 (d/4, in-out
    // quad), then a hold at z0 for _delay.
    static SequencePtr DoTurnTableIdleRotate(engine::Transform* _transform, float _endValue, float _duration,
                                             float _delay);
    // Spins the wheel to 360 * _round + (360 - a), a the end marker's local
    // z angle, straight from where it stands (out-quint, or _easeFunc), and
    // flicks the arrow to -15 degrees and back each time the wheel passes
    // its zero angle. _onFinish is called, guarded, when the spin ends.
    static SequencePtr DoTurnTableLotteryRotate(engine::Transform* _transform, engine::Transform* _arrowTrans,
                                                engine::Transform* _endTrans, float _duration, int _round,
                                                ActionDelegate _onFinish, engine::tween::EaseFunction _easeFunc);
};

} // namespace Client::Library
