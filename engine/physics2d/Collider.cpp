/*
 * Turns colliders into world-space shapes and decides whether two such shapes share area. A
 * collider builds its WorldShape from its transform on each request, and shapesOverlap first
 * rejects shapes without area, then picks the test for the two kinds. Enabling, disabling and
 * destroying a collider keep the list in ContactWorld in step. The blocks at the end register the
 * fields of the two concrete shapes.
 */
#include "engine/physics2d/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/ContactWorld.h"

#include <algorithm>
#include <cmath>

namespace engine::physics2d {

namespace {

float cross(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

// Twice the signed area of the polygon (positive when counter-clockwise).
float doubleArea(const std::array<glm::vec2, 4>& p) {
    float s = 0;
    // For the square (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1, 0: a sum of 2 for an area
    // of 1.
    for (std::size_t i = 0; i < p.size(); ++i) s += cross(p[i], p[(i + 1) % p.size()]);
    return s;
}

bool degenerate(const WorldShape& s) {
    // The negated comparison also counts a NaN radius as degenerate, which `radius <= 0` would let
    // through.
    if (s.kind == WorldShape::Kind::Circle) return !(s.radius > 0);
    return !(std::fabs(doubleArea(s.corners)) > 0);
}

// Squared distance from p to the segment a-b.
float segmentDistance2(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment of length zero has no direction to project on, so t stays 0 and the distance is
    // taken to a.
    float t = len2 > 0 ? glm::dot(p - a, ab) / len2 : 0.0f;
    // Keeps the nearest point on the segment: for a = (0,0), b = (2,0), p = (5,0), t is 2.5 and
    // becomes 1, giving a squared distance of 9.
    t = std::clamp(t, 0.0f, 1.0f);
    const glm::vec2 d = p - (a + ab * t);
    return glm::dot(d, d);
}

// p strictly inside the convex polygon.
bool insidePolygon(const glm::vec2& p, const std::array<glm::vec2, 4>& poly) {
    // Mirroring an object reverses the order of its corners; the sign makes the inner side
    // positive for either winding.
    const float sign = doubleArea(poly) > 0 ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2& a = poly[i];
        const glm::vec2& b = poly[(i + 1) % poly.size()];
        if (sign * cross(b - a, p - a) <= 0) return false;
    }
    return true;
}

bool circleCircle(const WorldShape& a, const WorldShape& b) {
    const glm::vec2 d = b.center - a.center;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) < r * r;
}

bool circlePolygon(const WorldShape& c, const WorldShape& poly) {
    // The edge distances alone miss a circle lying well inside: radius 0.1 at the centre of a 2 by
    // 2 rectangle is 1 away from every edge.
    if (insidePolygon(c.center, poly.corners)) return true;
    const float r2 = c.radius * c.radius;
    for (std::size_t i = 0; i < poly.corners.size(); ++i)
        if (segmentDistance2(c.center, poly.corners[i], poly.corners[(i + 1) % poly.corners.size()]) < r2) return true;
    return false;
}

// Separating axes: the edge normals of both polygons.
bool polygonPolygon(const WorldShape& a, const WorldShape& b) {
    for (const WorldShape* s : {&a, &b}) {
        for (std::size_t i = 0; i < s->corners.size(); ++i) {
            const glm::vec2 e = s->corners[(i + 1) % s->corners.size()] - s->corners[i];
            // The axis is not normalised: both shapes are projected on the same one, so its length
            // does not change which ranges overlap.
            const glm::vec2 axis(-e.y, e.x);
            // A zero axis would project everything to 0, and the strict test below would take that
            // for a gap.
            if (glm::dot(axis, axis) == 0) continue;
            float minA = INFINITY, maxA = -INFINITY, minB = INFINITY, maxB = -INFINITY;
            for (const auto& p : a.corners) {
                const float k = glm::dot(axis, p);
                minA = std::min(minA, k);
                maxA = std::max(maxA, k);
            }
            for (const auto& p : b.corners) {
                const float k = glm::dot(axis, p);
                minB = std::min(minB, k);
                maxB = std::max(maxB, k);
            }
            // One axis with a gap proves the shapes apart. Ranges that only meet, such as 0 to 1
            // and 1 to 2, count as a gap too.
            if (!(maxA > minB && maxB > minA)) return false;
        }
    }
    return true;
}

glm::vec2 planar(const glm::vec3& v) { return {v.x, v.y}; }

} // namespace

