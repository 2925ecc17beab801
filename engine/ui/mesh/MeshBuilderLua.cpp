/*
 * Registers the UI vertex and the mesh builder with Lua, so scripts can read, edit and rebuild a
 * mesh. Vertex and index positions count from 0, as in C++. GetVertex returns a copy, so an edited
 * vertex has to go back through SetVertex.
 */
#include "engine/ui/mesh/MeshBuilder.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIMeshBuilder) {
    using engine::ui::MeshBuilder;
    using engine::ui::UiVertex;
    lua.bindClass<UiVertex>("Engine.UI.UiVertex")
        .constructor<>()
        .staticFunction("Zero", [] { return UiVertex::zero(); })
        .field("position", &UiVertex::position)
        .field("normal", &UiVertex::normal)
        .field("tangent", &UiVertex::tangent)
        .field("color", &UiVertex::color)
        .field("uv0", &UiVertex::uv0)
        .field("uv1", &UiVertex::uv1)
        .field("uv2", &UiVertex::uv2)
        .field("uv3", &UiVertex::uv3);
    lua.bindClass<MeshBuilder>("Engine.UI.MeshBuilder")
        .constructor<>()
        .property("vertexCount", &MeshBuilder::vertexCount)
        .property("indexCount", &MeshBuilder::indexCount)
        .property("triangleCount", &MeshBuilder::triangleCount)
        .method("Clear", &MeshBuilder::clear)
        .method("GetVertex", [](const MeshBuilder& m, int i) { return m.vertex(i); })
        .method("SetVertex", &MeshBuilder::setVertex)
        .method("AddVertex", [](MeshBuilder& m, const UiVertex& v) { m.addVertex(v); })
        .method("AddTriangle", &MeshBuilder::addTriangle)
        .method("GetIndex",
                [](const MeshBuilder& m, int i) {
                    // The vector's operator[] does no range check, so the binding makes its own
                    // before reading.
                    if (i < 0 || i >= m.indexCount()) throw std::out_of_range("index " + std::to_string(i));
                    return m.indices()[static_cast<std::size_t>(i)];
                })
        .method("GetTriangleStream",
                [](const MeshBuilder& m) {
                    // Each call fills a new vector, so changing the result leaves the mesh alone.
                    // AddTriangleStream appends, so replacing the mesh takes a Clear first.
                    std::vector<UiVertex> out;
                    m.getTriangleStream(out);
                    return out;
                })
        .method("AddTriangleStream", &MeshBuilder::addTriangleStream);
}
} // namespace
