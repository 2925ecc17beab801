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
    // The expanded stream is the mesh's triangle stream after the outline
    // step: the gradient reads it where it lies.
    auto& list = classState().ModifiedVertices;
    mesh.getTriangleStream(list);
    Client::Library::ExpandOutlineTriangles(list, OutlineWidth * param);
    ModifyVertices(list, mesh);
}

UiVertex Gradient3::multiplyColor(UiVertex vertex, Color32 color) const {
    vertex.color = MultiplyTextColor ? Multiply(vertex.color, color) : color;
    return vertex;
}

UiVertex Gradient3::calcCenterVertex(const UiVertex& top, const UiVertex& bottom, Color32 centre) const {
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
        v.color = Multiply(engine::toColor32(l), centre);
    } else {
        v.color = centre;
    }
    return v;
}

void Gradient3::ModifyVertices(const std::vector<UiVertex>& list, engine::ui::MeshBuilder& mesh) const {
    // One working list for every rebuild (main thread only).
    static auto* scratch = new std::vector<UiVertex>();
    std::vector<UiVertex>& out = *scratch;
    const std::size_t quads = list.size() / 6, rest = list.size() % 6;
    out.clear();
    out.reserve(quads * 12 + rest);
    const Color32 top = engine::toColor32(colorTop), centre = engine::toColor32(colorCenter);
    const Color32 bottom = engine::toColor32(colorBottom), centreEx = engine::toColor32(colorCenterEx);
    for (std::size_t q = 0; q < quads; ++q) {
        const UiVertex* s = &list[q * 6];
        const UiVertex topLeft = multiplyColor(s[0], top), topRight = multiplyColor(s[1], top);
        const UiVertex centreRight = calcCenterVertex(s[1], s[2], centre);
        const UiVertex centreLeft = calcCenterVertex(s[0], s[4], centre);
        const UiVertex lowerLeft = Split ? calcCenterVertex(s[0], s[4], centreEx) : centreLeft;
        const UiVertex lowerRight = Split ? calcCenterVertex(s[1], s[2], centreEx) : centreRight;
        const UiVertex bottomRight = multiplyColor(s[3], bottom), bottomLeft = multiplyColor(s[4], bottom);
        out.push_back(topLeft);
        out.push_back(topRight);
        out.push_back(centreRight);
        out.push_back(centreRight);
        out.push_back(centreLeft);
        out.push_back(topLeft);
        out.push_back(lowerLeft);
        out.push_back(lowerRight);
        out.push_back(bottomRight);
        out.push_back(bottomRight);
        out.push_back(bottomLeft);
        out.push_back(lowerLeft);
    }
    // A trailing part that is not a whole glyph quad stays as it came.
    out.insert(out.end(), list.end() - static_cast<std::ptrdiff_t>(rest), list.end());
    mesh.takeTriangleStream(out);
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
