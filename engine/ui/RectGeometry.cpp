#include "engine/ui/RectGeometry.h"

#include <glm/gtc/quaternion.hpp>

namespace engine::ui {

namespace {
std::optional<glm::vec2> hitLocal(const glm::vec3& o, const glm::vec3& d) {
    if (d.z == 0.0f) return std::nullopt;
    const float t = -o.z / d.z;
    if (!(t >= 0.0f)) return std::nullopt;
    return glm::vec2(o.x + d.x * t, o.y + d.y * t);
}

void rayToLocal(const RectTransform& rt, const Ray& world, glm::vec3& o, glm::vec3& d) {
    glm::mat4 inv = rt.worldToLocalMatrix();
    o = glm::vec3(inv * glm::vec4(world.origin, 1.0f));
    d = glm::vec3(inv * glm::vec4(world.direction, 0.0f));
}

std::uint64_t& probeCounter() {
    static std::uint64_t n = 0;
    return n;
}
} // namespace

Ray RectGeometry::screenPointToRay(const Camera* cam, const glm::vec2& sp) {
    if (cam) return cam->screenPointToRay(sp);
    Ray r;
    r.origin = {sp.x, sp.y, -100.0f};
    r.direction = {0.0f, 0.0f, 1.0f};
    return r;
}

std::optional<glm::vec2> RectGeometry::screenPointToLocalPointInRectangle(const RectTransform& rt, const glm::vec2& sp,
                                                                          const Camera* cam) {
    glm::vec3 o, d;
    rayToLocal(rt, screenPointToRay(cam, sp), o, d);
    return hitLocal(o, d);
}

std::optional<glm::vec3> RectGeometry::screenPointToWorldPointInRectangle(const RectTransform& rt, const glm::vec2& sp,
                                                                          const Camera* cam) {
    auto local = screenPointToLocalPointInRectangle(rt, sp, cam);
    if (!local) return std::nullopt;
    return rt.transformPoint({local->x, local->y, 0.0f});
}

bool RectGeometry::rectangleContainsScreenPoint(const RectTransform& rt, const glm::vec2& sp, const Camera* cam) {
    auto local = screenPointToLocalPointInRectangle(rt, sp, cam);
    return local && rt.rect().contains(*local);
}

glm::vec2 RectGeometry::worldToScreenPoint(const Camera* cam, const glm::vec3& world) {
    if (!cam) return {world.x, world.y};
    glm::vec3 s = cam->worldToScreenPoint(world);
    return {s.x, s.y};
}

RectProbe::RectProbe(const glm::vec2& screenPoint, const Camera* cam)
    : m_ray(RectGeometry::screenPointToRay(cam, screenPoint)), m_stamp(++probeCounter()) {}

namespace {
// Parent space to local space: undo translation, rotation, scale.
inline void toLocal(const RectTransform& rt, const glm::vec3& po, const glm::vec3& pd, glm::vec3& o, glm::vec3& d) {
    const glm::vec3 t = rt.localPosition();
    const glm::quat q = rt.localRotation();
    const glm::vec3 s = rt.localScale();
    o = po - t;
    d = pd;
    if (q.w != 1.0f) {
        const glm::quat iq = glm::conjugate(q);
        o = iq * o;
        d = iq * d;
    }
    o /= s;
    d /= s;
}
} // namespace

const RectTransform::Probe& RectProbe::node(const RectTransform& rt) {
    RectTransform::Probe& p = rt.probe();
    if (p.stamp == m_stamp) return p;
    if (const RectTransform* parent = asRect(rt.parent())) {
        const RectTransform::Probe& up = node(*parent);
        toLocal(rt, up.origin, up.direction, p.origin, p.direction);
        p.rect = rt.rectWithin(up.rect);
    } else {
        rayToLocal(rt, m_ray, p.origin, p.direction);
        p.rect = rt.rect();
    }
    p.stamp = m_stamp;
    return p;
}

std::optional<glm::vec2> RectProbe::localPoint(const RectTransform& rt) {
    const auto& p = node(rt);
    return hitLocal(p.origin, p.direction);
}

bool RectProbe::contains(const RectTransform& rt) {
    // Leaves are tested from their parent's memo without being stored.
    if (const RectTransform* parent = asRect(rt.parent())) {
        const RectTransform::Probe& up = node(*parent);
        glm::vec3 o, d;
        toLocal(rt, up.origin, up.direction, o, d);
        auto hit = hitLocal(o, d);
        return hit && rt.rectWithin(up.rect).contains(*hit);
    }
    const auto& p = node(rt);
    auto hit = hitLocal(p.origin, p.direction);
    return hit && p.rect.contains(*hit);
}

} // namespace engine::ui
