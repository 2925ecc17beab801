/*
 * Recolours a mesh in two passes: the first finds the vertical bounds, the second needs them to
 * place each vertex between the two colours. SetColor only stores colours and requests the rebuild
 * in which they show.
 */
#include "ui/effects/Gradient.h"

#include "engine/core/Serialized.h"

#include <algorithm>
#include <cmath>

namespace UI::Extension {

void Gradient::SetColor(const engine::Color& top, const engine::Color& bottom) {
    topColor = engine::toColor32(top);
    bottomColor = engine::toColor32(bottom);
    if (engine::ui::Graphic* g = graphic()) g->setVerticesDirty();
}

void Gradient::ModifyMesh(engine::ui::MeshBuilder& mesh) const {
    if (!isActive() || mesh.vertexCount() == 0) return;
    float minY = mesh.vertex(0).position.y, maxY = minY;
    for (const auto& v : mesh.vertices()) {
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    const float height = maxY - minY;
    auto mix = [](std::uint8_t b, std::uint8_t t, float k) {
        // The difference is taken as int, so it may be negative: b = 200, t = 100, k = 0.25 gives
        // 175.
        return static_cast<std::uint8_t>(std::lround(b + (t - b) * k));
    };
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        engine::ui::UiVertex v = mesh.vertex(i);
        // With bounds -10 to 30, a vertex at 0 gets k = 0.25.
        const float k = height > 0 ? (v.position.y - minY) / height : 1.0f;
        // The vertex's earlier colour is replaced, alpha included.
        v.color = {mix(bottomColor.r, topColor.r, k), mix(bottomColor.g, topColor.g, k),
                   mix(bottomColor.b, topColor.b, k), mix(bottomColor.a, topColor.a, k)};
        mesh.setVertex(i, v);
    }
}

} // namespace UI::Extension

VESK_SERIALIZED_COMPONENT(UI::Extension::Gradient, "UI.Extension.Gradient") {}
