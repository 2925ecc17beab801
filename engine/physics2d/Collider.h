#pragma once
// 2D colliders in the plane of x and y: circles and rectangles placed by
// their object's transform (position, rotation and scale; z is ignored).
// Contacts only: nothing moves them but their transforms.
//
// A collider takes part in queries and in the contact pass of ContactWorld
// while it is enabled on an active object; its layer is its object's layer.
// Shapes overlap when they share some area: shapes that only touch do not
// (two circles of radius 1 overlap closer than 2 apart, not at 2).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <array>

namespace engine::physics2d {

// A collider's shape in world space.
struct WorldShape {
    enum class Kind { Circle, Polygon };
    Kind kind = Kind::Circle;
    glm::vec2 center{0.0f};             // circle
    float radius = 0.0f;                // circle
    std::array<glm::vec2, 4> corners{}; // rectangle, in order round its edge
};

class Collider : public Component {
public:
    // Centre of the shape in the object's local space (x, y).
    glm::vec2 offset() const { return m_offset; }
    void setOffset(const glm::vec2& v) { m_offset = v; }
    // A trigger reports trigger contacts instead of collision contacts.
    bool isTrigger() const { return m_isTrigger; }
    void setTrigger(bool v) { m_isTrigger = v; }
    int layer() const;

    // Taking part: enabled, on an active object, not destroyed.
    bool takesPart() const;
    virtual WorldShape worldShape() const = 0;
    // Whether the two shapes share some area.
    bool overlaps(const Collider& other) const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    glm::vec2 m_offset{0.0f};
    bool m_isTrigger = false;
};

// A circle of radius() around offset(); the object's larger scale of x and y
// scales the radius.
class CircleCollider : public Collider {
public:
    float radius() const { return m_radius; }
    void setRadius(float r) { m_radius = r; }
    WorldShape worldShape() const override;

private:
    float m_radius = 0.5f;
};

// A rectangle of size() centred on offset(), turned and scaled with the object.
class RectCollider : public Collider {
public:
    glm::vec2 size() const { return m_size; }
    void setSize(const glm::vec2& s) { m_size = s; }
    WorldShape worldShape() const override;

private:
    glm::vec2 m_size{1.0f, 1.0f};
};

// Whether two world shapes share some area.
bool shapesOverlap(const WorldShape& a, const WorldShape& b);

} // namespace engine::physics2d
