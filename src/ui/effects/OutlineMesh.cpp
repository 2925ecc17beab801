/*
 * Grows the triangles of a UI mesh for the outline effects and supplies the comparisons and caches
 * behind their materials and shaders. ExpandOutlineTriangles measures each whole triangle once,
 * packs the result into a TriangleMove and applies that to its three vertices in place;
 * SetOutlinePosAndUV does the same for a single vertex from values the caller has measured.
 * Measuring must finish before any vertex of the triangle moves, because centre, edges and uv
 * rectangle all come from the original corners. The shader cache remembers its answers, including
 * failed searches, until it is cleared.
 */
#include "ui/effects/OutlineMesh.h"

#include <algorithm>
#include <cmath>

namespace Client::Library {

using engine::ui::UiVertex;

float OutlineScreenFactor(int screenWidth, int screenHeight) {
    // Each ratio is cut to two decimals, not rounded: 720 x 1280 gives 72000 / 1080 = 66.67, hence
    // 0.66 on both axes. The smaller axis decides, so 1080 x 2400 gives min(1.00, 1.25) = 1.00.
    const float fx = std::trunc(static_cast<float>(screenWidth * 100) / 1080.0f) / 100.0f;
    const float fy = std::trunc(static_cast<float>(screenHeight * 100) / 1920.0f) / 100.0f;
    return std::min(fx, fy);
}

bool OutlineColorsEqual(const engine::Color& x, const engine::Color& y) {
    // The limit applies to the squared distance, so colours count as equal when they lie less than
    // about 0.00001 apart; one step of 1/255 in a single channel already makes them differ.
    const float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
    return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

namespace {

// |cos| of the angle between an edge of that length and the x axis; 0 for
// an edge of length 1e-5 or less (it normalises to the zero vector).
float alongX(const glm::vec2& edge, float len) { return len > 1e-5f ? std::abs(edge.x / len) : 0.0f; }

// The uv change per unit along an edge of that length; none along a degenerate edge.
glm::vec2 perUnit(const glm::vec4& uv, float len) {
    return len > 1e-5f ? glm::vec2(uv.x, uv.y) / len : glm::vec2(0.0f);
}

} // namespace

// What one triangle's vertices share: the centre, the uv change per unit
// moved along x and y (signed by the edges' directions), the uv rectangle.
struct TriangleMove {
    glm::vec2 centre;
    glm::vec2 uvPerX, uvPerY;
    glm::vec4 uv1, uv2;

    TriangleMove(const glm::vec2& posCenter, const glm::vec2& triangleX, float lenX, const glm::vec2& triangleY,
                 float lenY, const glm::vec4& uvX, const glm::vec4& uvY, const glm::vec4& uvOrigin)
        : centre(posCenter), uv1(uvOrigin.x, uvOrigin.y, 0, 0), uv2(uvOrigin.z, uvOrigin.w, 0, 0) {
        // The uv change is measured along the edge, but the moves are along the axes, so an edge
        // running backwards needs its sign turned. An edge from x = 100 to x = 0 with u going from
        // 1 to 0 gives -0.01 per unit, and times -1 that is +0.01 per unit of positive x.
        const float sx = triangleX.x > 0 ? 1.0f : -1.0f;
        const float sy = triangleY.y > 0 ? 1.0f : -1.0f;
        uvPerX = perUnit(uvX, lenX) * sx;
        uvPerY = perUnit(uvY, lenY) * sy;
    }
    void apply(UiVertex& vertex, float width) const {
        const float dx = vertex.position.x > centre.x ? width : -width;
        const float dy = vertex.position.y > centre.y ? width : -width;
        vertex.position.x += dx;
        vertex.position.y += dy;
        // With 0.01 u per unit and a width of 2, a vertex left of the centre moves by -2 and its u
        // by -0.02, which may leave the 0 to 1 range; uv1 and uv2 tell the shader where the
        // original rectangle ended.
        const glm::vec2 move = uvPerX * dx + uvPerY * dy;
        vertex.uv0.x += move.x;
        vertex.uv0.y += move.y;
        vertex.uv1 = uv1;
        vertex.uv2 = uv2;
    }
};

UiVertex SetOutlinePosAndUV(UiVertex vertex, float width, const glm::vec2& posCenter, const glm::vec2& triangleX,
                            const glm::vec2& triangleY, const glm::vec4& uvX, const glm::vec4& uvY,
                            const glm::vec4& uvOrigin) {
    // The vertex is a copy, so the caller's own stays unchanged. For the three corners of one
    // triangle, pass the same unmoved measurements each time.
    TriangleMove(posCenter, triangleX, glm::length(triangleX), triangleY, glm::length(triangleY), uvX, uvY, uvOrigin)
        .apply(vertex, width);
    return vertex;
}

void ExpandOutlineTriangles(std::vector<UiVertex>& stream, float width) {
    ExpandOutlineTriangles(stream.data(), stream.size(), width);
}

void ExpandOutlineTriangles(UiVertex* first, std::size_t count, float width) {
    // Adding to i rather than subtracting from the unsigned count avoids wrapping when count is
    // below 3. With 7 vertices the loop handles 0 to 5 and leaves the last.
    for (std::size_t i = 0; i + 3 <= count; i += 3) {
        UiVertex& a = first[i];
        UiVertex& b = first[i + 1];
        UiVertex& c = first[i + 2];
        const glm::vec2 pA(a.position), pB(b.position), pC(c.position);
        const float minX = std::min(std::min(pA.x, pB.x), pC.x), maxX = std::max(std::max(pA.x, pB.x), pC.x);
        const float minY = std::min(std::min(pA.y, pB.y), pC.y), maxY = std::max(std::max(pA.y, pB.y), pC.y);
        const glm::vec2 centre((minX + maxX) * 0.5f, (minY + maxY) * 0.5f);
        const glm::vec2 e1 = pB - pA, e2 = pC - pB;
        const float len1 = glm::length(e1), len2 = glm::length(e2);
        const float h1 = alongX(e1, len1), h2 = alongX(e2, len2);
        const glm::vec4 uv1 = glm::vec4(b.uv0.x - a.uv0.x, b.uv0.y - a.uv0.y, 0, 0);
        const glm::vec4 uv2 = glm::vec4(c.uv0.x - b.uv0.x, c.uv0.y - b.uv0.y, 0, 0);
        // For corners (0,0), (0,100), (100,100), e1 is vertical with 0 and e2 horizontal with 1,
        // so e2 becomes the x edge. Lengths and uv changes must be swapped by the same flag, or
        // they would belong to the wrong edge.
        const bool firstPair = h1 > h2;
        const glm::vec2 triangleX = firstPair ? e1 : e2, triangleY = firstPair ? e2 : e1;
        const glm::vec4 uvX = firstPair ? uv1 : uv2, uvY = firstPair ? uv2 : uv1;
        const glm::vec4 uvOrigin(std::min({a.uv0.x, b.uv0.x, c.uv0.x}), std::min({a.uv0.y, b.uv0.y, c.uv0.y}),
                                 std::max({a.uv0.x, b.uv0.x, c.uv0.x}), std::max({a.uv0.y, b.uv0.y, c.uv0.y}));
        // All three from the triangle before any of its vertices moved.
        const TriangleMove move(centre, triangleX, firstPair ? len1 : len2, triangleY, firstPair ? len2 : len1, uvX,
                                uvY, uvOrigin);
        move.apply(a, width);
        move.apply(b, width);
        move.apply(c, width);
    }
}

bool OutlineExData::Equals(const OutlineExData& x, const OutlineExData& y) const {
    // The width tolerance does not chain: 1.0 matches 1.0008 and that matches 1.0016, yet the
    // outer two differ. Which cached entry answers can therefore depend on the order of adding.
    return OutlineColorsEqual(x.OutlineColor, y.OutlineColor) && x.IsGrey == y.IsGrey &&
           std::abs(x.OutlineWidth - y.OutlineWidth) <= MIN_DELTA;
}

std::int32_t OutlineExData::GetHashCode(const OutlineExData& obj) const { return obj.IsGrey ? 1 : 0; }

std::shared_ptr<engine::Shader> OutlineShaderCache::get(const std::string& baseName, bool grey) {
    auto it = m_names.find(baseName);
    if (it == m_names.end()) it = m_names.emplace(baseName, ShaderNameHolder{baseName, baseName + "_Grey"}).first;
    const std::string& name = grey ? it->second.Grey : it->second.Normal;
    // The test is for an entry, not for a non-null shader, so a stored null is returned without
    // another search.
    auto found = m_shaders.find(name);
    if (found != m_shaders.end()) return found->second;
    ++m_lookups;
    auto shader = engine::Shader::find(name);
    m_shaders.emplace(name, shader);
    return shader;
}

} // namespace Client::Library
