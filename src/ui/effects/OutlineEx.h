#pragma once
// OutlineEx: a shader outline around a UI graphic (usually a text). At
// every mesh rebuild each triangle grows by OutlineWidth times the screen
// factor and its uvs are remapped for the outline shader (OutlineMesh.h);
// the shader gets "_OutlineColor" and "_OutlineWidth" from the material
// (OutlineMaterialEffect.h). The mesh step runs whether or not the effect
// is enabled.
//
// Created: the screen factor of the screen at that time, then the material
// selection; enabled: the material selection again. Every frame with
// EnableUpdate on: the colour goes to the effect's own material, and when
// the world position or scale of the object changed (exactly), the text of
// the object is switched off and on so it rebuilds.
#include "ui/effects/OutlineMaterialEffect.h"

#include "engine/ui/Text.h"

#include <glm/glm.hpp>

namespace Client::Library {

class OutlineEx : public OutlineMaterialEffect {
public:
    OutlineEx() = default;
    OutlineEx(const OutlineEx& other) : OutlineMaterialEffect(other) {}

    void awake() override;
    void onEnable() override;
    void update() override;
    void modifyMesh(engine::ui::MeshBuilder& mesh) override { ModifyMesh(mesh); }
    void ModifyMesh(engine::ui::MeshBuilder& mesh) { expandMesh(mesh); }

    // The collections all OutlineEx share (materials, shaders, the working list).
    static OutlineClassState& sharedState();

protected:
    OutlineClassState& classState() const override { return sharedState(); }

private:
    glm::vec3 lastScale{1.0f};
    glm::vec3 lastPos{1.0f};
    engine::Ref<engine::ui::Text> m_Text;
};

} // namespace Client::Library
