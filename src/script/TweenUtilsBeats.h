#pragma once
// TweenUtils: rhythmic and staged scale motions: two endless breathing
// loops, a beat pulse repeated a number of times, and the two motions of
// the battle screens. The conventions of TweenUtilsMotion hold; only
// ScaleForBeats guards its callback, the battle callbacks run unguarded.
#include "core/Delegates.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"

#include <memory>

namespace engine {
class Transform;
}

namespace Client::Library {

class TweenUtilsBeats {
public:
    using Vector3Tween = std::shared_ptr<engine::tween::ValueTween<glm::vec3>>;
    using SequencePtr = std::shared_ptr<engine::tween::Sequence>;

    // Seconds of the mask fade of BattleDSMoveScale.
    static constexpr float kMaskFadeSeconds = 0.5f;

    // Shrinks linearly to s * (1 - _factor) in _duration / 2 (the tween
    // returned), then swings linearly between that and s * (1 + _factor),
    // _duration each way, for ever (s the local scale at the call).
    static Vector3Tween PlayBreatheFx(engine::Transform* _target, float _factor, float _duration);
    // One breath of four linear steps of _duration / 4, repeated for ever:
    // to lo, sx, hi, sx on x and y with z 1, where lo = sx * (1 - _factor)
    // and hi = sy * (1 + _factor) (sx, sy the x and y scale at the call).
    static SequencePtr PlayBreathe(engine::Transform* _target, float _factor, float _duration);
    // ScaleTo with `times` yoyo loops; the guarded onFinished after the last.
    static Vector3Tween ScaleForBeats(engine::Transform* transform, float x, float y, float duration, int times,
                                      ActionDelegate onFinished);
    // Scales to (_scalex, _scaley, _scaley) while moving the world position
    // to (_posx, _posy, the world z at the call); then, when _beginCanvas is
    // above -1, sets the alpha of the canvas group on _mask to _beginCanvas
    // and fades it to _endCanvas over 0.5 s before _finished; else _finished
    // at once.
    static SequencePtr BattleDSMoveScale(engine::Transform* _transform, float _posx, float _posy, float _scalex,
                                         float _scaley, float _duration, engine::Transform* _mask, float _beginCanvas,
                                         float _endCanvas, ActionDelegate _finished);
    // Swells to (_scalex, _scaley, 1), calls _action, shrinks to (1, 1, 1)
    // and calls _finished, each step over _duration.
    static SequencePtr BattleNormalAttack(engine::Transform* _transform, float _scalex, float _scaley, float _duration,
                                          ActionDelegate _action, ActionDelegate _finished);
};

} // namespace Client::Library
