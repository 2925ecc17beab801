#pragma once
// A component that reshapes the mesh of the graphic on its scene object.
// When the graphic rebuilds its mesh it hands the builder to every mesh
// modifier on its object, in component order, after its own populate step.
// Each modifier decides for itself whether it acts while disabled (the
// engine's mesh-effect base, engine/ui/MeshEffect.h, offers the checks).
namespace engine::ui {

class MeshBuilder;

class MeshModifier {
public:
    virtual ~MeshModifier() = default;
    virtual void modifyMesh(MeshBuilder& mesh) = 0;
};

} // namespace engine::ui
