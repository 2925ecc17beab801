#pragma once
// CanvasDrawRecord: what a canvas draws for one graphic. The graphic's mesh
// as the canvas hands it to the shader (only the vertex channels the canvas
// passes; the others read as zero), the materials and the main texture, a
// cull flag (a culled record is not drawn) and an optional clip rectangle
// in the canvas's space. The headless renderer draws nothing; the record is
// the state a draw would read, and counts its updates so that tests and
// benchmarks can tell what was rebuilt.
#include "engine/render/Material.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"
#include "engine/ui/mesh/MeshBuilder.h"

#include <memory>
#include <vector>

namespace engine::ui {

class CanvasDrawRecord {
public:
    // Takes the mesh, keeping the channels given (VertexChannel bits) and
    // zeroing the others; position, colour and uv0 are always kept.
    void setMesh(const MeshBuilder& mesh, int channels);
    void clearMesh();
    const std::vector<UiVertex>& vertices() const { return m_vertices; }
    const std::vector<int>& indices() const { return m_indices; }
    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    int channels() const { return m_channels; }

    int materialCount() const { return static_cast<int>(m_materials.size()); }
    // Grows or shrinks the list; new slots hold no material.
    void setMaterialCount(int count);
    // Sets slot index, growing the list to it; a negative index throws std::out_of_range.
    void setMaterial(std::shared_ptr<Material> material, int index);
    // Null for an empty or missing slot.
    std::shared_ptr<Material> material(int index) const;
    std::shared_ptr<Texture> texture() const { return m_texture; }
    void setTexture(std::shared_ptr<Texture> texture);

    bool cull() const { return m_cull; }
    void setCull(bool cull) { m_cull = cull; }
    bool hasRectClipping() const { return m_clipping; }
    Rect clipRect() const { return m_clipRect; }
    void enableRectClipping(const Rect& rect);
    void disableRectClipping();
    // Width of the fade at the clip rectangle's edges, in canvas units (x, y).
    glm::vec2 clipSoftness() const { return m_clipSoftness; }
    void setClipSoftness(const glm::vec2& s) { m_clipSoftness = s; }
    // Stencil masking: the number of stencil masks the graphic lies in (0:
    // none); a mask's own shape writes that level (maskShape) and shows its
    // colour only when shapeVisible.
    int stencilDepth() const { return m_stencilDepth; }
    bool maskShape() const { return m_maskShape; }
    bool shapeVisible() const { return m_shapeVisible; }
    void setStencil(int depth, bool maskShape, bool shapeVisible) {
        m_stencilDepth = depth;
        m_maskShape = maskShape;
        m_shapeVisible = shapeVisible;
    }

    // Times setMesh or clearMesh and a material or texture change ran.
    int meshUpdates() const { return m_meshUpdates; }
    int materialUpdates() const { return m_materialUpdates; }

private:
    std::vector<UiVertex> m_vertices;
    std::vector<int> m_indices;
    int m_channels = 0;
    std::vector<std::shared_ptr<Material>> m_materials;
    std::shared_ptr<Texture> m_texture;
    bool m_cull = false;
    bool m_clipping = false;
    Rect m_clipRect;
    glm::vec2 m_clipSoftness{0.0f};
    int m_stencilDepth = 0;
    bool m_maskShape = false;
    bool m_shapeVisible = true;
    int m_meshUpdates = 0;
    int m_materialUpdates = 0;
};

} // namespace engine::ui
