#pragma once
// A 4-component vector as a mutable reference object for the scripts.
// Every factory makes a new object; nothing is clamped or normalised.
#include <glm/vec4.hpp>

#include <memory>

namespace Client::Library {

class Vector4ForLua {
public:
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    static std::shared_ptr<Vector4ForLua> CreateVector4ForLua() { return std::make_shared<Vector4ForLua>(); }
    static std::shared_ptr<Vector4ForLua> CreateVector4ForLua(float x, float y, float z, float w) {
        auto v = std::make_shared<Vector4ForLua>();
        v->x = x;
        v->y = y;
        v->z = z;
        v->w = w;
        return v;
    }
    static std::shared_ptr<Vector4ForLua> CreateVector4ForLua(const glm::vec4& v) {
        return CreateVector4ForLua(v.x, v.y, v.z, v.w);
    }

    glm::vec4 ToVector4() const { return {x, y, z, w}; }
};

} // namespace Client::Library
