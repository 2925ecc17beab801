/*
 * Gives Lua a read-only view of a draw record: getters for its counts, clipping, stencil state and
 * update counters, and lookups by index for materials and vertices, with no setter bound. Material
 * and vertex indices start at 0. GetMaterial gives null for an index outside the list, whereas
 * GetVertex throws.
 */
#include "engine/ui/mesh/CanvasDrawRecord.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUICanvasDrawRecord) {
    using engine::ui::CanvasDrawRecord;
    lua.bindClass<CanvasDrawRecord>("Engine.UI.CanvasDrawRecord")
        .property("vertexCount", &CanvasDrawRecord::vertexCount)
        .property("indexCount", [](const CanvasDrawRecord& r) { return static_cast<int>(r.indices().size()); })
        .property("channels", &CanvasDrawRecord::channels)
        .property("materialCount", &CanvasDrawRecord::materialCount)
        .method("GetMaterial", &CanvasDrawRecord::material)
        .property("texture", &CanvasDrawRecord::texture)
        .property("cull", &CanvasDrawRecord::cull)
        .property("hasRectClipping", &CanvasDrawRecord::hasRectClipping)
        .property("clipRect", &CanvasDrawRecord::clipRect)
        .property("clipSoftness", &CanvasDrawRecord::clipSoftness)
        .property("stencilDepth", &CanvasDrawRecord::stencilDepth)
        .property("maskShape", &CanvasDrawRecord::maskShape)
        .property("shapeVisible", &CanvasDrawRecord::shapeVisible)
        .method("GetVertex",
                [](const CanvasDrawRecord& r, int i) {
                    // Indexing the vector is unchecked, so the range is tested first; the vertex
                    // is then returned as a copy, detached from later mesh updates.
                    if (i < 0 || i >= r.vertexCount()) throw std::out_of_range("vertex " + std::to_string(i));
                    return r.vertices()[static_cast<std::size_t>(i)];
                })
        .property("meshUpdates", &CanvasDrawRecord::meshUpdates)
        .property("materialUpdates", &CanvasDrawRecord::materialUpdates);
}
} // namespace
