/*
 * Answers which graphics of one canvas a ray meets, from flat arrays of world boxes and planes.
 * refresh() decides between no work, a partial update and a whole build; both kinds of work end in
 * compute(), which takes the parent's world frame from a memo held on the rect transforms.
 * collect() then only reads the arrays, so refresh() has to come first. An index i means the same
 * graphic in m_graphics, m_rects, m_boxes and m_nextOf, and ascending index is registry order.
 */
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
// One counter for all caches, because the memoised frames live on the rect transforms and
// belowCanvas depends on the canvas asked about. Two caches using the same number would accept
// each other's frames.
std::uint64_t& framePasses() {
    static std::uint64_t n = 0;
    return n;
}

bool isDiagonal(const glm::mat3& l) {
    return l[0][1] == 0.0f && l[0][2] == 0.0f && l[1][0] == 0.0f && l[1][2] == 0.0f && l[2][0] == 0.0f &&
           l[2][1] == 0.0f;
}

// A rect transform's world frame from its parent's, the way RectProbe carries
// a ray down (a rotation with w == 1 counts as none).
void childFrame(const RectTransform& rt, const RectTransform::Frame& up, RectTransform::Frame& f) {
    const glm::quat q = rt.localRotation();
    const glm::vec3 s = rt.localScale();
    const glm::vec3 t = rt.localPosition();
    // With no turn on either side the matrix product reduces to one factor per axis. Parent scale
    // 2 and origin 10, local scale 3 and position 5 give scale 6 and origin 10 + 2 * 5 = 20.
    if (up.diagonal && q.w == 1.0f) {
        const glm::vec3 d(up.linear[0][0], up.linear[1][1], up.linear[2][2]);
        f.linear = glm::mat3(1.0f);
        f.linear[0][0] = d.x * s.x;
        f.linear[1][1] = d.y * s.y;
        f.linear[2][2] = d.z * s.z;
        f.origin = up.origin + d * t;
        f.diagonal = true;
    } else {
        glm::mat3 local = q.w != 1.0f ? glm::mat3_cast(q) : glm::mat3(1.0f);
        // Scaling the columns applies the scale before the rotation.
        local[0] *= s.x;
        local[1] *= s.y;
        local[2] *= s.z;
        f.linear = up.linear * local;
        f.origin = up.origin + up.linear * t;
        f.diagonal = isDiagonal(f.linear);
    }
    // The rectangle depends on the parent's rectangle, so the parent's frame has to be complete
    // before this call.
    f.rect = rt.rectWithin(up.rect);
}

// Memoised for the transforms above graphics: from the nearest rect
// transform above, or from the full matrix when the parent is not one.
const RectTransform::Frame& frameOf(const RectTransform& rt, const Transform* canvas, std::uint64_t pass);

void computeFrame(const RectTransform& rt, const Transform* canvas, std::uint64_t pass, RectTransform::Frame& f) {
    if (const RectTransform* parent = asRect(rt.parent())) {
        const RectTransform::Frame& up = frameOf(*parent, canvas, pass);
        childFrame(rt, up, f);
        f.belowCanvas = up.belowCanvas || &rt == canvas;
    } else {
        const glm::mat4 m = rt.localToWorldMatrix();
        f.linear = glm::mat3(m);
        f.origin = glm::vec3(m[3]);
        f.diagonal = isDiagonal(f.linear);
        f.rect = rt.rect();
        f.belowCanvas = rt.isChildOf(canvas);
    }
}

// Recurses up through computeFrame() until it meets a frame of this pass or a parent that is no
// rect transform. Siblings therefore share the work above them. The stamp is written only after
// the frame is filled.
const RectTransform::Frame& frameOf(const RectTransform& rt, const Transform* canvas, std::uint64_t pass) {
    RectTransform::Frame& f = rt.frame();
    if (f.stamp != pass) {
        computeFrame(rt, canvas, pass, f);
        f.stamp = pass;
    }
    return f;
}

// x and y scaled the right way round, z not flattened.
bool rightWayRound(float a, float b, float c) {
    // A NaN fails the comparisons. The sign of c is free, since a box uses only the z of its
    // origin.
    return a > 0.0f && b > 0.0f && c != 0.0f && std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// Where a local ray meets the plane z = 0 (as RectGeometry does).
bool hitLocal(const glm::vec3& o, const glm::vec3& d, glm::vec2& at) {
    if (d.z == 0.0f) return false;
    const float t = -o.z / d.z;
    // Written as a negation so that a NaN is refused too. With o.z = -10 and d.z = 2, t is 5 and
    // the plane lies in front.
    if (!(t >= 0.0f)) return false;
    at = {o.x + d.x * t, o.y + d.y * t};
    return true;
}
} // namespace

constexpr std::uint32_t kNone = 0xffffffffu;

