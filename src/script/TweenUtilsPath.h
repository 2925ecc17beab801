#pragma once
// TweenUtils: an ease curve made visible (a path whose height follows the
// curve while it advances evenly to the right, a series of scale steps
// whose sizes follow it) and points and tangents of Bezier curves in 2D.
// All the arithmetic is single precision; t is not clamped.
#include "core/Delegates.h"
#include "engine/tween/MotionTweens.h"

#include <glm/vec2.hpp>

#include <memory>

namespace engine {
class SceneObject;
}

namespace Client::Library {

class TweenUtilsPath {
public:
    using PathTweenPtr = std::shared_ptr<engine::tween::PathTween>;

    // Moves the object's local position through _pointCount + 1 points:
    // x from x0 to x0 + _scaleX in even steps, y the eased value of the code
    // _ease from y0 to y0 + _scaleY (taken from the end backwards with
    // _reverse), z kept. Straight segments, out-quad progress along the
    // whole path, the z axis never written. A _pointCount below 1 is refused
    // with std::invalid_argument before anything changes.
    static PathTweenPtr DoEasePath(engine::SceneObject* _go, int _ease, int _pointCount, float _duration,
                                   ActionDelegate _onFinish, bool _reverse, float _scaleX, float _scaleY);
    // Scales the object through _pointCount + 1 steps of _duration /
    // _pointCount each, x and y the eased values from the scale at the call
    // to +-_endValue (a mirrored axis stays mirrored), z 1; then the guarded
    // _onFinish. The same refusal of a _pointCount below 1.
    static void DoEaseScale(engine::SceneObject* _go, int _ease, int _pointCount, float _duration, float _endValue,
                            bool _reverse, ActionDelegate _onFinish);

    // u^2 p0 + 2tu p1 + t^2 p2 with u = 1 - t.
    static glm::vec2 BezierCurve(const glm::vec2& _p0, const glm::vec2& _p1, const glm::vec2& _p2, float _t);
    // u^3 p0 + 3u^2 t p1 + 3u t^2 p2 + t^3 p3.
    static glm::vec2 CalculateCubicBezierPoint(const glm::vec2& _p0, const glm::vec2& _p1, const glm::vec2& _p2,
                                               const glm::vec2& _p3, float _t);
    // The cubic curve's derivative scaled to length 1; (0, 0) when it is too short.
    static glm::vec2 BezierTangent(const glm::vec2& _p0, const glm::vec2& _p1, const glm::vec2& _p2,
                                   const glm::vec2& _p3, float _t);
};

} // namespace Client::Library
