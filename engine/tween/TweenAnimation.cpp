#include "engine/tween/TweenAnimation.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Shortcuts.h"

namespace engine::tween {

glm::vec3 TweenAnimation::current() const {
    Transform* t = transform();
    switch (m_settings.kind) {
    case Kind::LocalMove: return t->localPosition();
    case Kind::Move: return t->position();
    case Kind::LocalRotate: return t->localEulerAngles();
    case Kind::Rotate: return t->eulerAngles();
    case Kind::Scale: return t->localScale();
    }
    return glm::vec3(0.0f);
}

void TweenAnimation::put(const glm::vec3& v) {
    Transform* t = transform();
    switch (m_settings.kind) {
    case Kind::LocalMove: t->setLocalPosition(v); break;
    case Kind::Move: t->setPosition(v); break;
    case Kind::LocalRotate: t->setLocalEulerAngles(v); break;
    case Kind::Rotate: t->setEulerAngles(v); break;
    case Kind::Scale: t->setLocalScale(v); break;
    }
}

void TweenAnimation::build() {
    Transform* t = transform();
    if (!t) return;
    m_startValue = current();
    m_hasStart = true;
    const Settings& s = m_settings;
    std::shared_ptr<Tween> tw;
    switch (s.kind) {
    case Kind::LocalMove: tw = tweenLocalPosition(t, s.endValue, s.duration); break;
    case Kind::Move: tw = tweenPosition(t, s.endValue, s.duration); break;
    case Kind::Scale: tw = tweenLocalScale(t, s.endValue, s.duration); break;
    case Kind::LocalRotate:
    case Kind::Rotate:
        tw = tweenRotation(t, s.endValue, s.duration, s.rotateMode,
                           s.kind == Kind::Rotate ? Space::World : Space::Local);
        break;
    }
    if (s.relative) static_cast<ValueTween<glm::vec3>&>(*tw).setRelative(true);
    tw->setDelay(s.delay).setEase(s.ease).setLoops(s.loops, s.loopType).setAutoKill(s.autoKill);
    if (!s.autoPlay) tw->pause();
    m_tween = std::move(tw);
}

void TweenAnimation::start() {
    if (!m_tween) build();
}

void TweenAnimation::restartFromStart() {
    if (m_tween && m_tween->isActive()) {
        m_tween->restart(true);
        return;
    }
    if (m_hasStart && transform()) put(m_startValue);
    build();
    if (m_tween) m_tween->play();
}

void TweenAnimation::onDestroy() {
    if (m_tween) m_tween->kill();
}

} // namespace engine::tween

VESK_REGISTER_CLASS(engine::tween::TweenAnimation, "Engine.TweenAnimation", engine::Component)
