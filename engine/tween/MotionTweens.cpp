#include "engine/tween/MotionTweens.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::tween {

namespace {
float wrap180(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
double positive(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0; }
} // namespace

// ---- rotation ----

RotationTween::RotationTween(TweenEngine::Token token, Getter getter, Setter setter, const glm::vec3& endAngles,
                             float duration, RotateMode mode)
    : ValueTween<glm::vec3>(token, std::move(getter), std::move(setter), endAngles, duration), m_mode(mode) {}

glm::vec3 RotationTween::changeOf(const glm::vec3& start, const glm::vec3& end) const {
    glm::vec3 d = end - start;
    if (m_mode == RotateMode::Fast)
        for (int i = 0; i < 3; ++i) d[i] = wrap180(d[i]);
    return d;
}

// ---- path ----

PathTween::PathTween(TweenEngine::Token, Getter getter, Setter setter, std::vector<glm::vec3> points, float duration,
                     unsigned lockedAxes)
    : m_get(std::move(getter)), m_set(std::move(setter)), m_points(std::move(points)), m_duration(positive(duration)),
      m_locked(lockedAxes) {}

void PathTween::startup() {
    m_path.clear();
    m_path.push_back(m_get());
    m_path.insert(m_path.end(), m_points.begin(), m_points.end());
    // Locked axes take no part in the path.
    for (auto& p : m_path) {
        if (m_locked & LockX) p.x = m_path[0].x;
        if (m_locked & LockY) p.y = m_path[0].y;
        if (m_locked & LockZ) p.z = m_path[0].z;
    }
    m_lengths.assign(m_path.size(), 0.0f);
    for (std::size_t i = 1; i < m_path.size(); ++i)
        m_lengths[i] = m_lengths[i - 1] + glm::length(m_path[i] - m_path[i - 1]);
    m_total = m_lengths.back();
}

glm::vec3 PathTween::pointAt(float fraction) const {
    if (m_path.empty()) return glm::vec3(0.0f);
    if (m_total <= 0) return m_path.back();
    const float dist = fraction * m_total;
    // The segment holding dist; beyond the ends the first or last segment
    // with some length carries on.
    std::size_t seg;
    if (dist <= 0) {
        seg = 1;
        while (seg + 1 < m_path.size() && m_lengths[seg] <= 0) ++seg;
    } else if (dist >= m_total) {
        seg = m_path.size() - 1;
        while (seg > 1 && m_lengths[seg] - m_lengths[seg - 1] <= 0) --seg;
    } else {
        seg = static_cast<std::size_t>(std::upper_bound(m_lengths.begin(), m_lengths.end(), dist) - m_lengths.begin());
        seg = std::clamp<std::size_t>(seg, 1, m_path.size() - 1);
    }
    const float segLength = m_lengths[seg] - m_lengths[seg - 1];
    if (segLength <= 0) return m_path[seg];
    const float u = (dist - m_lengths[seg - 1]) / segLength;
    return m_path[seg - 1] + (m_path[seg] - m_path[seg - 1]) * u;
}

void PathTween::render(int, double, double to, Mode, bool) {
    glm::vec3 p = pointAt(easeAt(to, m_duration));
    if (m_locked) {
        const glm::vec3 now = m_get();
        if (m_locked & LockX) p.x = now.x;
        if (m_locked & LockY) p.y = now.y;
        if (m_locked & LockZ) p.z = now.z;
    }
    m_set(p);
}

// ---- shake ----

ShakeTween::ShakeTween(TweenEngine::Token, Getter getter, Setter setter, float duration, const glm::vec3& strength,
                       int vibrato, float randomness, bool snapping, bool fadeOut)
    : m_get(std::move(getter)), m_set(std::move(setter)), m_strength(strength), m_duration(positive(duration)),
      m_vibrato(vibrato), m_randomness(std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 0.0f),
      m_snapping(snapping), m_fadeOut(fadeOut) {}

void ShakeTween::startup() {
    m_start = m_get();
    m_count = std::max(1, static_cast<int>(std::lround(std::max(0, m_vibrato) * m_duration)));
    m_angles.assign(static_cast<std::size_t>(m_count), 0.0f);
    if (m_randomness > 0)
        for (auto& a : m_angles) a = Random::range(-m_randomness, m_randomness) * std::numbers::pi_v<float> / 180.0f;
}

glm::vec3 ShakeTween::offsetAt(float u) const {
    if (u <= 0 || u >= 1) return glm::vec3(0.0f);
    const int k = std::min(m_count - 1, static_cast<int>(u * m_count));
    glm::vec3 dir = m_strength;
    if (!m_angles.empty() && m_angles[static_cast<std::size_t>(k)] != 0) {
        const float a = m_angles[static_cast<std::size_t>(k)];
        const float c = std::cos(a), s = std::sin(a);
        dir = glm::vec3(dir.x * c - dir.y * s, dir.x * s + dir.y * c, dir.z);
    }
    const float wave = std::sin(2.0f * std::numbers::pi_v<float> * static_cast<float>(m_count) * u);
    return dir * wave * (m_fadeOut ? 1.0f - u : 1.0f);
}

void ShakeTween::render(int, double, double to, Mode, bool) {
    glm::vec3 v = m_start + (to >= m_duration ? glm::vec3(0.0f) : offsetAt(easeAt(to, m_duration)));
    if (m_snapping) v = glm::round(v);
    m_set(v);
}

} // namespace engine::tween
