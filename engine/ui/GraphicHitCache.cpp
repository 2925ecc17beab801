#include "engine/ui/GraphicHitCache.h"

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/RectGeometry.h"
#include "engine/ui/RectTransform.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::ui {

namespace {
std::uint64_t& framePasses() {
    static std::uint64_t n = 0;
    return n;
}

// Where a local ray meets the plane z = 0 (as RectGeometry does).
bool hitLocal(const glm::vec3& o, const glm::vec3& d, glm::vec2& at) {
    if (d.z == 0.0f) return false;
    const float t = -o.z / d.z;
    if (!(t >= 0.0f)) return false;
    at = {o.x + d.x * t, o.y + d.y * t};
    return true;
}

// The world frame of a rect transform, built from its parents' the same way
// RectProbe carries a ray down: from the nearest rect transform above, or
// from the full matrix when the parent is not one.
const RectTransform::Frame& frameOf(const RectTransform& rt, const Transform* canvas, std::uint64_t pass) {
    RectTransform::Frame& f = rt.frame();
    if (f.stamp == pass) return f;
    if (const RectTransform* parent = asRect(rt.parent())) {
        const RectTransform::Frame& up = frameOf(*parent, canvas, pass);
        const glm::quat q = rt.localRotation();
        const glm::vec3 s = rt.localScale();
        glm::mat3 local = q.w != 1.0f ? glm::mat3_cast(q) : glm::mat3(1.0f);
        local[0] *= s.x;
        local[1] *= s.y;
        local[2] *= s.z;
        f.linear = up.linear * local;
        f.origin = up.origin + up.linear * rt.localPosition();
        f.rect = rt.rectWithin(up.rect);
        f.belowCanvas = up.belowCanvas || &rt == canvas;
    } else {
        const glm::mat4 m = rt.localToWorldMatrix();
        f.linear = glm::mat3(m);
        f.origin = glm::vec3(m[3]);
        f.rect = rt.rect();
        f.belowCanvas = rt.isChildOf(canvas);
    }
    f.stamp = pass;
    return f;
}

// Local axes along the world axes, x and y kept the right way round.
bool flatInZ(const glm::mat3& l) {
    return l[0][1] == 0.0f && l[0][2] == 0.0f && l[1][0] == 0.0f && l[1][2] == 0.0f && l[2][0] == 0.0f &&
           l[2][1] == 0.0f && l[0][0] > 0.0f && l[1][1] > 0.0f && l[2][2] != 0.0f && std::isfinite(l[0][0]) &&
           std::isfinite(l[1][1]) && std::isfinite(l[2][2]);
}
} // namespace

bool GraphicHitCache::isCurrent(const Canvas& canvas) const {
    const Transform* t = canvas.transform();
    if (m_builds == 0 || m_canvas != &canvas || !t || t != m_canvasTransform) return false;
    if (GraphicRegistry::stampForCanvas(&canvas) != m_registryStamp) return false;
    if (t->subtreeStamp() > m_builtAt) return false;
    for (const Transform* p = t->parent(); p; p = p->parent())
        if (p->changeStamp() > m_builtAt) return false;
    return true;
}

void GraphicHitCache::refresh(const Canvas& canvas) {
    if (!isCurrent(canvas)) build(canvas);
}

void GraphicHitCache::build(const Canvas& canvas) {
    ++m_builds;
    m_canvas = &canvas;
    m_canvasTransform = canvas.transform();
    m_registryStamp = GraphicRegistry::stampForCanvas(&canvas);
    m_builtAt = Transform::observeChanges();
    m_graphics.clear();
    m_boxes.clear();
    m_planes.clear();
    m_others.clear();
    const std::uint64_t pass = ++framePasses();
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (Graphic* g : GraphicRegistry::getGraphicsForCanvas(&canvas)) {
        if (g->depth() == -1 || !g->raycastTarget() || g->culled()) continue;
        const RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        const RectTransform::Frame& f = frameOf(*rt, m_canvasTransform, pass);
        Plane p{glm::mat3(1.0f), f.origin, f.rect, Kind::Live};
        Box b{inf, inf, -inf, -inf, 0.0f};
        if (f.belowCanvas) {
            p.kind = Kind::Plane;
            p.toLocal = glm::inverse(f.linear);
            if (flatInZ(f.linear)) {
                b = {f.origin.x + f.linear[0][0] * f.rect.xMin(), f.origin.y + f.linear[1][1] * f.rect.yMin(),
                     f.origin.x + f.linear[0][0] * f.rect.xMax(), f.origin.y + f.linear[1][1] * f.rect.yMax(), f.origin.z};
                p.kind = Kind::Box;
            }
        }
        if (p.kind != Kind::Box) m_others.push_back(static_cast<std::uint32_t>(m_graphics.size()));
        m_graphics.push_back(g);
        m_boxes.push_back(b);
        m_planes.push_back(p);
    }
}

bool GraphicHitCache::hitsPlane(std::uint32_t i, RectProbe& probe) const {
    const Plane& p = m_planes[i];
    if (p.kind == Kind::Live) return probe.contains(*m_graphics[i]->rectTransform());
    const Ray& ray = probe.worldRay();
    glm::vec2 at;
    return hitLocal(p.toLocal * (ray.origin - p.origin), p.toLocal * ray.direction, at) && p.rect.contains(at);
}

void GraphicHitCache::collect(RectProbe& probe, std::vector<Graphic*>& out) {
    const Ray& ray = probe.worldRay();
    const auto n = static_cast<std::uint32_t>(m_graphics.size());
    m_found.clear();
    if (ray.direction.x == 0.0f && ray.direction.y == 0.0f && ray.direction.z != 0.0f) {
        // Along z: boxes by compares (in front of the ray's origin included), the rest by plane.
        const float sign = ray.direction.z > 0.0f ? 1.0f : -1.0f;
        const float x = ray.origin.x, y = ray.origin.y, z = sign * ray.origin.z;
        const Box* boxes = m_boxes.data();
        for (std::uint32_t i = 0; i < n; ++i) {
            const Box& b = boxes[i];
            if (x >= b.xMin && x < b.xMax && y >= b.yMin && y < b.yMax && sign * b.z >= z) m_found.push_back(i);
        }
        const std::size_t boxHits = m_found.size();
        for (std::uint32_t i : m_others)
            if (hitsPlane(i, probe)) m_found.push_back(i);
        if (m_found.size() > boxHits && boxHits > 0) std::sort(m_found.begin(), m_found.end());
    } else {
        for (std::uint32_t i = 0; i < n; ++i)
            if (hitsPlane(i, probe)) m_found.push_back(i);
    }
    for (std::uint32_t i : m_found) out.push_back(m_graphics[i]);
}

} // namespace engine::ui
