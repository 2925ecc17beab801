#pragma once
// A rotation quaternion as a mutable reference object for the scripts, in
// the order x, y, z, w (w the scalar part). It need not be of unit length.
#include <glm/gtc/quaternion.hpp>

#include <memory>

namespace Client::Library {

class QuaternionForLua {
public:
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    static std::shared_ptr<QuaternionForLua> CreateQuaternionForLua() { return std::make_shared<QuaternionForLua>(); }
    static std::shared_ptr<QuaternionForLua> CreateQuaternionForLua(float x, float y, float z, float w) {
        auto q = std::make_shared<QuaternionForLua>();
        q->x = x;
        q->y = y;
        q->z = z;
        q->w = w;
        return q;
    }
    static std::shared_ptr<QuaternionForLua> CreateQuaternionForLua(const glm::quat& qua) {
        return CreateQuaternionForLua(qua.x, qua.y, qua.z, qua.w);
    }

    // glm's constructor takes the scalar part first.
    glm::quat ToQuaternion() const { return glm::quat(w, x, y, z); }
};

} // namespace Client::Library
