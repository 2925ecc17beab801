/*
 * Builds the triangles of an image rectangle: a plain quad, a nine-part grid with borders, or the
 * part of the rectangle left by a fill amount. Each builder appends to the mesh, offsetting its
 * indices by the vertex count at its start. Straight fills shrink the rectangle and its uv
 * together and reuse simple(); the radial ones differ only in centre, start angle and sweep and
 * share radial(). A uv vec4 holds the low corner in x, y and the high corner in z, w.
 */
#include "engine/ui/mesh/ImageMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::ui::ImageMesh {

namespace {

glm::vec2 uvAt(const Rect& r, const glm::vec4& uv, const glm::vec2& p) {
    // A zero-size axis maps to the low uv instead of dividing by zero. With x = 10, width = 20 and
    // u from 0.5 to 1, p.x = 15 gives 0.25 and so u = 0.625.
    const float tx = r.width != 0 ? (p.x - r.x) / r.width : 0.0f;
    const float ty = r.height != 0 ? (p.y - r.y) / r.height : 0.0f;
    return {uv.x + tx * (uv.z - uv.x), uv.y + ty * (uv.w - uv.y)};
}

// % keeps the sign of origin, so count is added before the second one: -1 of 4 gives 3, and 5
// gives 1.
int wrapOrigin(int origin, int count) { return ((origin % count) + count) % count; }

// Where a ray from c (inside the rectangle or on its border) leaves it.
glm::vec2 borderPoint(const Rect& r, const glm::vec2& c, float degrees) {
    const float rad = glm::radians(degrees);
    glm::vec2 d(std::cos(rad), std::sin(rad));
    constexpr float eps = 1e-6f;
    // The cosine of 90 degrees comes out slightly off zero in float. Left alone, that could give t
    // = 0 for a start on the left border and collapse the ray to c.
    if (std::abs(d.x) < eps) d.x = 0;
    if (std::abs(d.y) < eps) d.y = 0;
    float t = INFINITY;
    if (d.x > 0) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < 0) t = std::min(t, (r.xMin() - c.x) / d.x);
    if (d.y > 0) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < 0) t = std::min(t, (r.yMin() - c.y) / d.y);
    if (!std::isfinite(t)) return c;
    glm::vec2 p = c + d * t;
    // Exact edges where the ray runs along an axis.
    if (d.x == 0) p.x = c.x;
    if (d.y == 0) p.y = c.y;
    // c + d * t may round to just beside the edge; putting the coordinate on it exactly lets
    // radial() spot equal points with ==.
    if (d.x > 0 && t == (r.xMax() - c.x) / d.x) p.x = r.xMax();
    if (d.x < 0 && t == (r.xMin() - c.x) / d.x) p.x = r.xMin();
    if (d.y > 0 && t == (r.yMax() - c.y) / d.y) p.y = r.yMax();
    if (d.y < 0 && t == (r.yMin() - c.y) / d.y) p.y = r.yMin();
    return p;
}

// The part of the rectangle swept from `start` degrees through `sweep`
// degrees (negative: clockwise) around c, as a fan from c.
void radial(MeshBuilder& mesh, const Rect& r, const glm::vec4& uv, Color32 color, const glm::vec2& c, float start,
            float sweep) {
    std::vector<glm::vec2> ring;
    ring.push_back(borderPoint(r, c, start));
    struct Corner {
        float along;
        glm::vec2 p;
    };
    std::vector<Corner> corners;
    const glm::vec2 all[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    const float span = std::abs(sweep);
    for (const glm::vec2& p : all) {
        const glm::vec2 d = p - c;
        // The corner that is the centre itself, as in a Radial90 fill, has no angle.
        if (glm::dot(d, d) == 0) continue;
        const float angle = glm::degrees(std::atan2(d.y, d.x));
        // Degrees from start in the direction of the sweep, wrapped below 360. For start 270 and
        // sweep 180 about a square's centre, the corner at -45 gives -315, then 45, and is kept;
        // the one at 135 gives 225 and is dropped.
        float along = sweep >= 0 ? angle - start : start - angle;
        along = std::fmod(along, 360.0f);
        if (along < 0) along += 360.0f;
        constexpr float eps = 1e-4f;
        // Corners at either end are left out because borderPoint supplies those.
        if (along > eps && along < span - eps) corners.push_back({along, p});
    }
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.along < b.along; });
    for (const Corner& k : corners) ring.push_back(k.p);
    ring.push_back(borderPoint(r, c, start + sweep));

    const int centre = mesh.vertexCount();
    mesh.addVertex({c.x, c.y, 0}, color, uvAt(r, uv, c));
    int prev = -1;
    glm::vec2 last{NAN, NAN};
    for (const glm::vec2& p : ring) {
        if (p == last) continue;
        const int idx = mesh.vertexCount();
        mesh.addVertex({p.x, p.y, 0}, color, uvAt(r, uv, p));
        if (prev >= 0) mesh.addTriangle(centre, prev, idx);
        prev = idx;
        last = p;
    }
}

} // namespace

