#pragma once
// Base of the mesh effects that draw a shader outline (OutlineEx,
// Gradient3): the outline settings, the screen factor, and the material
// selection.
//
// Material selection (UpdateMaterial): with EnableUpdate off, the graphic
// gets the material shared by every effect of the same class with equal
// colour, width (within 0.001) and grey flag, made with this effect's
// width times its screen factor when first needed and never written again;
// with it on, the effect's own material for the shader in use (one per
// shader name), on which colour and width are written every time. The
// shader is the base name (m_shaderName) or the base name + "_Grey",
// looked up once per name.
//
// Every frame with EnableUpdate on, the outline colour goes to the
// graphic's material when that material is one of this effect's own; a
// shared material (one taken while EnableUpdate was off) is never written,
// as that would recolour every graphic sharing it. The effect's own
// materials are released when it is destroyed.
#include "ui/effects/OutlineMesh.h"

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/mesh/MeshBuilder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {

// The collections one effect class keeps for all its instances.
struct OutlineClassState {
    std::vector<engine::ui::UiVertex> ModifiedVertices;
    OutlineMaterialCache<OutlineExData> CachedMaterials;
    OutlineShaderCache Shaders;
    int PropertyColor = engine::Shader::propertyToID("_OutlineColor");
    int PropertyWidth = engine::Shader::propertyToID("_OutlineWidth");
};

class OutlineMaterialEffect : public engine::ui::MeshEffect {
public:
    OutlineMaterialEffect() = default;
    OutlineMaterialEffect(const OutlineMaterialEffect& other);

    engine::Color OutlineColor{0, 0, 0, 1};
    float OutlineWidth = 2.0f;
    bool EnableUpdate = false;
    std::string m_shaderName = "UI/OutlineEx";

    void SetOutline(const std::string& hexColor, float width);
    void SetGrey(bool isGrey);
    bool isGrey() const { return m_isGrey; }
    float screenFactor() const { return param; }
    // This effect's own materials, by shader name, in the order made.
    const std::vector<std::pair<std::string, std::shared_ptr<engine::Material>>>& ownMaterials() const {
        return m_materials;
    }

    void onDestroy() override;

protected:
    virtual OutlineClassState& classState() const = 0;
    // Marks the graphic's material and vertices changed.
    virtual void Refresh();

    void UpdateMaterial();
    std::shared_ptr<engine::Shader> GetShader();
    void CacheComponents();
    // Takes the screen factor from the screen's current size.
    void takeScreenFactor();
    // Puts the outline colour on the graphic's material when it is an own
    // material; false when nothing was written.
    bool pushColor();
    // The mesh's triangle stream grown by the outline width (times the screen factor).
    void expandMesh(engine::ui::MeshBuilder& mesh);

    float param = 1.0f;
    bool m_isGrey = false;

private:
    std::vector<std::pair<std::string, std::shared_ptr<engine::Material>>> m_materials;
    engine::ui::Graphic* m_cachedGraphic = nullptr;
    bool m_cached = false;
};

} // namespace Client::Library
