/*
 * Builds ready-made tweens for a Transform by pairing a getter and a setter with the caller's
 * values. Plain properties go through tweenProperty(), while rotations, paths and shakes create
 * their own tween class, as these take extra arguments. The transform is registered as target,
 * which matters because the lambdas hold it as a raw pointer: moveTo() tests the target before it
 * starts or renders a tween.
 */
#include "engine/tween/Shortcuts.h"

#include "engine/core/Transform.h"

#include <string>

namespace engine::tween {

namespace detail {
void throwNoTarget(const char* what) { throw std::invalid_argument(std::string(what) + ": the target is absent"); }
} // namespace detail

std::shared_ptr<ValueTween<glm::vec3>> tweenLocalPosition(Transform* t, const glm::vec3& end, float duration) {
    return tweenProperty(t, &Transform::localPosition, &Transform::setLocalPosition, end, duration);
}

std::shared_ptr<ValueTween<float>> tweenLocalPositionAxis(Transform* t, int axis, float end, float duration) {
    if (!t) detail::throwNoTarget("tweenLocalPositionAxis");
    // The lambdas index the vector with this axis at every step, so a bad value is refused here,
    // where the caller still sees the exception.
    if (axis < 0 || axis > 2) throw std::invalid_argument("tweenLocalPositionAxis: axis must be 0, 1 or 2");
    return tweenProperty(
        t, [axis](Transform* tr) { return tr->localPosition()[axis]; },
        [axis](Transform* tr, float v) {
            // Reading the whole vector anew lets axis tweens share a transform: if another tween
            // has moved y from 5 to 6, this x tween writes 6 back, not 5.
            glm::vec3 p = tr->localPosition();
            p[axis] = v;
            tr->setLocalPosition(p);
        },
        end, duration);
}

std::shared_ptr<ValueTween<glm::vec3>> tweenPosition(Transform* t, const glm::vec3& end, float duration) {
    return tweenProperty(t, &Transform::position, &Transform::setPosition, end, duration);
}

std::shared_ptr<ValueTween<glm::vec3>> tweenLocalScale(Transform* t, const glm::vec3& end, float duration) {
    return tweenProperty(t, &Transform::localScale, &Transform::setLocalScale, end, duration);
}

std::shared_ptr<RotationTween> tweenRotation(Transform* t, const glm::vec3& endAngles, float duration, RotateMode mode,
                                             Space space) {
    if (!t) detail::throwNoTarget("tweenRotation");
    RotationTween::Getter get;
    RotationTween::Setter set;
    // Getter and setter must come from the same space, or the start that is read would not fit the
    // values that are written.
    if (space == Space::World) {
        get = [t] { return t->eulerAngles(); };
        set = [t](const glm::vec3& e) { t->setEulerAngles(e); };
    } else {
        get = [t] { return t->localEulerAngles(); };
        set = [t](const glm::vec3& e) { t->setLocalEulerAngles(e); };
    }
    auto tw = TweenEngine::instance().create<RotationTween>(std::move(get), std::move(set), endAngles, duration, mode);
    // The cast selects the Object overload, which also stores a weak guard when the transform is
    // owned by a shared pointer; the void overload keeps a bare key.
    tw->setTarget(static_cast<const engine::Object*>(t));
    return tw;
}

// A null transform is caught in tweenRotation(), so the exception carries that name.
std::shared_ptr<RotationTween> tweenLocalRotation(Transform* t, const glm::vec3& endAngles, float duration,
                                                  RotateMode mode) {
    return tweenRotation(t, endAngles, duration, mode, Space::Local);
}

std::shared_ptr<PathTween> tweenPath(Transform* t, std::vector<glm::vec3> points, float duration, Space space,
                                     unsigned lockedAxes) {
    if (!t) detail::throwNoTarget("tweenPath");
    PathTween::Getter get;
    PathTween::Setter set;
    if (space == Space::World) {
        get = [t] { return t->position(); };
        set = [t](const glm::vec3& p) { t->setPosition(p); };
    } else {
        get = [t] { return t->localPosition(); };
        set = [t](const glm::vec3& p) { t->setLocalPosition(p); };
    }
    auto tw = TweenEngine::instance().create<PathTween>(std::move(get), std::move(set), std::move(points), duration,
                                                        lockedAxes);
    tw->setTarget(static_cast<const engine::Object*>(t));
    return tw;
}

std::shared_ptr<ShakeTween> shakeLocalPosition(Transform* t, float duration, const glm::vec3& strength, int vibrato,
                                               float randomness, bool snapping, bool fadeOut) {
    if (!t) detail::throwNoTarget("shakeLocalPosition");
    auto tw = TweenEngine::instance().create<ShakeTween>([t] { return t->localPosition(); },
                                                         [t](const glm::vec3& p) { t->setLocalPosition(p); }, duration,
                                                         strength, vibrato, randomness, snapping, fadeOut);
    tw->setTarget(static_cast<const engine::Object*>(t));
    return tw;
}

} // namespace engine::tween
