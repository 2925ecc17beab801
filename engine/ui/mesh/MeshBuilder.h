#pragma once
// MeshBuilder: the vertices and triangles of one UI mesh while a graphic
// builds it. A graphic fills it (its populate step), every mesh modifier on
// the graphic's object then reshapes it, and the result goes to the
// graphic's draw record.
//
// Two views of the same mesh: indexed (vertices plus triangles of three
// indices) and the triangle stream (three vertices per triangle, in
// triangle order, vertices repeated where triangles share them). Effects
// that work per triangle read the stream, clear the builder and add a
// stream back.
#include "engine/ui/mesh/UiVertex.h"

#include <array>
#include <vector>

namespace engine::ui {

class MeshBuilder {
public:
    void clear();
    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    int indexCount() const { return static_cast<int>(m_indices.size()); }
    int triangleCount() const { return indexCount() / 3; }
    const std::vector<UiVertex>& vertices() const { return m_vertices; }
    const std::vector<int>& indices() const { return m_indices; }

    // Vertex i; throws std::out_of_range when there is none.
    const UiVertex& vertex(int i) const;
    void setVertex(int i, const UiVertex& v);

    void addVertex(const UiVertex& v) { m_vertices.push_back(v); }
    void addVertex(const glm::vec3& position, Color32 color, const glm::vec2& uv0) {
        m_vertices.push_back(UiVertex::at(position, color, uv0));
    }
    // Indices into the vertices already added; throws std::out_of_range otherwise.
    void addTriangle(int a, int b, int c);
    // Four corners in drawing order and the triangles (0, 1, 2) and (2, 3, 0).
    void addQuad(const std::array<UiVertex, 4>& corners);
    // Vertices with triangles indexing into them (0 is the first of these
    // vertices); throws std::invalid_argument when the indices are not whole
    // triangles, std::out_of_range when one points past the vertices.
    void addStream(const std::vector<UiVertex>& vertices, const std::vector<int>& indices);
    // Every three vertices one triangle; throws std::invalid_argument when
    // the count is not a multiple of three.
    void addTriangleStream(const std::vector<UiVertex>& stream);
    // The mesh becomes the triangle stream (as clear, then addTriangleStream)
    // without copying it: stream's vertices move in, and stream is left
    // holding a buffer of the old vertices for reuse (its contents unspecified).
    void takeTriangleStream(std::vector<UiVertex>& stream);
    // Replaces out with the triangle stream of the mesh.
    void getTriangleStream(std::vector<UiVertex>& out) const;
    // Replaces out with the triangle stream and leaves the mesh empty, for an
    // effect that rebuilds the whole mesh from the stream. A mesh that is a
    // triangle stream already (as many indices as vertices, index i at i,
    // as after takeTriangleStream) hands its vertices over without copying
    // and takes out's buffer for reuse.
    void moveTriangleStreamOut(std::vector<UiVertex>& out);
    // Whether each index is its own position and every vertex is used once.
    bool isTriangleStream() const;

private:
    std::vector<UiVertex> m_vertices;
    std::vector<int> m_indices;
};

} // namespace engine::ui
