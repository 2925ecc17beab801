/*
 * Works out stretch and turn from the x and y differences of two points; z plays no part.
 */
#include "battle/SyncSceneObjectState.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Client::Library {

void SyncSceneObjectState::ConvertGoRS(const glm::vec3& fromPos, const glm::vec3& endPos, float length,
                                       glm::vec3& rotate, glm::vec3& scale) {
    if (length == 0 || !std::isfinite(length))
        throw std::invalid_argument(
            "SyncSceneObjectState.ConvertGoRS: the design length must be a number other than 0");
    const glm::vec2 d(endPos.x - fromPos.x, endPos.y - fromPos.y);
    const float magnitude = glm::length(d);
    // Coinciding points give n = (0, 0), hence scale.y 0 and rotate.z -90.
    const glm::vec2 n = magnitude > 0 ? d / magnitude : glm::vec2(0.0f);
    scale.y = magnitude / length;
    const float sign = n.x >= 0 ? -1.0f : 1.0f;
    // From (0, 0) to (3, 4) with length 10, n.y is 0.8, so rotate.z is about -36.87 and scale.y
    // 0.5. The clamp keeps rounding from pushing n.y past 1, where acos gives NaN.
    rotate.z = sign * std::acos(std::clamp(n.y, -1.0f, 1.0f)) * 57.29578f;
}

} // namespace Client::Library
