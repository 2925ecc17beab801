#pragma once
// TweenAnimation: a tween authored on a scene object (a template's setting)
// instead of built by code. It builds its tween when the component starts
// (playing it at once with autoPlay) and can be restarted from the values
// the object had when the tween was first built.
#include "engine/core/Component.h"
#include "engine/tween/MotionTweens.h"

#include <glm/glm.hpp>

#include <memory>

namespace engine::tween {

class TweenAnimation : public Component {
public:
    enum class Kind { LocalMove = 0, Move = 1, LocalRotate = 2, Rotate = 3, Scale = 4 };
    struct Settings {
        Kind kind = Kind::LocalMove;
        glm::vec3 endValue{0.0f};
        float duration = 1.0f;
        float delay = 0.0f;
        Ease ease = kDefaultEase;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        RotateMode rotateMode = RotateMode::Fast;
        bool relative = false;
        bool autoPlay = true;
        bool autoKill = false;
    };

    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }
    // The tween built so far (null before the component started).
    const std::shared_ptr<Tween>& tween() const { return m_tween; }

    // Plays the animation again from the start values: the built tween is
    // restarted (its delay included); a killed or missing one is rebuilt after
    // the start values are put back.
    void restartFromStart();

    void start() override;
    void onDestroy() override;

private:
    void build();
    glm::vec3 current() const;
    void put(const glm::vec3& v);

    Settings m_settings;
    std::shared_ptr<Tween> m_tween;
    glm::vec3 m_startValue{0.0f};
    bool m_hasStart = false;
};

} // namespace engine::tween
