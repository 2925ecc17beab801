/*
 * Stores the mesh, materials, texture and clip rectangle for one graphic and counts the changes.
 * The mesh is copied in, so the builder can be reused afterwards. Mesh calls move one counter,
 * material and texture calls share the other, and clipping calls move neither.
 */
#include "engine/ui/mesh/CanvasDrawRecord.h"

#include <stdexcept>
#include <string>

namespace engine::ui {

void CanvasDrawRecord::setMesh(const MeshBuilder& mesh, int channels) {
    m_vertices = mesh.vertices();
    m_indices = mesh.indices();
    m_channels = channels;
    // The per-vertex loop is needed only when some optional channel is missing. With TexCoord1 and
    // Normal passed, uv2, uv3 and tangent are zeroed.
    if ((channels & (VertexChannel::TexCoord1 | VertexChannel::TexCoord2 | VertexChannel::TexCoord3 |
                     VertexChannel::Normal | VertexChannel::Tangent)) !=
        (VertexChannel::TexCoord1 | VertexChannel::TexCoord2 | VertexChannel::TexCoord3 | VertexChannel::Normal |
         VertexChannel::Tangent)) {
        for (auto& v : m_vertices) {
            if (!(channels & VertexChannel::TexCoord1)) v.uv1 = glm::vec4(0.0f);
            if (!(channels & VertexChannel::TexCoord2)) v.uv2 = glm::vec4(0.0f);
            if (!(channels & VertexChannel::TexCoord3)) v.uv3 = glm::vec4(0.0f);
            if (!(channels & VertexChannel::Normal)) v.normal = glm::vec3(0.0f);
            if (!(channels & VertexChannel::Tangent)) v.tangent = glm::vec4(0.0f);
        }
    }
    ++m_meshUpdates;
}

void CanvasDrawRecord::clearMesh() {
    m_vertices.clear();
    m_indices.clear();
    ++m_meshUpdates;
}

void CanvasDrawRecord::setMaterialCount(int count) {
    m_materials.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
    ++m_materialUpdates;
}

void CanvasDrawRecord::setMaterial(std::shared_ptr<Material> material, int index) {
    // Checked before any change, so a throw leaves the slots and the counter alone. Index 3 on an
    // empty list grows it to four slots, with 0 to 2 empty.
    if (index < 0) throw std::out_of_range("material slot " + std::to_string(index));
    if (static_cast<std::size_t>(index) >= m_materials.size()) m_materials.resize(static_cast<std::size_t>(index) + 1);
    m_materials[static_cast<std::size_t>(index)] = std::move(material);
    ++m_materialUpdates;
}

std::shared_ptr<Material> CanvasDrawRecord::material(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_materials.size()) return nullptr;
    const auto& m = m_materials[static_cast<std::size_t>(index)];
    // A destroyed material stays in its slot but reads as null.
    return m && !m->isDestroyed() ? m : nullptr;
}

void CanvasDrawRecord::setTexture(std::shared_ptr<Texture> texture) {
    m_texture = std::move(texture);
    ++m_materialUpdates;
}

void CanvasDrawRecord::enableRectClipping(const Rect& rect) {
    m_clipping = true;
    m_clipRect = rect;
}

// The rectangle is kept, so clipRect() goes on returning the last one; hasRectClipping() tells
// whether it applies.
void CanvasDrawRecord::disableRectClipping() { m_clipping = false; }

} // namespace engine::ui
