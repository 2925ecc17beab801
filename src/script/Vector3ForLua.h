#pragma once
// A 3-component vector as a mutable reference object for the scripts.
// Every factory makes a new object; nothing is clamped or normalised.
#include <glm/vec3.hpp>

#include <memory>

namespace Client::Library {

class Vector3ForLua {
public:
    float x = 0;
    float y = 0;
    float z = 0;

    static std::shared_ptr<Vector3ForLua> CreateVector3ForLua() { return std::make_shared<Vector3ForLua>(); }
    static std::shared_ptr<Vector3ForLua> CreateVector3ForLua(float x, float y, float z) {
        auto v = std::make_shared<Vector3ForLua>();
        v->x = x;
        v->y = y;
        v->z = z;
        return v;
    }
    static std::shared_ptr<Vector3ForLua> CreateVector3ForLua(const glm::vec3& v) {
        return CreateVector3ForLua(v.x, v.y, v.z);
    }

    glm::vec3 ToVector3() const { return {x, y, z}; }
};

} // namespace Client::Library
