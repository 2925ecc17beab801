#pragma once
// A 2-component vector as a mutable reference object for the scripts.
// Every factory makes a new object; nothing is clamped or normalised.
#include <glm/vec2.hpp>

#include <memory>

namespace Client::Library {

class Vector2ForLua {
public:
    float x = 0;
    float y = 0;

    static std::shared_ptr<Vector2ForLua> CreateVector2ForLua() { return std::make_shared<Vector2ForLua>(); }
    static std::shared_ptr<Vector2ForLua> CreateVector2ForLua(float x, float y) {
        auto v = std::make_shared<Vector2ForLua>();
        v->x = x;
        v->y = y;
        return v;
    }
    static std::shared_ptr<Vector2ForLua> CreateVector2ForLua(const glm::vec2& v) {
        return CreateVector2ForLua(v.x, v.y);
    }

    glm::vec2 ToVector2() const { return {x, y}; }
};

} // namespace Client::Library
