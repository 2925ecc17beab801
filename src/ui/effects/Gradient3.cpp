#include "ui/effects/Gradient3.h"

#include "engine/core/Serialized.h"

#include <algorithm>

namespace UI::Extension {

using engine::Color;
using engine::Color32;
using engine::ui::UiVertex;

Gradient3::Gradient3(const Gradient3& other)
    : OutlineMaterialEffect(other), colorTop(other.colorTop), colorCenter(other.colorCenter),
      colorBottom(other.colorBottom), MultiplyTextColor(other.MultiplyTextColor), Split(other.Split),
      SplitValue(other.SplitValue), colorCenterEx(other.colorCenterEx) {}

Client::Library::OutlineClassState& Gradient3::sharedState() {
    static auto* s = new Client::Library::OutlineClassState();
    return *s;
}

Color32 Gradient3::Multiply(Color32 a, Color32 b) {
    auto m = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x * y) >> 8); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

void Gradient3::awake() {
    MeshEffect::awake();
    takeScreenFactor();
    m_refreshDelayCount = 0;
    UpdateMaterial();
}

void Gradient3::Refresh() {
    engine::ui::Graphic* g = graphic();
    if (!g) return;
    g->setVerticesDirty();
    g->setMaterialDirty();
}

void Gradient3::update() {
    if (!EnableUpdate) return;
    engine::ui::Graphic* g = graphic();
    if (!g || !g->customMaterial()) return;
    pushColor();
    if (m_refreshDelayCount < 10) {
        if (m_refreshDelayCount % 2 == 1) Refresh();
        ++m_refreshDelayCount;
    }
}

void Gradient3::ModifyMesh(engine::ui::MeshBuilder& mesh) {
    if (!isActive()) return;
    expandMesh(mesh);
    ModifyVertices(mesh);
}

UiVertex Gradient3::multiplyColor(UiVertex vertex, const Color& color) const {
    vertex.color = MultiplyTextColor ? Multiply(vertex.color, engine::toColor32(color)) : engine::toColor32(color);
    return vertex;
}

UiVertex Gradient3::calcCenterVertex(const UiVertex& top, const UiVertex& bottom, const Color& centre) const {
    UiVertex v = UiVertex::zero();
    const float s = SplitValue;
    v.position = top.position * s + bottom.position * (1 - s);
    v.normal = top.normal * s + bottom.normal * (1 - s);
    v.tangent = top.tangent * s + bottom.tangent * (1 - s);
    v.uv0 = top.uv0 * s + bottom.uv0 * (1 - s);
    v.uv1 = top.uv1 * s + bottom.uv1 * (1 - s);
    v.uv2 = top.uv2 * s + bottom.uv2 * (1 - s);
    if (MultiplyTextColor) {
        const float t = std::clamp(SplitValue, 0.0f, 1.0f);
        const Color a = engine::toColor(top.color), b = engine::toColor(bottom.color);
        const Color l{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
        v.color = Multiply(engine::toColor32(l), engine::toColor32(centre));
    } else {
        v.color = engine::toColor32(centre);
    }
    return v;
}

void Gradient3::ModifyVertices(engine::ui::MeshBuilder& mesh) const {
    std::vector<UiVertex> list;
    list.reserve(static_cast<std::size_t>(mesh.vertexCount()));
    mesh.getTriangleStream(list);
    mesh.clear();
    std::vector<UiVertex> out;
    out.reserve(list.size() * 2);
    std::size_t i = 0;
    for (; i + 6 <= list.size(); i += 6) {
        const UiVertex* s = &list[i];
        const UiVertex topLeft = multiplyColor(s[0], colorTop), topRight = multiplyColor(s[1], colorTop);
        const UiVertex bottomLeft = multiplyColor(s[4], colorBottom), bottomRight = multiplyColor(s[3], colorBottom);
        const UiVertex centreLeft = calcCenterVertex(s[0], s[4], colorCenter);
        const UiVertex centreRight = calcCenterVertex(s[1], s[2], colorCenter);
        const UiVertex lowerLeft = Split ? calcCenterVertex(s[0], s[4], colorCenterEx) : centreLeft;
        const UiVertex lowerRight = Split ? calcCenterVertex(s[1], s[2], colorCenterEx) : centreRight;
        for (const UiVertex& v : {topLeft, topRight, centreRight, centreRight, centreLeft, topLeft, lowerLeft, lowerRight,
                                  bottomRight, bottomRight, bottomLeft, lowerLeft})
            out.push_back(v);
    }
    // A trailing part that is not a whole glyph quad stays as it came.
    out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(i), list.end());
    mesh.addTriangleStream(out);
}

} // namespace UI::Extension

VESK_SERIALIZED_COMPONENT(UI::Extension::Gradient3, "UI.Extension.Gradient3") {
    using UI::Extension::Gradient3;
    fields.add("colorTop", &Gradient3::colorTop)
        .add("colorCenter", &Gradient3::colorCenter)
        .add("colorBottom", &Gradient3::colorBottom)
        .add("MultiplyTextColor", &Gradient3::MultiplyTextColor)
        .add("Split", &Gradient3::Split)
        .add("SplitValue", &Gradient3::SplitValue)
        .add("colorCenterEx", &Gradient3::colorCenterEx)
        .add("OutlineColor", &Gradient3::OutlineColor)
        .add("OutlineWidth", &Gradient3::OutlineWidth)
        .add("EnableUpdate", &Gradient3::EnableUpdate)
        .add("m_shaderName", &Gradient3::m_shaderName);
}
