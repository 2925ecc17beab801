#pragma once
// The span conversion of the follower that keeps UI effects on battle
// targets: turns and stretches an effect so that its up axis runs from one
// point to another in the plane of x and y, measured against the effect's
// design length alone (OrluHelper's variant, OrluHelperBattle.h, also
// applies the screen's height / width).
#include <glm/glm.hpp>

namespace Client::Library {

class SyncSceneObjectState {
public:
    // scale.y = distance / length; rotate.z = -+ the angle from +y to the
    // direction in degrees, negative when the direction's x is 0 or more. The
    // other components are left as they are. A length of 0 (or not finite)
    // throws std::invalid_argument, changing nothing.
    static void ConvertGoRS(const glm::vec3& fromPos, const glm::vec3& endPos, float length, glm::vec3& rotate,
                            glm::vec3& scale);

    SyncSceneObjectState() = delete;
};

} // namespace Client::Library
