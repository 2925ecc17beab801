#pragma once
// MeshEffect: base of the components that reshape the mesh of the graphic
// on their scene object (outlines, gradients, shadows). It keeps that
// graphic, and enabling or disabling the effect marks the graphic's
// vertices dirty, so the next canvas update rebuilds the mesh with or
// without it. The graphic calls modifyMesh on every rebuild whether the
// effect is enabled or not; an effect that should do nothing while
// disabled tests isActive() itself.
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/mesh/MeshModifier.h"

namespace engine::ui {

class MeshEffect : public UIBehaviour, public MeshModifier {
public:
    MeshEffect() = default;
    MeshEffect(const MeshEffect& other) : UIBehaviour(other), MeshModifier(other) {}

    // The graphic of the same scene object (looked up once, again after it is gone); null when none.
    Graphic* graphic() const;

    void onEnable() override;
    void onDisable() override;

private:
    mutable Ref<Graphic> m_graphic;
};

} // namespace engine::ui
