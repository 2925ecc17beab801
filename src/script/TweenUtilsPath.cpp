#include "script/TweenUtilsPath.h"

#include "script/TweenUtilsMotion.h"

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenEngine.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Client::Library {

namespace tw = engine::tween;

namespace {

engine::Transform* transformOf(engine::SceneObject* go, int pointCount, const char* what) {
    if (!go || go->isDestroyed()) throw std::invalid_argument(std::string(what) + ": the scene object is absent");
    if (pointCount < 1)
        throw std::invalid_argument(std::string(what) + ": the point count must be 1 or more, not " +
                                    std::to_string(pointCount));
    return go->transform();
}

} // namespace

TweenUtilsPath::PathTweenPtr TweenUtilsPath::DoEasePath(engine::SceneObject* _go, int _ease, int _pointCount,
                                                        float _duration, ActionDelegate _onFinish, bool _reverse,
                                                        float _scaleX, float _scaleY) {
    engine::Transform* t = transformOf(_go, _pointCount, "DoEasePath");
    const float n = static_cast<float>(_pointCount);
    const tw::Ease ease = TweenUtilsMotion::EaseOfCode(_ease);
    const glm::vec3 p0 = t->localPosition();
    std::vector<glm::vec3> points;
    points.reserve(static_cast<std::size_t>(_pointCount) + 1);
    for (int i = 0; i <= _pointCount; ++i) {
        const float px = p0.x + (static_cast<float>(i) / n) * _scaleX;
        const int j = _reverse ? _pointCount - i : i;
        const float py = tw::easedValue(p0.y, p0.y + _scaleY, static_cast<float>(j) / n, ease);
        points.emplace_back(px, py, p0.z);
    }
    auto path = tw::tweenPath(t, std::move(points), _duration, tw::Space::Local, tw::LockZ);
    path->onComplete(TweenUtilsMotion::GuardedCall(std::move(_onFinish)));
    path->setEase(tw::Ease::OutQuad);
    return path;
}

void TweenUtilsPath::DoEaseScale(engine::SceneObject* _go, int _ease, int _pointCount, float _duration, float _endValue,
                                 bool _reverse, ActionDelegate _onFinish) {
    engine::Transform* t = transformOf(_go, _pointCount, "DoEaseScale");
    const float n = static_cast<float>(_pointCount);
    const tw::Ease ease = TweenUtilsMotion::EaseOfCode(_ease);
    const glm::vec3 s = t->localScale();
    const float endX = s.x > 0 ? _endValue : -_endValue;
    const float endY = s.y > 0 ? _endValue : -_endValue;
    auto seq = tw::TweenEngine::instance().sequence();
    for (int i = 0; i <= _pointCount; ++i) {
        const int j = _reverse ? _pointCount - i : i;
        const float f = static_cast<float>(j) / n;
        const glm::vec3 step{tw::easedValue(s.x, endX, f, ease), tw::easedValue(s.y, endY, f, ease), 1.0f};
        seq->append(tw::tweenLocalScale(t, step, _duration / n));
    }
    seq->appendCallback(TweenUtilsMotion::GuardedCall(std::move(_onFinish)));
    seq->setTarget(static_cast<const engine::Object*>(t));
    seq->play();
}

glm::vec2 TweenUtilsPath::BezierCurve(const glm::vec2& _p0, const glm::vec2& _p1, const glm::vec2& _p2, float _t) {
    const float t = _t, u = 1.0f - t;
    return u * u * _p0 + (2.0f * t * u) * _p1 + t * t * _p2;
}

glm::vec2 TweenUtilsPath::CalculateCubicBezierPoint(const glm::vec2& _p0, const glm::vec2& _p1, const glm::vec2& _p2,
                                                    const glm::vec2& _p3, float _t) {
    const float t = _t, u = 1.0f - t;
    return u * u * u * _p0 + (3.0f * u * u * t) * _p1 + (3.0f * u * t * t) * _p2 + t * t * t * _p3;
}

glm::vec2 TweenUtilsPath::BezierTangent(const glm::vec2& _p0, const glm::vec2& _p1, const glm::vec2& _p2,
                                        const glm::vec2& _p3, float _t) {
    const float t = _t, u = 1.0f - t;
    const glm::vec2 d = -3.0f * u * u * _p0 + 3.0f * (u * u - 2.0f * t * u) * _p1 +
                        3.0f * (2.0f * t * u - t * t) * _p2 + 3.0f * t * t * _p3;
    return engine::math::normalizeOrZero(d);
}

} // namespace Client::Library
