#pragma once
// Gradient3: the shader outline of OutlineEx (own collections, never
// sharing materials with OutlineEx) followed by a vertical three-colour
// gradient on every glyph quad of a text.
//
// The mesh step does nothing while the effect is inactive. Otherwise the
// triangles grow by the outline width, then every six stream vertices
// (one glyph: top-left, top-right, bottom-right, bottom-right, bottom-left,
// top-left, the text's corner order) become twelve vertices and four
// triangles: an upper band from the top corners (colorTop) to the centre
// row (colorCenter), a lower band from the centre row (colorCenterEx when
// Split is on, else colorCenter) to the bottom corners (colorBottom). The
// centre row lies at SplitValue of the quad's height above its bottom edge
// (not clamped); with MultiplyTextColor the colours are multiplied with the
// text's own (Multiply, bytes times bytes >> 8), the text colour of the
// centre row sampled with weight clamp(SplitValue, 0, 1) on the bottom
// vertex. A trailing group of fewer than six vertices is kept as it came.
//
// Created: the screen factor, the refresh counter at 0, the material
// selection. Every frame with EnableUpdate on: the colour to the effect's
// own material, and for the first ten such frames a refresh on every
// second one (the 2nd, 4th, ... 10th).
#include "ui/effects/OutlineMaterialEffect.h"

#include <vector>

namespace UI::Extension {

class Gradient3 : public Client::Library::OutlineMaterialEffect {
public:
    Gradient3() = default;
    Gradient3(const Gradient3& other);

    engine::Color colorTop{1.0f, 120 / 255.0f, 0.0f, 1.0f};
    engine::Color colorCenter{1.0f, 120 / 255.0f, 0.0f, 1.0f};
    engine::Color colorBottom{1.0f, 232 / 255.0f, 34 / 255.0f, 1.0f};
    bool MultiplyTextColor = false;
    bool Split = false;
    float SplitValue = 0.5f;
    engine::Color colorCenterEx{1.0f, 232 / 255.0f, 34 / 255.0f, 1.0f};

    static engine::Color32 Multiply(engine::Color32 a, engine::Color32 b);
    void Reactive() { UpdateMaterial(); }
    int refreshDelayCount() const { return m_refreshDelayCount; }

    void awake() override;
    void update() override;
    void modifyMesh(engine::ui::MeshBuilder& mesh) override { ModifyMesh(mesh); }
    void ModifyMesh(engine::ui::MeshBuilder& mesh);

    static Client::Library::OutlineClassState& sharedState();

protected:
    Client::Library::OutlineClassState& classState() const override { return sharedState(); }
    void Refresh() override;

private:
    // The gradient over the expanded triangle stream, grown in place to
    // twelve vertices per glyph, then handed to the mesh.
    void ModifyVertices(std::vector<engine::ui::UiVertex>& stream, engine::ui::MeshBuilder& mesh) const;
    // The colour of a corner whose text colour is own.
    engine::Color32 cornerColor(engine::Color32 own, engine::Color32 color) const;
    engine::ui::UiVertex calcCenterVertex(const engine::ui::UiVertex& top, const engine::ui::UiVertex& bottom,
                                          engine::Color32 centre) const;

    int m_refreshDelayCount = 0;
};

} // namespace UI::Extension
