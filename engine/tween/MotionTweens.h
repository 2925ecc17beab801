#pragma once
// Tweens of motion: rotations by Euler angles with a turning mode, paths
// through points, and shakes. Made through TweenEngine::create (or the
// shortcuts in Shortcuts.h).
#include "engine/tween/ValueTween.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine::tween {

enum class RotateMode {
    Fast,          // each angle the short way (at most 180 degrees)
    FastBeyond360, // straight from the start angles to the end angles, whole turns included
};

// Euler angles in degrees towards an end; the start is read as the getter
// gives it (transforms report 0..360).
class RotationTween : public ValueTween<glm::vec3> {
public:
    RotationTween(TweenEngine::Token token, Getter getter, Setter setter, const glm::vec3& endAngles, float duration,
                  RotateMode mode);
    RotateMode mode() const { return m_mode; }

protected:
    glm::vec3 changeOf(const glm::vec3& start, const glm::vec3& end) const override;

private:
    RotateMode m_mode;
};

// Axes a motion never writes (they keep the value the object has).
enum AxisLock : unsigned { LockNone = 0, LockX = 1, LockY = 2, LockZ = 4 };

// Straight segments from the value at the start through the points (locked
// axes left out of the path), at an even speed along the whole length (the ease shapes the progress; values
// beyond 0..1 run on along the first or last segment). Incremental loops
// play like restart loops.
class PathTween : public Tween {
public:
    using Getter = std::function<glm::vec3()>;
    using Setter = std::function<void(const glm::vec3&)>;
    PathTween(TweenEngine::Token, Getter getter, Setter setter, std::vector<glm::vec3> points, float duration,
              unsigned lockedAxes = LockNone);
    // The start and the points, once the tween has started.
    const std::vector<glm::vec3>& waypoints() const { return m_path; }
    float length() const { return m_total; }
    // Point at a fraction of the length.
    glm::vec3 pointAt(float fraction) const;

protected:
    double loopDuration() const override { return m_duration; }
    void startup() override;
    void render(int loop, double from, double to, Mode mode, bool inclusiveStart) override;

private:
    Getter m_get;
    Setter m_set;
    std::vector<glm::vec3> m_points;
    std::vector<glm::vec3> m_path;
    std::vector<float> m_lengths; // length from the start to each waypoint
    float m_total = 0;
    double m_duration;
    unsigned m_locked;
};

// Shakes a value around where it starts: `vibrato` oscillations per second
// (at least one) along `strength`; with randomness r > 0 each oscillation is
// turned about z by a random angle in [-r, r] degrees; with fadeOut the shake
// dies down towards the end. It ends where it started; snapping rounds the
// written values to whole units.
class ShakeTween : public Tween {
public:
    using Getter = std::function<glm::vec3()>;
    using Setter = std::function<void(const glm::vec3&)>;
    ShakeTween(TweenEngine::Token, Getter getter, Setter setter, float duration, const glm::vec3& strength, int vibrato,
               float randomness, bool snapping, bool fadeOut);
    // Offset from the start at a fraction of the time (the ease applied).
    glm::vec3 offsetAt(float fraction) const;

protected:
    double loopDuration() const override { return m_duration; }
    void startup() override;
    void render(int loop, double from, double to, Mode mode, bool inclusiveStart) override;

private:
    Getter m_get;
    Setter m_set;
    glm::vec3 m_start{0.0f};
    glm::vec3 m_strength;
    std::vector<float> m_angles; // per oscillation, radians
    double m_duration;
    int m_vibrato;
    int m_count = 1;
    float m_randomness;
    bool m_snapping;
    bool m_fadeOut;
};

} // namespace engine::tween
