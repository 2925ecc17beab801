#pragma once
// Shortcuts: tweens of an object's property, registered under the object as
// their target (engine objects also kill their tweens when destroyed).
//
// Any object with a getter and a setter gets its shortcut in one line:
//     auto t = tweenProperty(group, &CanvasGroup::alpha, &CanvasGroup::setAlpha, 0.0f, 0.5f);
//     auto f = tweenAlpha(image, &Image::color, &Image::setColor, 1.0f, 0.5f); // colour alpha only
// The getter and setter are member functions or callables taking the object
// first. A shortcut given no object throws std::invalid_argument.
#include "engine/core/Object.h"
#include "engine/tween/MotionTweens.h"
#include "engine/tween/ValueTween.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace engine {
class Transform;
}

namespace engine::tween {

namespace detail {
template <typename Obj>
void setTargetOf(Tween& t, Obj* obj) {
    if constexpr (std::is_base_of_v<engine::Object, std::remove_cv_t<Obj>>)
        t.setTarget(static_cast<const engine::Object*>(obj));
    else t.setTarget(static_cast<const void*>(obj));
}
[[noreturn]] void throwNoTarget(const char* what);
} // namespace detail

// A tween of the value behind getter/setter of obj.
template <typename Obj, typename G, typename S, typename T = std::decay_t<std::invoke_result_t<G&, Obj*>>>
std::shared_ptr<ValueTween<T>> tweenProperty(Obj* obj, G getter, S setter, const std::type_identity_t<T>& end,
                                             float duration) {
    if (!obj) detail::throwNoTarget("tweenProperty");
    auto t = TweenEngine::instance().to<T>([obj, getter] { return static_cast<T>(std::invoke(getter, obj)); },
                                           [obj, setter](const T& v) { std::invoke(setter, obj, v); }, end, duration);
    detail::setTargetOf(*t, obj);
    return t;
}

// A tween of the alpha (member `a`) of a colour property; red, green and
// blue are read anew at every step and kept.
template <typename Obj, typename G, typename S, typename C = std::decay_t<std::invoke_result_t<G&, Obj*>>>
std::shared_ptr<ValueTween<float>> tweenAlpha(Obj* obj, G getColor, S setColor, float endAlpha, float duration) {
    if (!obj) detail::throwNoTarget("tweenAlpha");
    auto t = TweenEngine::instance().to<float>([obj,
                                                getColor] { return static_cast<float>(std::invoke(getColor, obj).a); },
                                               [obj, getColor, setColor](const float& a) {
                                                   C c = std::invoke(getColor, obj);
                                                   c.a = a;
                                                   std::invoke(setColor, obj, c);
                                               },
                                               endAlpha, duration);
    detail::setTargetOf(*t, obj);
    return t;
}

// ---- transforms ----
enum class Space { Local, World };

std::shared_ptr<ValueTween<glm::vec3>> tweenLocalPosition(Transform* t, const glm::vec3& end, float duration);
// One axis of the local position (0 x, 1 y, 2 z); the other two are kept as they are at each step.
std::shared_ptr<ValueTween<float>> tweenLocalPositionAxis(Transform* t, int axis, float end, float duration);
inline std::shared_ptr<ValueTween<float>> tweenLocalPositionX(Transform* t, float end, float duration) {
    return tweenLocalPositionAxis(t, 0, end, duration);
}
inline std::shared_ptr<ValueTween<float>> tweenLocalPositionY(Transform* t, float end, float duration) {
    return tweenLocalPositionAxis(t, 1, end, duration);
}
inline std::shared_ptr<ValueTween<float>> tweenLocalPositionZ(Transform* t, float end, float duration) {
    return tweenLocalPositionAxis(t, 2, end, duration);
}
std::shared_ptr<ValueTween<glm::vec3>> tweenPosition(Transform* t, const glm::vec3& end, float duration);
std::shared_ptr<ValueTween<glm::vec3>> tweenLocalScale(Transform* t, const glm::vec3& end, float duration);
// Euler angles in degrees, world or local rotation.
std::shared_ptr<RotationTween> tweenRotation(Transform* t, const glm::vec3& endAngles, float duration,
                                             RotateMode mode = RotateMode::Fast, Space space = Space::World);
std::shared_ptr<RotationTween> tweenLocalRotation(Transform* t, const glm::vec3& endAngles, float duration,
                                                  RotateMode mode = RotateMode::Fast);
// Through points in the given space, from where the transform is.
std::shared_ptr<PathTween> tweenPath(Transform* t, std::vector<glm::vec3> points, float duration,
                                     Space space = Space::World, unsigned lockedAxes = LockNone);
// Shakes the local position.
std::shared_ptr<ShakeTween> shakeLocalPosition(Transform* t, float duration, const glm::vec3& strength, int vibrato,
                                               float randomness = 0.0f, bool snapping = false, bool fadeOut = true);

} // namespace engine::tween
