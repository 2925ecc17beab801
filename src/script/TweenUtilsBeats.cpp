/*
 * Builds scale animations that loop or run in stages, on top of the tween engine and ScaleTo. The
 * transform is checked before a tween is made, so an absent one throws and leaves nothing running.
 * Where a motion has a second stage, the completion callback of the first starts it, and the
 * returned handle covers the first stage only. Those callbacks hold an engine::Ref and look the
 * object up again when they run, since it may be destroyed in between.
 */
#include "script/TweenUtilsBeats.h"

#include "script/TweenUtilsMotion.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenEngine.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/CanvasGroup.h"

#include <stdexcept>
#include <string>

namespace Client::Library {

namespace tw = engine::tween;

namespace {

engine::Transform* required(engine::Transform* t, const char* what) {
    if (!t || t->isDestroyed()) throw std::invalid_argument(std::string(what) + ": the transform is absent");
    return t;
}

// Linear replaces the engine's default curve, so that steps played one after another keep an even
// pace instead of slowing down at each joint.
std::shared_ptr<tw::ValueTween<glm::vec3>> linearScale(engine::Transform* t, const glm::vec3& to, float seconds) {
    auto s = tw::tweenLocalScale(t, to, seconds);
    s->setEase(tw::Ease::Linear);
    return s;
}

} // namespace

// With a scale of 1, _factor 0.1 and _duration 2, the shrink reaches 0.9 after 1 s, then each
// swing between 0.9 and 1.1 takes 2 s.
TweenUtilsBeats::Vector3Tween TweenUtilsBeats::PlayBreatheFx(engine::Transform* _target, float _factor,
                                                             float _duration) {
    const glm::vec3 s = required(_target, "PlayBreatheFx")->localScale();
    const glm::vec3 small = s * (1.0f - _factor);
    const glm::vec3 maxScale = s * (1.0f + _factor);
    auto shrink = linearScale(_target, small, _duration * 0.5f);
    engine::Ref<engine::Transform> target(_target);
    // The swing is created only now because its low end is the scale the transform has when it
    // starts, which is the shrunken one.
    shrink->onComplete([target, maxScale, _duration] {
        if (engine::Transform* t = target.get()) linearScale(t, maxScale, _duration)->setLoops(-1, tw::LoopType::Yoyo);
    });
    return shrink;
}

TweenUtilsBeats::SequencePtr TweenUtilsBeats::PlayBreathe(engine::Transform* _target, float _factor, float _duration) {
    const glm::vec3 s = required(_target, "PlayBreathe")->localScale();
    const float lo = s.x * (1.0f - _factor);
    const float hi = s.y * (1.0f + _factor);
    const float q = _duration * 0.25f;
    auto seq = tw::TweenEngine::instance().sequence();
    // With a scale of 1, _factor 0.2 and _duration 4 the steps go to 0.8, 1, 1.2 and 1, one second
    // each. The list ends at s.x, so Restart can begin the next breath from the resting size.
    for (float v : {lo, s.x, hi, s.x}) seq->append(linearScale(_target, {v, v, 1.0f}, q));
    seq->setLoops(-1, tw::LoopType::Restart);
    seq->setTarget(static_cast<const engine::Object*>(_target));
    return seq;
}

// Each loop is one pass, so an even count ends at the starting scale and an odd one at (x, y, 1):
// 4 loops of 0.2 s pulse twice in 0.8 s.
TweenUtilsBeats::Vector3Tween TweenUtilsBeats::ScaleForBeats(engine::Transform* transform, float x, float y,
                                                             float duration, int times, ActionDelegate onFinished) {
    auto t = TweenUtilsMotion::ScaleTo(transform, x, y, duration, std::move(onFinished));
    t->setLoops(times, tw::LoopType::Yoyo);
    return t;
}

TweenUtilsBeats::SequencePtr TweenUtilsBeats::BattleDSMoveScale(engine::Transform* _transform, float _posx, float _posy,
                                                                float _scalex, float _scaley, float _duration,
                                                                engine::Transform* _mask, float _beginCanvas,
                                                                float _endCanvas, ActionDelegate _finished) {
    const float z = required(_transform, "BattleDSMoveScale")->position().z;
    auto seq = tw::TweenEngine::instance().sequence();
    seq->append(tw::tweenLocalScale(_transform, {_scalex, _scaley, _scaley}, _duration));
    // Joined rather than appended, so the move runs alongside the scaling and both end together.
    seq->join(tw::tweenPosition(_transform, {_posx, _posy, z}, _duration));
    engine::Ref<engine::Transform> mask(_mask);
    seq->onComplete([mask, _beginCanvas, _endCanvas, finished = std::move(_finished)] {
        // A _beginCanvas of -1 or less skips the fade, and so does NaN because the comparison is
        // negated. The mask is not looked at on this path and may be null.
        if (!(_beginCanvas > -1.0f)) {
            if (finished) finished();
            return;
        }
        engine::Transform* m = mask.get();
        auto* group = m ? m->sceneObject()->getComponent<engine::ui::CanvasGroup>() : nullptr;
        if (!group) throw std::invalid_argument("BattleDSMoveScale: the mask has no canvas group to fade");
        // The alpha is set before the fade is built, as the fade starts from the current value.
        group->setAlpha(_beginCanvas);
        tw::tweenFade(group, _endCanvas, kMaskFadeSeconds)->onComplete([finished] {
            if (finished) finished();
        });
    });
    seq->setTarget(static_cast<const engine::Object*>(_transform));
    return seq;
}

TweenUtilsBeats::SequencePtr TweenUtilsBeats::BattleNormalAttack(engine::Transform* _transform, float _scalex,
                                                                 float _scaley, float _duration, ActionDelegate _action,
                                                                 ActionDelegate _finished) {
    required(_transform, "BattleNormalAttack");
    auto seq = tw::TweenEngine::instance().sequence();
    seq->append(tw::tweenLocalScale(_transform, {_scalex, _scaley, 1.0f}, _duration));
    engine::Ref<engine::Transform> target(_transform);
    seq->onComplete([target, _duration, action = std::move(_action), finished = std::move(_finished)] {
        // _action runs before the target is looked up, so it may destroy the transform; the shrink
        // and _finished are then both skipped.
        if (action) action();
        engine::Transform* t = target.get();
        if (!t) return;
        tw::tweenLocalScale(t, glm::vec3(1.0f), _duration)->onComplete([finished] {
            if (finished) finished();
        });
    });
    seq->setTarget(static_cast<const engine::Object*>(_transform));
    return seq;
}

} // namespace Client::Library