GraphicHitCache::Work GraphicHitCache::workFor(const Canvas& canvas) const {
    const Transform* t = canvas.transform();
    // Stored pointers are compared here, not followed, before any stamp is trusted.
    if (m_builds == 0 || m_canvas != &canvas || !t || t != m_canvasTransform) return Work::All;
    if (GraphicRegistry::stampForCanvas(&canvas) != m_registryStamp) return Work::All;
    // A move above the canvas shifts every world box but is not looked for in the canvas's own
    // subtree stamp, hence this separate walk.
    for (const Transform* p = t->parent(); p; p = p->parent())
        if (p->changeStamp() > m_builtAt) return Work::All;
    if (t->subtreeStamp() <= m_builtAt) return Work::None;
    // Its own values move every graphic; a lost part leaves no trace to walk.
    if (t->changeStamp() > m_builtAt || t->lossStamp() > m_builtAt) return Work::All;
    return Work::Part;
}

void GraphicHitCache::refresh(const Canvas& canvas) {
    switch (workFor(canvas)) {
    case Work::None: return;
    case Work::Part: update(); return;
    case Work::All: build(canvas); return;
    }
}

void GraphicHitCache::build(const Canvas& canvas) {
    ++m_builds;
    ++m_fullBuilds;
    m_canvas = &canvas;
    m_canvasTransform = canvas.transform();
    m_registryStamp = GraphicRegistry::stampForCanvas(&canvas);
    // Taken before the transforms are read; later checks count a stamp up to and including this
    // one as already seen.
    m_builtAt = Transform::observeChanges();
    const auto& graphics = GraphicRegistry::getGraphicsForCanvas(&canvas);
    m_graphics.clear();
    m_rects.clear();
    m_others.clear();
    m_firstOf.clear();
    m_nextOf.clear();
    for (Graphic* g : graphics) {
        // This filter runs in whole builds only: update() recomputes geometry and neither adds nor
        // drops graphics.
        if (g->depth() == -1 || !g->raycastTarget() || g->culled()) continue;
        const RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        m_graphics.push_back(g);
        m_rects.push_back(rt);
    }
    const auto n = static_cast<std::uint32_t>(m_rects.size());
    m_boxes.resize(n);
    m_nextOf.assign(n, kNone);
    m_firstOf.reserve(n);
    // Chains in index order: walk backwards, each new head goes in front.
    for (std::uint32_t i = n; i-- > 0;) {
        // For rects A, B, A the walk sets A to 2, then B to 1, then links 0 to 2 and makes 0 the
        // head of A.
        auto [it, fresh] = m_firstOf.try_emplace(m_rects[i], i);
        if (!fresh) {
            m_nextOf[i] = it->second;
            it->second = i;
        }
    }
    const std::uint64_t pass = ++framePasses();
    for (std::uint32_t i = 0; i < n; ++i) compute(i, pass);
    m_lastComputed = n;
}

void GraphicHitCache::update() {
    // Saved before m_builtAt is replaced, as the walk below needs the old limit.
    const std::uint64_t since = m_builtAt;
    ++m_builds;
    m_builtAt = Transform::observeChanges();
    m_lastComputed = 0;
    // A new pass number makes every memoised frame stale, so frames above a changed transform are
    // computed again on demand.
    const std::uint64_t pass = ++framePasses();
    // Down the subtree stamps to the transforms that changed themselves.
    m_walk.assign(1, m_canvasTransform);
    while (!m_walk.empty()) {
        const Transform* t = m_walk.back();
        m_walk.pop_back();
        for (const Transform* c : t->children()) {
            if (c->subtreeStamp() <= since) continue;
            // Once a transform itself changed, everything below it is computed and the walk goes
            // no deeper there, so no graphic is done twice. If only a button in a panel moved, the
            // panel is just walked through and the button computed.
            if (c->changeStamp() > since) computeBelow(c, pass);
            else m_walk.push_back(c);
        }
    }
}

// Ignores the stamps on the way down, because an unchanged child still moves with its parent. It
// has its own stack since m_walk is in use by update() at this time.
void GraphicHitCache::computeBelow(const Transform* top, std::uint64_t pass) {
    m_below.assign(1, top);
    while (!m_below.empty()) {
        const Transform* t = m_below.back();
        m_below.pop_back();
        if (auto it = m_firstOf.find(t); it != m_firstOf.end())
            for (std::uint32_t i = it->second; i != kNone; i = m_nextOf[i]) compute(i, pass);
        for (const Transform* c : t->children()) m_below.push_back(c);
    }
}

// Adds, replaces or (null) removes the entry of graphic i, keeping m_others sorted by index, which
// the merge in collect() relies on.
void GraphicHitCache::setOther(std::uint32_t i, const Other* o) {
    auto it = std::lower_bound(m_others.begin(), m_others.end(), i,
                               [](const Other& a, std::uint32_t index) { return a.index < index; });
    const bool listed = it != m_others.end() && it->index == i;
    if (o && listed) *it = *o;
    else if (o) m_others.insert(it, *o);
    else if (listed) m_others.erase(it);
}