void simple(MeshBuilder& mesh, const Rect& r, const glm::vec4& uv, Color32 color) {
    const int start = mesh.vertexCount();
    mesh.addVertex({r.xMin(), r.yMin(), 0}, color, {uv.x, uv.y});
    mesh.addVertex({r.xMin(), r.yMax(), 0}, color, {uv.x, uv.w});
    mesh.addVertex({r.xMax(), r.yMax(), 0}, color, {uv.z, uv.w});
    mesh.addVertex({r.xMax(), r.yMin(), 0}, color, {uv.z, uv.y});
    mesh.addTriangle(start, start + 1, start + 2);
    mesh.addTriangle(start + 2, start + 3, start);
}

glm::vec4 adjustedBorders(const glm::vec4& border, const Rect& r) {
    glm::vec4 b = border;
    const float w = std::abs(r.width), h = std::abs(r.height);
    // Both sums are taken before scaling so the pair shrinks by one factor: left 30 and right 10
    // in a width of 20 become 15 and 5.
    const float sx = b.x + b.z, sy = b.y + b.w;
    if (sx > w && sx > 0) {
        b.x *= w / sx;
        b.z *= w / sx;
    }
    if (sy > h && sy > 0) {
        b.y *= h / sy;
        b.w *= h / sy;
    }
    return b;
}

void sliced(MeshBuilder& mesh, const Rect& r, const glm::vec4& border, const glm::vec4& outer, const glm::vec4& inner,
            Color32 color, bool fillCenter) {
    const glm::vec4 b = adjustedBorders(border, r);
    const float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
    const float us[4] = {outer.x, inner.x, inner.z, outer.z};
    const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    const int start = mesh.vertexCount();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) mesh.addVertex({xs[x], ys[y], 0}, color, {us[x], vs[y]});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // Only the two triangles are skipped; the centre's four vertices are shared with the
            // surrounding cells, so all 16 stay.
            if (!fillCenter && x == 1 && y == 1) continue;
            const int bl = start + y * 4 + x, tl = bl + 4, tr = tl + 1, br = bl + 1;
            mesh.addTriangle(bl, tl, tr);
            mesh.addTriangle(tr, br, bl);
        }
}

void filled(MeshBuilder& mesh, const Rect& r, const glm::vec4& uv, Color32 color, ImageFillMethod method, float amount,
            int origin, bool clockwise) {
    // NaN fails the test too: no fill, never NaN vertices.
    if (!(amount > 0)) return;
    amount = std::min(amount, 1.0f);
    switch (method) {
    case ImageFillMethod::Horizontal: {
        Rect part = r;
        glm::vec4 puv = uv;
        // Cutting uv by the same share keeps the image unstretched. With width 100 from x = 0,
        // amount 0.25 and origin 1, part starts at 75 and u at 0.75 for a 0..1 range.
        part.width = r.width * amount;
        if (wrapOrigin(origin, 2) == 0) {
            puv.z = uv.x + (uv.z - uv.x) * amount;
        } else {
            part.x = r.xMax() - part.width;
            puv.x = uv.z - (uv.z - uv.x) * amount;
        }
        simple(mesh, part, puv, color);
        return;
    }
    case ImageFillMethod::Vertical: {
        Rect part = r;
        glm::vec4 puv = uv;
        part.height = r.height * amount;
        if (wrapOrigin(origin, 2) == 0) {
            puv.w = uv.y + (uv.w - uv.y) * amount;
        } else {
            part.y = r.yMax() - part.height;
            puv.y = uv.w - (uv.w - uv.y) * amount;
        }
        simple(mesh, part, puv, color);
        return;
    }
    case ImageFillMethod::Radial90: {
        // Lower angle of the quarter turn inside the rectangle, per corner. Clockwise starts at
        // its upper end: origin 1 with amount 0.5 gives start 360 and sweep -45.
        static const float lows[4] = {0, 270, 180, 90};
        const int o = wrapOrigin(origin, 4);
        const glm::vec2 centres[4] = {{r.xMin(), r.yMin()},
                                      {r.xMin(), r.yMax()},
                                      {r.xMax(), r.yMax()},
                                      {r.xMax(), r.yMin()}};
        const float sweep = 90.0f * amount;
        radial(mesh, r, uv, color, centres[o], clockwise ? lows[o] + 90.0f : lows[o], clockwise ? -sweep : sweep);
        return;
    }
    case ImageFillMethod::Radial180: {
        // Origins run bottom, left, top, right here, each centred on the middle of that edge.
        static const float lows[4] = {0, 270, 180, 90};
        const int o = wrapOrigin(origin, 4);
        const glm::vec2 m = r.center();
        const glm::vec2 centres[4] = {{m.x, r.yMin()}, {r.xMin(), m.y}, {m.x, r.yMax()}, {r.xMax(), m.y}};
        const float sweep = 180.0f * amount;
        radial(mesh, r, uv, color, centres[o], clockwise ? lows[o] + 180.0f : lows[o], clockwise ? -sweep : sweep);
        return;
    }
    case ImageFillMethod::Radial360: {
        // Origins run bottom, right, top, left, so 1 and 3 are swapped against Radial180.
        static const float starts[4] = {270, 0, 90, 180};
        const float sweep = 360.0f * amount;
        radial(mesh, r, uv, color, r.center(), starts[wrapOrigin(origin, 4)], clockwise ? -sweep : sweep);
        return;
    }
    }
}

} // namespace engine::ui::ImageMesh
