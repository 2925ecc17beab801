#pragma once
// Bounds3: an axis-aligned box in 3D kept as its centre and extents (half
// its size on each axis). A box of zero extents is a point; boxes that only
// touch on a face, edge or corner intersect.
#include <glm/glm.hpp>

namespace engine {

struct Bounds3 {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    Bounds3() = default;
    // From the centre and the full size.
    Bounds3(const glm::vec3& centre, const glm::vec3& size) : center(centre), extents(size * 0.5f) {}

    static Bounds3 fromMinMax(const glm::vec3& lo, const glm::vec3& hi) {
        Bounds3 b;
        b.setMinMax(lo, hi);
        return b;
    }

    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    void setMinMax(const glm::vec3& lo, const glm::vec3& hi) {
        extents = (hi - lo) * 0.5f;
        center = lo + extents;
    }

    // Grows the box just enough to hold the point, or the other box.
    void encapsulate(const glm::vec3& point) { setMinMax(glm::min(min(), point), glm::max(max(), point)); }
    void encapsulate(const Bounds3& other) { setMinMax(glm::min(min(), other.min()), glm::max(max(), other.max())); }

    // Shared points count: boxes that touch intersect.
    bool intersects(const Bounds3& o) const {
        const glm::vec3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }

    bool operator==(const Bounds3&) const = default;
};

} // namespace engine
