/*
 * Builds single moves and scales of a transform, and supplies the guarding of script callbacks
 * that the beat and count helpers also use. A typical builder checks its transform, writes a
 * starting value if it has one, creates the tween and passes it to finish, which sets the curve
 * and the completion callback. Starting values are written before the tween is created, so that it
 * sets off from them. Builders that skip finish and set no ease keep the engine's default curve.
 */
#include "script/TweenUtilsMotion.h"

#include "core/LogUtils.h"
#include "script/TweenUtilsSequences.h"
#include "script/Vector3ForLua.h"

#include "engine/core/Transform.h"
#include "engine/lua/Core.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenEngine.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/RectTransform.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace Client::Library {

namespace tw = engine::tween;

namespace {

// Takes the base type, so a RectTransform can be checked too; such a caller ignores the result and
// keeps using its own typed pointer.
engine::Transform* required(engine::Transform* t, const char* what) {
    if (!t || t->isDestroyed()) throw std::invalid_argument(std::string(what) + ": the transform is absent");
    return t;
}

// Ease and guarded finish of a move.
template <typename P>
P finish(P tween, ActionDelegate onFinish, int ease) {
    // The ease is an integer code here, even when a builder chooses the curve itself, so that
    // scripts and C++ share one conversion.
    tween->setEase(TweenUtilsMotion::EaseOfCode(ease));
    tween->onComplete(TweenUtilsMotion::GuardedCall(std::move(onFinish)));
    return tween;
}

} // namespace

tw::Ease TweenUtilsMotion::EaseOfCode(int _ease) { return tw::easeFromCode(_ease); }

// LuaError is caught first so that its message() is logged rather than what(), which a more
// general handler would use. The last handler takes exceptions of other types, so none reaches the
// tween engine's update.
void TweenUtilsMotion::Guard(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const engine::lua::LuaError& e) {
        VESKUtility::LogUtils::LogError(e.message());
    } catch (const std::exception& e) {
        VESKUtility::LogUtils::LogError(std::string(e.what()));
    } catch (...) {
        VESKUtility::LogUtils::LogError(std::string("unknown failure"));
    }
}

tw::TweenCallback TweenUtilsMotion::GuardedCall(ActionDelegate _action) {
    return [action = std::move(_action)] {
        // The test at call time keeps an unset callback out of Guard, so nothing is run or logged
        // for it.
        if (action) Guard(action);
    };
}

// ---- moves ----

TweenUtilsMotion::FloatTween TweenUtilsMotion::MoveToY(engine::Transform* _transform, float y, float _duration,
                                                       ActionDelegate _onFinish, int _ease) {
    return finish(tw::tweenLocalPositionY(required(_transform, "MoveToY"), y, _duration), std::move(_onFinish), _ease);
}

TweenUtilsMotion::FloatTween TweenUtilsMotion::MoveToX(engine::Transform* _transform, float _start, float _end,
                                                       float _duration, ActionDelegate _onFinish, int _ease) {
    required(_transform, "MoveToX");
    // Only x is replaced; y and z keep their current values. With _start -100 and _end 0 the
    // transform jumps to -100 at once and then glides to 0.
    glm::vec3 p = _transform->localPosition();
    p.x = _start;
    _transform->setLocalPosition(p);
    return finish(tw::tweenLocalPositionX(_transform, _end, _duration), std::move(_onFinish), _ease);
}

TweenUtilsMotion::Vector3Tween TweenUtilsMotion::MoveToNoZ(engine::Transform* _transform, float _x, float _y,
                                                           float _duration, ActionDelegate _onFinish, int _ease) {
    // The tween drives the whole vector, so z is given its present value as the goal to hold it
    // still.
    const float z = required(_transform, "MoveToNoZ")->localPosition().z;
    return finish(tw::tweenLocalPosition(_transform, {_x, _y, z}, _duration), std::move(_onFinish), _ease);
}

// The goal has z 0, so a transform at local z 5 also slides to 0 during the move; MoveToNoZ is the
// choice when depth must stay.
TweenUtilsMotion::Vector3Tween TweenUtilsMotion::MoveTo(engine::Transform* _transform, float _x, float _y,
                                                        float _duration, ActionDelegate _onFinish, int _ease) {
    return finish(tw::tweenLocalPosition(required(_transform, "MoveTo"), {_x, _y, 0.0f}, _duration),
                  std::move(_onFinish), _ease);
}

TweenUtilsMotion::Vector3Tween TweenUtilsMotion::MoveToWithUpdateCBK(engine::Transform* _transform, float _x, float _y,
                                                                     float _duration, ActionDelegate _onUpdate,
                                                                     ActionDelegate _onFinish, int _ease) {
    auto t = MoveTo(_transform, _x, _y, _duration, std::move(_onFinish), _ease);
    // Guarded separately from the finish callback, so an update that fails logs its error at that
    // step and the move goes on to its end.
    t->onUpdate(GuardedCall(std::move(_onUpdate)));
    return t;
}

