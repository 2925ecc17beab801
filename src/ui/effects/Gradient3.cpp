#include "ui/effects/Gradient3.h"

#include "engine/core/Serialized.h"

#include <algorithm>
#include <array>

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
    // The outline step grows each glyph's triangles just before the
    // gradient reads them (ModifyVertices), one glyph at a time.
    auto& list = classState().ModifiedVertices;
    mesh.moveTriangleStreamOut(list);
    ModifyVertices(list, mesh);
}

Color32 Gradient3::cornerColor(Color32 own, Color32 color) const {
    return MultiplyTextColor ? Multiply(own, color) : color;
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

void Gradient3::ModifyVertices(std::vector<UiVertex>& stream, engine::ui::MeshBuilder& mesh) const {
    // The stream grows to twelve vertices per glyph and is rewritten from
    // its last glyph to its first: glyph q is grown by the outline in place
    // (triangles are grown one by one, so glyph by glyph is the same), then
    // reads stream[6q, 6q + 6) and writes stream[12q, 12q + 12), which for
    // q >= 1 lies past every glyph not yet read; the first glyph reads from
    // a copy. The added vertices are filled by copy (cheaper than default
    // construction) and all overwritten.
    const float width = OutlineWidth * param;
    const std::size_t quads = stream.size() / 6, rest = stream.size() % 6;
    // A trailing part that is not a whole glyph quad gets the outline only.
    Client::Library::ExpandOutlineTriangles(stream.data() + quads * 6, rest, width);
    if (quads == 0) {
        mesh.takeTriangleStream(stream);
        return;
    }
    const UiVertex fill = stream.front();
    stream.resize(quads * 12 + rest, fill);
    // The trailing part goes last.
    std::copy(stream.begin() + static_cast<std::ptrdiff_t>(quads * 6),
              stream.begin() + static_cast<std::ptrdiff_t>(quads * 6 + rest),
              stream.begin() + static_cast<std::ptrdiff_t>(quads * 12));
    const Color32 top = engine::toColor32(colorTop), centre = engine::toColor32(colorCenter);
    const Color32 bottom = engine::toColor32(colorBottom), centreEx = engine::toColor32(colorCenterEx);
    std::array<UiVertex, 5> first;
    for (std::size_t q = quads; q-- > 0;) {
        Client::Library::ExpandOutlineTriangles(&stream[q * 6], 6, width);
        const UiVertex* s = &stream[q * 6];
        if (q == 0) {
            std::copy(s, s + 5, first.begin());
            s = first.data();
        }
        UiVertex* d = &stream[q * 12];
        // Upper band: top-left, top-right, centre-right twice, centre-left, top-left.
        d[0] = s[0];
        d[0].color = cornerColor(s[0].color, top);
        d[1] = s[1];
        d[1].color = cornerColor(s[1].color, top);
        d[2] = calcCenterVertex(s[1], s[2], centre);
        d[3] = d[2];
        d[4] = calcCenterVertex(s[0], s[4], centre);
        d[5] = d[0];
        // Lower band: lower-left, lower-right (the centre row unless Split),
        // bottom-right twice, bottom-left, lower-left.
        d[6] = Split ? calcCenterVertex(s[0], s[4], centreEx) : d[4];
        d[7] = Split ? calcCenterVertex(s[1], s[2], centreEx) : d[2];
        d[8] = s[3];
        d[8].color = cornerColor(s[3].color, bottom);
        d[9] = d[8];
        d[10] = s[4];
        d[10].color = cornerColor(s[4].color, bottom);
        d[11] = d[6];
    }
    mesh.takeTriangleStream(stream);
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
