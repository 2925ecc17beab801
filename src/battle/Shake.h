#pragma once
// Jitters its object around the local position it had when created, on real
// (unscaled) frame time, so it keeps shaking in slow motion and at a time
// scale of 0. Each jitter step draws a target within +-range x frame time
// on each axis and closes a growing part (speed x time) of the remaining
// way to it each frame, landing on it when the part reaches 1. It shakes
// while its object is active and stays where it is when deactivated.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace Client::Library {

class Shake : public engine::Component {
public:
    float xRange = 0;
    float yRange = 0;
    float zRange = 0;
    float speed = 0;
    glm::vec3 initPos{0.0f};

    void awake() override;
    void update() override;

    glm::vec3 TargetPos() const { return targetPos; }

private:
    engine::Transform* trans = nullptr;
    float cur = 0;
    bool comp = true;
    glm::vec3 targetPos{0.0f};
};

} // namespace Client::Library