void GraphicHitCache::compute(std::uint32_t i, std::uint64_t pass) {
    ++m_lastComputed;
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Correct only for positive a and b, otherwise min and max would swap; both callers check that
    // first. Origin 100, scale 2 and a rectangle from -10 to 10 give 80 to 120.
    auto box = [](const glm::vec3& origin, float a, float b, const Rect& r) {
        return Box{origin.x + a * r.xMin(), origin.y + b * r.yMin(), origin.x + a * r.xMax(), origin.y + b * r.yMax(),
                   origin.z};
    };
    const RectTransform* rt = m_rects[i];
    // Most graphics: unturned, under an unturned rect transform below the canvas.
    if (const RectTransform* parent = asRect(rt->parent()); parent && rt->localRotation().w == 1.0f) {
        const RectTransform::Frame& up = frameOf(*parent, m_canvasTransform, pass);
        if (up.diagonal && up.belowCanvas) {
            const glm::vec3 d(up.linear[0][0], up.linear[1][1], up.linear[2][2]);
            const glm::vec3 scale = d * rt->localScale();
            if (rightWayRound(scale.x, scale.y, scale.z)) {
                m_boxes[i] = box(up.origin + d * rt->localPosition(), scale.x, scale.y, rt->rectWithin(up.rect));
                setOther(i, nullptr);
                return;
            }
        }
    }
    RectTransform::Frame f; // the graphic's own: not stored, leaves are many
    // Reached by turned or mirrored graphics, by those without a rect transform parent and by
    // those outside the canvas. Some still prove to be plain boxes.
    computeFrame(*rt, m_canvasTransform, pass, f);
    if (f.belowCanvas && f.diagonal && rightWayRound(f.linear[0][0], f.linear[1][1], f.linear[2][2])) {
        m_boxes[i] = box(f.origin, f.linear[0][0], f.linear[1][1], f.rect);
        setOther(i, nullptr);
        return;
    }
    // The slot is kept, though unusable, so that box indices stay equal to graphic indices.
    m_boxes[i] = {inf, inf, -inf, -inf, 0.0f}; // never hit
    Other o{i, !f.belowCanvas, glm::mat3(1.0f), f.origin, f.rect};
    // A live entry keeps the identity matrix, since hitsOther() asks the probe instead.
    if (!o.live) o.toLocal = glm::inverse(f.linear);
    setOther(i, &o);
}

bool GraphicHitCache::hitsOther(const Other& o, RectProbe& probe) const {
    if (o.live) return probe.contains(*m_graphics[o.index]->rectTransform());
    const Ray& ray = probe.worldRay();
    glm::vec2 at;
    // The origin is subtracted from the point only; a direction has no position. The mapping is
    // linear, so t keeps its value and its sign in local space.
    return hitLocal(o.toLocal * (ray.origin - o.origin), o.toLocal * ray.direction, at) && o.rect.contains(at);
}

void GraphicHitCache::collect(RectProbe& probe, std::vector<Graphic*>& out) {
    const Ray& ray = probe.worldRay();
    const glm::vec3 d = ray.direction;
    const std::size_t n = m_boxes.size();
    const Box* boxes = m_boxes.data();
    m_found.clear();
    // A ray with d.z == 0 runs parallel to every box and skips them all, but the others below are
    // still tested.
    if (d.z != 0.0f) {
        // Boxes: the ray meets a box's plane z at t = (z - origin.z) / d.z, in front when t >= 0.
        const float sign = d.z > 0.0f ? 1.0f : -1.0f;
        // Multiplying by the sign replaces the division: t >= 0 is the same as sign * b.z >= z.
        // For d.z = -1, ray z 5 and box z 2, -2 >= -5 holds, so the box is in front.
        const float z = sign * ray.origin.z;
        if (d.x == 0.0f && d.y == 0.0f) {
            const float x = ray.origin.x, y = ray.origin.y;
            for (std::size_t i = 0; i < n; ++i) {
                const Box& b = boxes[i];
                // The upper edges are exclusive, so a point on the shared edge of two adjoining
                // boxes hits one of them, not both.
                if (x >= b.xMin && x < b.xMax && y >= b.yMin && y < b.yMax && sign * b.z >= z)
                    m_found.push_back(static_cast<std::uint32_t>(i));
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const Box& b = boxes[i];
                const float t = (b.z - ray.origin.z) / d.z;
                if (!(t >= 0.0f)) continue;
                const float x = ray.origin.x + d.x * t, y = ray.origin.y + d.y * t;
                if (x >= b.xMin && x < b.xMax && y >= b.yMin && y < b.yMax)
                    m_found.push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
    const std::size_t boxHits = m_found.size();
    for (const Other& o : m_others)
        if (hitsOther(o, probe)) m_found.push_back(o.index);
    // Both runs are ascending already, so one merge restores registry order: 0, 3, 4 and 1, 5
    // become 0, 1, 3, 4, 5.
    if (boxHits > 0 && m_found.size() > boxHits)
        std::inplace_merge(m_found.begin(), m_found.begin() + static_cast<long>(boxHits), m_found.end());
    for (std::uint32_t i : m_found) out.push_back(m_graphics[i]);
}

} // namespace engine::ui