bool shapesOverlap(const WorldShape& a, const WorldShape& b) {
    // Needed before the tests below: a circle of radius 0 inside a rectangle would otherwise pass
    // insidePolygon.
    if (degenerate(a) || degenerate(b)) return false;
    using K = WorldShape::Kind;
    if (a.kind == K::Circle && b.kind == K::Circle) return circleCircle(a, b);
    if (a.kind == K::Circle) return circlePolygon(a, b);
    if (b.kind == K::Circle) return circlePolygon(b, a);
    return polygonPolygon(a, b);
}

int Collider::layer() const {
    auto* so = sceneObject();
    return so ? so->layer() : 0;
}

bool Collider::takesPart() const { return !isDestroyed() && isActiveAndEnabled(); }

bool Collider::overlaps(const Collider& other) const { return shapesOverlap(worldShape(), other.worldShape()); }

void Collider::onEnable() { ContactWorld::instance().add(this); }
void Collider::onDisable() { ContactWorld::instance().remove(this); }
// Removing a collider that onDisable already took out does nothing, as remove then finds no entry
// for it.
void Collider::onDestroy() { ContactWorld::instance().remove(this); }

WorldShape CircleCollider::worldShape() const {
    WorldShape s;
    s.kind = WorldShape::Kind::Circle;
    const Transform* t = transform();
    // The radius is still 0 here, so a collider without a transform overlaps nothing.
    if (!t) return s;
    s.center = planar(t->transformPoint(glm::vec3(offset(), 0.0f)));
    const glm::vec3 scale = t->lossyScale();
    // Absolute values keep the radius positive on mirrored objects: radius 0.5 under a scale of
    // (2, -3) gives 1.5.
    s.radius = m_radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    return s;
}

WorldShape RectCollider::worldShape() const {
    WorldShape s;
    s.kind = WorldShape::Kind::Polygon;
    const Transform* t = transform();
    if (!t) return s;
    const glm::vec2 h = m_size * 0.5f;
    const glm::vec2 o = offset();
    const glm::vec2 local[4] = {{o.x - h.x, o.y - h.y},
                                {o.x + h.x, o.y - h.y},
                                {o.x + h.x, o.y + h.y},
                                {o.x - h.x, o.y + h.y}};
    // Each corner goes through the whole transform, so rotation and uneven scale are included. The
    // order round the edge must be kept, because the area and edge loops join each corner to the
    // next.
    for (std::size_t i = 0; i < 4; ++i) s.corners[i] = planar(t->transformPoint(glm::vec3(local[i], 0.0f)));
    return s;
}

} // namespace engine::physics2d

// The base is abstract: each shape lists the base's fields first.
VESK_SERIALIZED_COMPONENT(engine::physics2d::CircleCollider, "Engine.Physics2D.CircleCollider") {
    using engine::physics2d::CircleCollider;
    fields.add("offset", &CircleCollider::offset, &CircleCollider::setOffset)
        .add("isTrigger", &CircleCollider::isTrigger, &CircleCollider::setTrigger)
        .add("radius", &CircleCollider::radius, &CircleCollider::setRadius);
}

VESK_SERIALIZED_COMPONENT(engine::physics2d::RectCollider, "Engine.Physics2D.RectCollider") {
    using engine::physics2d::RectCollider;
    fields.add("offset", &RectCollider::offset, &RectCollider::setOffset)
        .add("isTrigger", &RectCollider::isTrigger, &RectCollider::setTrigger)
        .add("size", &RectCollider::size, &RectCollider::setSize);
}
