#pragma once
// Gradient: a two-colour vertical gradient over a graphic's mesh. At every
// mesh rebuild while active, each vertex takes the colour between
// bottomColor (at the lowest vertex) and topColor (at the highest),
// interpolated on its height over the mesh's bounds, byte channels rounded
// to nearest; a mesh with no height takes topColor throughout.
#include "engine/render/Color.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/mesh/MeshBuilder.h"

namespace UI::Extension {

class Gradient : public engine::ui::MeshEffect {
public:
    Gradient() = default;
    Gradient(const Gradient& other) : MeshEffect(other), topColor(other.topColor), bottomColor(other.bottomColor) {}

    engine::Color32 topColor{255, 255, 255, 255};
    engine::Color32 bottomColor{255, 255, 255, 255};

    // Stores both as 8-bit colours and marks the graphic's mesh dirty.
    void SetColor(const engine::Color& top, const engine::Color& bottom);

    void modifyMesh(engine::ui::MeshBuilder& mesh) override { ModifyMesh(mesh); }
    void ModifyMesh(engine::ui::MeshBuilder& mesh) const;
};

} // namespace UI::Extension
