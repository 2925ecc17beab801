#pragma once
// RenderTextureOutline: the shader outline for graphics that show a render
// texture. Its triangles grow and its uvs are remapped as OutlineEx's
// (OutlineMesh.h), by OutlineWidth alone (no screen factor), with the one
// shader "RenderTexture/OutlineEx" (no grey variant) found each time a
// material is made, and no per-frame work.
//
// Init (when created, and on Reactive): with EnableUpdate on, a new
// material of its own (the one it replaces, if also its own, is released);
// else the material shared by every RenderTextureOutline with an equal key
// (colour, width within 0.001), made when absent. Then the material goes
// to the graphic, the canvas of the graphic is made to pass the channels
// the outline shader reads (tangent, uv1, uv2; other channels stay), and
// the vertices are marked dirty.
#include "ui/effects/OutlineMesh.h"

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/mesh/MeshBuilder.h"

#include <cstdint>
#include <memory>
#include <vector>

struct RenderTextureOutlineData {
    engine::Color OutlineColor;
    float OutlineWidth = 0;

    // Colours equal (Client::Library::OutlineColorsEqual), then widths within 0.001.
    bool Equals(const RenderTextureOutlineData& x, const RenderTextureOutlineData& y) const;
    // Equal keys always hash alike: colour and width are compared with
    // tolerances, so neither is hashed.
    std::int32_t GetHashCode(const RenderTextureOutlineData& obj) const;

private:
    static constexpr float MIN_DELTA = 0.001f;
};

class RenderTextureOutline : public engine::ui::MeshEffect {
public:
    RenderTextureOutline() = default;
    RenderTextureOutline(const RenderTextureOutline& other)
        : MeshEffect(other), OutlineColor(other.OutlineColor), OutlineWidth(other.OutlineWidth),
          EnableUpdate(other.EnableUpdate) {}

    engine::Color OutlineColor{1, 1, 1, 1};
    float OutlineWidth = 0.0f;
    bool EnableUpdate = false;

    void Reactive() { Init(); }
    const std::shared_ptr<engine::Material>& material() const { return _material; }

    void awake() override;
    void onDestroy() override;
    void modifyMesh(engine::ui::MeshBuilder& mesh) override { ModifyMesh(mesh); }
    void ModifyMesh(engine::ui::MeshBuilder& mesh);

    static Client::Library::OutlineMaterialCache<RenderTextureOutlineData>& cachedMaterials();

private:
    void Init();
    void _Refresh();
    void releaseOwn();

    std::shared_ptr<engine::Material> _material;
    bool m_ownMaterial = false;
};
