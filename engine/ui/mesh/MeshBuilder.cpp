/*
 * Keeps one vertex list and one index list in step, converting between indexed triangles and the
 * plain three-per-triangle stream. Calls that append indexed data shift the incoming indices by
 * the vertex count found on entry, so earlier triangles keep their meaning. Arguments are checked
 * before either list changes, so a rejected call leaves the mesh as it was.
 */
#include "engine/ui/mesh/MeshBuilder.h"

#include <stdexcept>
#include <string>

namespace engine::ui {

void MeshBuilder::clear() {
    m_vertices.clear();
    m_indices.clear();
}

const UiVertex& MeshBuilder::vertex(int i) const {
    if (i < 0 || i >= vertexCount())
        throw std::out_of_range("vertex " + std::to_string(i) + " of a mesh of " + std::to_string(vertexCount()));
    return m_vertices[static_cast<std::size_t>(i)];
}

void MeshBuilder::setVertex(int i, const UiVertex& v) {
    // Called only for its range check; the returned reference is dropped.
    vertex(i);
    m_vertices[static_cast<std::size_t>(i)] = v;
}

void MeshBuilder::addTriangle(int a, int b, int c) {
    const int n = vertexCount();
    for (int i : {a, b, c})
        if (i < 0 || i >= n)
            throw std::out_of_range("triangle index " + std::to_string(i) + " of a mesh of " + std::to_string(n));
    m_indices.push_back(a);
    m_indices.push_back(b);
    m_indices.push_back(c);
}

void MeshBuilder::addQuad(const std::array<UiVertex, 4>& q) {
    const int start = vertexCount();
    for (const auto& v : q) m_vertices.push_back(v);
    // Added to a mesh of 4 vertices, the quad gets the indices 4, 5, 6, 6, 7, 4.
    m_indices.insert(m_indices.end(), {start, start + 1, start + 2, start + 2, start + 3, start});
}

void MeshBuilder::addStream(const std::vector<UiVertex>& vertices, const std::vector<int>& indices) {
    if (indices.size() % 3 != 0)
        throw std::invalid_argument(std::to_string(indices.size()) + " indices are not whole triangles");
    const int start = vertexCount();
    const int n = static_cast<int>(vertices.size());
    for (int i : indices)
        if (i < 0 || i >= n)
            throw std::out_of_range("stream index " + std::to_string(i) + " of " + std::to_string(n) + " vertices");
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    for (int i : indices) m_indices.push_back(start + i);
}

void MeshBuilder::addTriangleStream(const std::vector<UiVertex>& stream) {
    if (stream.size() % 3 != 0)
        throw std::invalid_argument("a triangle stream of " + std::to_string(stream.size()) + " vertices");
    int next = vertexCount();
    m_vertices.insert(m_vertices.end(), stream.begin(), stream.end());
    m_indices.reserve(m_indices.size() + stream.size());
    for (std::size_t i = 0; i < stream.size(); ++i) m_indices.push_back(next++);
}

void MeshBuilder::takeTriangleStream(std::vector<UiVertex>& stream) {
    if (stream.size() % 3 != 0)
        throw std::invalid_argument("a triangle stream of " + std::to_string(stream.size()) + " vertices");
    // The swap comes first because the index list is then sized from the new vertices; the loop
    // overwrites the old indices.
    m_vertices.swap(stream);
    m_indices.resize(m_vertices.size());
    for (std::size_t i = 0; i < m_indices.size(); ++i) m_indices[i] = static_cast<int>(i);
}

void MeshBuilder::getTriangleStream(std::vector<UiVertex>& out) const {
    out.clear();
    out.reserve(m_indices.size());
    for (int i : m_indices) out.push_back(m_vertices[static_cast<std::size_t>(i)]);
}

// An empty mesh counts as a stream. A lone quad fails on the first test, with 6 indices for 4
// vertices.
bool MeshBuilder::isTriangleStream() const {
    if (m_indices.size() != m_vertices.size()) return false;
    for (std::size_t i = 0; i < m_indices.size(); ++i)
        if (m_indices[i] != static_cast<int>(i)) return false;
    return true;
}

void MeshBuilder::moveTriangleStreamOut(std::vector<UiVertex>& out) {
    if (isTriangleStream()) {
        out.swap(m_vertices);
    } else {
        getTriangleStream(out);
    }
    // Needed on both paths: after the swap m_vertices holds out's former contents, and after the
    // copy it still holds the old mesh.
    clear();
}

} // namespace engine::ui
