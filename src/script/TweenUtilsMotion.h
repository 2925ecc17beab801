#pragma once
// TweenUtils: the builders of moves and scales, and the two conventions
// every motion builder shares.
//
// Ease codes: the integers scripts choose a curve with (0 unset, 1 linear,
// sine 2-4, quad 5-7, ..., bounce 29-31, flash 32-35, 36 zero, 37 custom;
// see docs/tween.md). A builder hands the code to the tween engine as it is.
//
// Guarded call: the completion (and update) callback a builder attaches.
// It calls the script's callback when one is set; a failure in it writes
// its message, and nothing else, as one error line of the log and goes no
// further, so the tween completes as usual.
//
// Every builder returns the tween or sequence it built, already playing
// (the engine's defaults: play at once, freed on completion, out-quad
// unless an ease is given). Tweens of a transform are registered under it,
// sequences too, so that the kill by target reaches them. No builder kills
// earlier tweens. A transform of none is refused with std::invalid_argument.
#include "core/Delegates.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"

#include <functional>
#include <memory>

namespace engine {
class Transform;
}
namespace engine::ui {
class RectTransform;
}

namespace Client::Library {

class Vector3ForLua;

class TweenUtilsMotion {
public:
    using FloatTween = std::shared_ptr<engine::tween::ValueTween<float>>;
    using Vector2Tween = std::shared_ptr<engine::tween::ValueTween<glm::vec2>>;
    using Vector3Tween = std::shared_ptr<engine::tween::ValueTween<glm::vec3>>;
    using SequencePtr = std::shared_ptr<engine::tween::Sequence>;

    // ---- the conventions ----
    static engine::tween::Ease EaseOfCode(int _ease);
    // The guarded call of a script callback (empty stays a quiet no-op).
    static engine::tween::TweenCallback GuardedCall(ActionDelegate _action);
    // Runs fn; a failure is written through LogUtils.LogError by its message
    // only (a Lua error without its traceback).
    static void Guard(const std::function<void()>& fn);

    // ---- moves ----
    // Local y to y.
    static FloatTween MoveToY(engine::Transform* _transform, float y, float _duration, ActionDelegate _onFinish,
                              int _ease);
    // Local x set to _start at once, then tweened to _end.
    static FloatTween MoveToX(engine::Transform* _transform, float _start, float _end, float _duration,
                              ActionDelegate _onFinish, int _ease);
    // Local position to (_x, _y, the local z at the call).
    static Vector3Tween MoveToNoZ(engine::Transform* _transform, float _x, float _y, float _duration,
                                  ActionDelegate _onFinish, int _ease);
    // Local position to (_x, _y, 0).
    static Vector3Tween MoveTo(engine::Transform* _transform, float _x, float _y, float _duration,
                               ActionDelegate _onFinish, int _ease);
    // As MoveTo, with a guarded _onUpdate on every update.
    static Vector3Tween MoveToWithUpdateCBK(engine::Transform* _transform, float _x, float _y, float _duration,
                                            ActionDelegate _onUpdate, ActionDelegate _onFinish, int _ease);
    // World position to (_x, _y, 0).
    static Vector3Tween MoveToByWorld(engine::Transform* _transform, float _x, float _y, float _duration,
                                      ActionDelegate _onFinish, int _ease);
    // Anchored position to (_x, _y).
    static Vector2Tween MoveToByAnchored(engine::ui::RectTransform* _rect, float _x, float _y, float _duration,
                                         ActionDelegate _onFinish, int _ease);
    // Local x between its value at the call and _x for ever, each half swing _duration.
    static FloatTween MoveLeftRight(engine::Transform* _transform, float _x, float _duration);

    // ---- scales ----
    // Local scale to (_x, _y, 1); the guarded call attached through OnCompleteAction.
    static Vector3Tween ScaleTo(engine::Transform* _transform, float _x, float _y, float _duration,
                                ActionDelegate _onFinished);
    // Local scale set to (_startValue, _startValue, 1), then out-back to (_endValue, _endValue, 1).
    static Vector3Tween ScaleFromToValue(engine::Transform* _transform, float _startValue, float _endValue,
                                         float _duration, ActionDelegate _onFinish);
    // Local scale set to _startValue on all axes, then to _endValue on all axes.
    static Vector3Tween ScaleAllFromToValue(engine::Transform* _transform, float _startValue, float _endValue,
                                            float _duration, ActionDelegate _onFinish);
    // Local scale to the vector's fields as they are at the call.
    static Vector3Tween ScaleToXYZ(engine::Transform* _transform, const std::shared_ptr<Vector3ForLua>& _vector3,
                                   float _duration);
    // A pop of three steps of _duration / 2: to 1.1 s, 0.9 s and s on x and y
    // (s the x scale at the call), z 1.
    static SequencePtr ScaleInAndOut(engine::Transform* _transform, float _duration);
};

} // namespace Client::Library