TweenUtilsMotion::Vector3Tween TweenUtilsMotion::MoveToByWorld(engine::Transform* _transform, float _x, float _y,
                                                               float _duration, ActionDelegate _onFinish, int _ease) {
    return finish(tw::tweenPosition(required(_transform, "MoveToByWorld"), {_x, _y, 0.0f}, _duration),
                  std::move(_onFinish), _ease);
}

TweenUtilsMotion::Vector2Tween TweenUtilsMotion::MoveToByAnchored(engine::ui::RectTransform* _rect, float _x, float _y,
                                                                  float _duration, ActionDelegate _onFinish,
                                                                  int _ease) {
    required(_rect, "MoveToByAnchored");
    return finish(tw::tweenAnchoredPosition(_rect, {_x, _y}, _duration), std::move(_onFinish), _ease);
}

// From local x 10 with _x 30 and _duration 1, a full trip to 30 and back takes 2 s. It has no end,
// so there is no finish callback to pass.
TweenUtilsMotion::FloatTween TweenUtilsMotion::MoveLeftRight(engine::Transform* _transform, float _x, float _duration) {
    auto t = tw::tweenLocalPositionX(required(_transform, "MoveLeftRight"), _x, _duration);
    t->setLoops(-1, tw::LoopType::Yoyo);
    return t;
}

// ---- scales ----

TweenUtilsMotion::Vector3Tween TweenUtilsMotion::ScaleTo(engine::Transform* _transform, float _x, float _y,
                                                         float _duration, ActionDelegate _onFinished) {
    auto t = tw::tweenLocalScale(required(_transform, "ScaleTo"), {_x, _y, 1.0f}, _duration);
    // The action is guarded before it is handed over. ScaleForBeats adds its loops to the tween
    // returned here.
    TweenUtilsSequences::OnCompleteAction(t, GuardedCall(std::move(_onFinished)));
    return t;
}

TweenUtilsMotion::Vector3Tween TweenUtilsMotion::ScaleFromToValue(engine::Transform* _transform, float _startValue,
                                                                  float _endValue, float _duration,
                                                                  ActionDelegate _onFinish) {
    required(_transform, "ScaleFromToValue")->setLocalScale({_startValue, _startValue, 1.0f});
    auto t = tw::tweenLocalScale(_transform, {_endValue, _endValue, 1.0f}, _duration);
    // The out-back curve overshoots the goal a little before settling. It is cast to its code and
    // converted back in finish, which relies on the enum's values being the ease codes.
    return finish(t, std::move(_onFinish), static_cast<int>(tw::Ease::OutBack));
}

TweenUtilsMotion::Vector3Tween TweenUtilsMotion::ScaleAllFromToValue(engine::Transform* _transform, float _startValue,
                                                                     float _endValue, float _duration,
                                                                     ActionDelegate _onFinish) {
    // Unlike ScaleFromToValue, this scales z as well and leaves the ease at the default.
    required(_transform, "ScaleAllFromToValue")->setLocalScale(glm::vec3(_startValue));
    auto t = tw::tweenLocalScale(_transform, glm::vec3(_endValue), _duration);
    t->onComplete(GuardedCall(std::move(_onFinish)));
    return t;
}

TweenUtilsMotion::Vector3Tween TweenUtilsMotion::ScaleToXYZ(engine::Transform* _transform,
                                                            const std::shared_ptr<Vector3ForLua>& _vector3,
                                                            float _duration) {
    required(_transform, "ScaleToXYZ");
    // Checked before the fields are read below, since a null pointer cannot be dereferenced.
    if (!_vector3) throw std::invalid_argument("ScaleToXYZ: the vector is absent");
    return tw::tweenLocalScale(_transform, {_vector3->x, _vector3->y, _vector3->z}, _duration);
}

// The three steps last half of _duration each, so the whole pop takes 1.5 times _duration: 0.6 s
// for 0.4. An x scale of 2 goes to 2.2, 1.8 and back to 2, and y is given the same values whatever
// it was before.
TweenUtilsMotion::SequencePtr TweenUtilsMotion::ScaleInAndOut(engine::Transform* _transform, float _duration) {
    const float h = _duration / 2;
    const float s = required(_transform, "ScaleInAndOut")->localScale().x;
    auto seq = tw::TweenEngine::instance().sequence();
    seq->append(tw::tweenLocalScale(_transform, {1.1f * s, 1.1f * s, 1.0f}, h));
    seq->append(tw::tweenLocalScale(_transform, {0.9f * s, 0.9f * s, 1.0f}, h));
    seq->append(tw::tweenLocalScale(_transform, {s, s, 1.0f}, h));
    // Registers the sequence under the transform, so that a kill by target stops the whole pop and
    // not just one step.
    seq->setTarget(static_cast<const engine::Object*>(_transform));
    seq->play();
    return seq;
}

} // namespace Client::Library
