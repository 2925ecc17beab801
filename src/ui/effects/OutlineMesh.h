#pragma once
// What the outline effects share: the screen factor of the outline width,
// the key of their shared-material caches, a small material cache keyed
// under that key's own comparison, the shader name and shader caches, and
// the triangle expansion that grows each triangle of a mesh by the outline
// width and remaps its texture coordinates for the outline shader.
//
// Triangle expansion, per triangle (a, b, c) of a triangle stream:
// - the centre is the centre of the bounding box of the three positions;
// - of the edges e1 = b - a and e2 = c - b, the one more nearly along the
//   x axis (|cos| strictly greater; ties go to e2) is the x edge, the other
//   the y edge, each with the uv0 change along it;
// - every vertex moves by w on x and y away from the centre (a coordinate
//   on the centre moves negative), and uv0.xy moves by the uv change per
//   unit of each edge times the move, signed by the edge's own direction,
//   so the content keeps its place inside the grown triangle;
// - uv1.xy and uv2.xy receive the smallest and largest corner of the
//   triangle's uv0 rectangle before the move.
// An edge of length 1e-5 or less contributes no uv change (a degenerate
// triangle keeps finite uvs). A trailing incomplete triangle is left as it is.
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/ui/mesh/UiVertex.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {

// min(trunc(W * 100 / 1080) / 100, trunc(H * 100 / 1920) / 100), single precision.
float OutlineScreenFactor(int screenWidth, int screenHeight);

// Colour equality of the outline keys: the sum of the squared channel
// differences below 9.99999944e-11.
bool OutlineColorsEqual(const engine::Color& x, const engine::Color& y);

void ExpandOutlineTriangles(std::vector<engine::ui::UiVertex>& stream, float width);
// The same over count vertices from first (whole triangles; a trailing one
// or two vertices stay as they are).
void ExpandOutlineTriangles(engine::ui::UiVertex* first, std::size_t count, float width);

engine::ui::UiVertex SetOutlinePosAndUV(engine::ui::UiVertex vertex, float width, const glm::vec2& posCenter,
                                        const glm::vec2& triangleX, const glm::vec2& triangleY, const glm::vec4& uvX,
                                        const glm::vec4& uvY, const glm::vec4& uvOrigin);

// Key of the shared outline materials.
struct OutlineExData {
    engine::Color OutlineColor;
    float OutlineWidth = 0;
    bool IsGrey = false;

    // Colours under OutlineColorsEqual, then the grey flag, then widths
    // within 0.001 of each other.
    bool Equals(const OutlineExData& x, const OutlineExData& y) const;
    // Equal keys always hash alike: only the grey flag is hashed, since the
    // colour and the width are compared with tolerances.
    std::int32_t GetHashCode(const OutlineExData& obj) const;

private:
    static constexpr float MIN_DELTA = 0.001f;
};

// Materials under keys compared by the key's own Equals, in the order they
// were added; the first equal key answers. Lives for the program.
template <typename Key>
class OutlineMaterialCache {
public:
    std::shared_ptr<engine::Material> find(const Key& key) const {
        for (const auto& [k, m] : m_entries)
            if (key.Equals(k, key)) return m;
        return nullptr;
    }
    void add(const Key& key, std::shared_ptr<engine::Material> m) { m_entries.emplace_back(key, std::move(m)); }
    bool holds(const engine::Material* m) const {
        for (const auto& e : m_entries)
            if (e.second.get() == m) return true;
        return false;
    }
    std::size_t size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

private:
    std::vector<std::pair<Key, std::shared_ptr<engine::Material>>> m_entries;
};

// The normal and grey shader names of a base name.
struct ShaderNameHolder {
    std::string Normal;
    std::string Grey;
};

// Shader names by base name and shaders by full name; a name not found is
// kept as missing and not searched for again.
class OutlineShaderCache {
public:
    std::shared_ptr<engine::Shader> get(const std::string& baseName, bool grey);
    int lookups() const { return m_lookups; }
    void clear() {
        m_names.clear();
        m_shaders.clear();
    }

private:
    std::map<std::string, ShaderNameHolder> m_names;
    std::map<std::string, std::shared_ptr<engine::Shader>> m_shaders;
    int m_lookups = 0;
};

} // namespace Client::Library
