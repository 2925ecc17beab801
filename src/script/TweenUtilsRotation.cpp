#include "script/TweenUtilsRotation.h"

#include "script/TweenUtilsMotion.h"

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenEngine.h"

#include <stdexcept>
#include <string>

namespace Client::Library {

namespace tw = engine::tween;

namespace {

engine::Transform* required(engine::Transform* t, const char* what, const char* which = "the transform") {
    if (!t || t->isDestroyed()) throw std::invalid_argument(std::string(what) + ": " + which + " is absent");
    return t;
}

std::shared_ptr<tw::RotationTween> rotation(engine::Transform* t, float angle, float seconds,
                                            tw::RotateMode mode = tw::RotateMode::Fast) {
    return tw::tweenRotation(t, {0.0f, 0.0f, angle}, seconds, mode, tw::Space::World);
}

// What one lottery spin keeps for its update callback.
struct LotteryState {
    engine::Ref<engine::Transform> wheel;
    engine::Ref<engine::Transform> arrow;
    float rotateArrowVal = TweenUtilsRotation::kRotateArrowVal;
    bool rotateArrow = false;
    glm::vec3 arrowToRightVector{0.0f, 0.0f, TweenUtilsRotation::kArrowFlickAngle};
};

// On every update of the spin: a wheel angle in [0, rotateArrowVal) after
// one of rotateArrowVal or more flicks the arrow out and back.
void flickArrow(LotteryState& s) {
    engine::Transform* wheel = s.wheel.get();
    if (!wheel) return;
    const float z = wheel->localEulerAngles().z;
    if (z < s.rotateArrowVal && z >= 0.0f && s.rotateArrow) {
        if (engine::Transform* arrow = s.arrow.get()) {
            engine::Ref<engine::Transform> back(arrow);
            rotation(arrow, s.arrowToRightVector.z, 0.1f)->onComplete([back] {
                if (engine::Transform* a = back.get()) rotation(a, 0.0f, 0.3f);
            });
        }
        s.rotateArrow = false;
    } else if (z >= s.rotateArrowVal) {
        s.rotateArrow = true;
    }
}

} // namespace

TweenUtilsRotation::RotationTweenPtr TweenUtilsRotation::Rotate(engine::Transform* _transform, float _endValue,
                                                                float _duration) {
    return rotation(required(_transform, "Rotate"), _endValue, _duration);
}

TweenUtilsRotation::SequencePtr TweenUtilsRotation::DoTurnTableIdleRotate(engine::Transform* _transform,
                                                                          float _endValue, float _duration,
                                                                          float _delay) {
    const float e = _endValue, d = _duration;
    const float z0 = required(_transform, "DoTurnTableIdleRotate")->localEulerAngles().z;
    auto seq = tw::TweenEngine::instance().sequence();
    seq->append(rotation(_transform, z0 + 0.25f * e, d * 0.25f * 0.25f));
    auto swingOut = rotation(_transform, z0 - e, d * 0.25f);
    swingOut->setEase(tw::Ease::InOutQuad);
    seq->append(swingOut);
    auto swingOver = rotation(_transform, z0 + e, d * 0.5f);
    swingOver->setEase(tw::Ease::InOutQuart);
    seq->append(swingOver);
    auto swingBack = rotation(_transform, z0, d * 0.25f);
    swingBack->setEase(tw::Ease::InOutQuad);
    seq->append(swingBack);
    seq->append(rotation(_transform, z0, _delay));
    seq->setLoops(-1);
    seq->setTarget(static_cast<const engine::Object*>(_transform));
    return seq;
}

TweenUtilsRotation::SequencePtr TweenUtilsRotation::DoTurnTableLotteryRotate(
    engine::Transform* _transform, engine::Transform* _arrowTrans, engine::Transform* _endTrans, float _duration,
    int _round, ActionDelegate _onFinish, tw::EaseFunction _easeFunc) {
    const char* what = "DoTurnTableLotteryRotate";
    required(_transform, what, "the wheel");
    required(_arrowTrans, what, "the arrow");
    required(_endTrans, what, "the end marker");
    auto state = std::make_shared<LotteryState>();
    state->wheel = engine::Ref<engine::Transform>(_transform);
    state->arrow = engine::Ref<engine::Transform>(_arrowTrans);

    auto seq = tw::TweenEngine::instance().sequence();
    const float a = _endTrans->localEulerAngles().z;
    const float end = 360.0f * static_cast<float>(_round) + (360.0f - a);
    auto spin = rotation(_transform, end, _duration, tw::RotateMode::FastBeyond360);
    if (_easeFunc) spin->setEase(std::move(_easeFunc));
    else spin->setEase(tw::Ease::OutQuint);
    seq->append(spin);
    seq->onUpdate([state] { flickArrow(*state); });
    seq->onComplete(TweenUtilsMotion::GuardedCall(std::move(_onFinish)));
    seq->setTarget(static_cast<const engine::Object*>(_transform));
    return seq;
}

} // namespace Client::Library
