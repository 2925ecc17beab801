/*
 * Walks a transform through successive random targets: awake supplies the centre and sets comp,
 * and update draws a target when comp is set, then raises cur until it reaches 1.
 */
#include "battle/Shake.h"

#include "engine/core/Random.h"
#include "engine/core/Serialized.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Time.h"

#include <algorithm>

namespace Client::Library {

void Shake::awake() {
    trans = transform();
    initPos = trans->localPosition();
    comp = true;
}

void Shake::update() {
    const float dt = engine::Time::unscaledDeltaTime();
    if (comp) {
        auto r = [](float a) { return engine::Random::range(-a, a); };
        // Drawn around initPos, not the current position, so offsets do not add up: a range of 10
        // and a 0.02 s frame give at most 0.2.
        targetPos = initPos + glm::vec3(r(xRange) * dt, r(yRange) * dt, r(zRange) * dt);
        comp = false;
    }
    cur += dt * speed;
    const glm::vec3 p = trans->localPosition();
    // At speed 2 and 0.25 s frames the parts are 0.5, then 1; the clamp keeps a long frame from
    // overshooting the target.
    trans->setLocalPosition(p + (targetPos - p) * std::clamp(cur, 0.0f, 1.0f));
    if (cur >= 1) {
        cur = 0;
        comp = true;
    }
}

} // namespace Client::Library

VESK_SERIALIZED_COMPONENT(Client::Library::Shake, "Client.Library.Shake") {
    using Client::Library::Shake;
    fields.add("xRange", &Shake::xRange)
        .add("yRange", &Shake::yRange)
        .add("zRange", &Shake::zRange)
        .add("speed", &Shake::speed);
}
