#pragma once
// Graphic: the base of everything a canvas draws (images, raw images,
// texts). Holds the colour and material, takes part in pointer raycasts
// when raycastTarget is set, and gets its draw depth from its canvas.
// Enabled graphics register with the nearest enabled canvas above them;
// the canvas update re-homes graphics whose canvas changed.
//
// Meshes: marking the vertices, the material or the layout dirty queues
// the graphic with the canvas update registry (engine/ui/mesh). At the
// canvas update a graphic on a canvas, not culled, rebuilds what is dirty:
// its geometry (populate step, then every mesh modifier on its object in
// component order, enabled or not: each decides for itself) into its mesh
// and its draw record, and its material and texture into the record. The
// headless renderer draws no pixels: the record is what a draw would read.
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/mesh/CanvasDrawRecord.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"
#include "engine/ui/mesh/MeshBuilder.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace engine::ui {

class Canvas;

// A component that can refuse raycasts at a screen point (canvas groups,
// alpha-tested images).
class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    virtual bool isRaycastLocationValid(const glm::vec2& screenPoint, const Camera* eventCamera) const = 0;
};

class Graphic : public UIBehaviour, public CanvasElement {
public:
    Graphic() = default;
    Graphic(const Graphic& other);

    Color color() const { return m_color; }
    void setColor(const Color& c);
    // The material drawn with: the one set, else the default UI material.
    std::shared_ptr<Material> material() const;
    // The material set on this graphic; null means the default.
    const std::shared_ptr<Material>& customMaterial() const { return m_material; }
    void setMaterial(std::shared_ptr<Material> m);
    static const std::shared_ptr<Material>& defaultGraphicMaterial();
    virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }

    // Whether masks (rect clips, stencil masks) above act on this graphic.
    bool maskable() const { return m_maskable; }
    void setMaskable(bool v) { m_maskable = v; }

    bool raycastTarget() const { return m_raycastTarget; }
    void setRaycastTarget(bool v);
    // Draw order within the canvas, from the last canvas update; -1 when not drawn.
    int depth() const { return m_depth; }
    bool culled() const { return m_record.cull(); }
    void setCulled(bool v);

    // Tint and alpha a transition or fade last set (state only: applied at once).
    Color crossFadeColor() const { return m_crossFadeColor; }
    void crossFadeColor(const Color& target) { m_crossFadeColor = target; }
    float crossFadeAlpha() const { return m_crossFadeAlpha; }
    void crossFadeAlpha(float alpha) { m_crossFadeAlpha = alpha; }

    // The canvas this graphic belongs to (null when none).
    Canvas* canvas() const { return m_canvas; }
    RectTransform* rectTransform() const {
        if (!m_rect) m_rect = asRect(transform());
        return m_rect;
    }

    void setAllDirty();
    void setVerticesDirty();
    void setMaterialDirty();
    void setLayoutDirty();
    bool isVerticesDirty() const { return m_verticesDirty; }
    bool isMaterialDirty() const { return m_materialDirty; }
    bool isLayoutDirty() const { return m_layoutDirty; }

    // The mesh of the last geometry rebuild, every channel kept.
    const MeshBuilder& mesh() const { return m_mesh; }
    // What the canvas draws for this graphic.
    const CanvasDrawRecord& drawRecord() const { return m_record; }
    CanvasDrawRecord& drawRecord() { return m_record; }
    // The material handed to the draw record (the material, by default).
    virtual std::shared_ptr<Material> materialForRendering() const { return material(); }
    // Geometry and material rebuilds so far.
    int geometryRebuilds() const { return m_geometryRebuilds; }
    int materialRebuilds() const { return m_materialRebuilds; }
    // Rebuilds the dirty parts now (what the canvas update does).
    void rebuildNow();

    // Fills the mesh of this graphic before the mesh modifiers run. The
    // default is one quad over the rectangle in the graphic's colour, uv 0..1.
    virtual void onPopulateMesh(MeshBuilder& mesh);

    // Canvas update registry.
    void rebuild(CanvasUpdateStage stage) override;
    void layoutComplete() override;
    void graphicUpdateComplete() override {}
    bool isDestroyedElement() const override;
    Transform* elementTransform() const override { return transform(); }

    // Whether a raycast at the screen point counts: every raycast filter on
    // this object and above must accept it (a canvas group that ignores its
    // parents hides the groups above it; a canvas that overrides sorting
    // ends the walk).
    virtual bool raycast(const glm::vec2& screenPoint, const Camera* eventCamera) const;
    // Sizes the rectangle to the picture's own size (images, raw images).
    virtual void setNativeSize() {}

    // Called when the nearest canvas above changed: moves the registration.
    virtual void onCanvasHierarchyChanged();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onRectTransformDimensionsChange() override;

    // Canvas bookkeeping.
    void setDepth(int d);
    // Depth given by canvas update number `pass` (see Canvas::forceUpdateCanvases).
    void setDrawDepth(int d, std::uint64_t pass) {
        m_drawPass = pass;
        setDepth(d);
    }
    std::uint64_t drawPass() const { return m_drawPass; }
    // The nearest enabled canvas above (self included).
    Canvas* findCanvas() const;
    Canvas* homeCanvas() const { return m_home; }
    void setHomeCanvas(Canvas* c) { m_home = c; }
    void setCanvas(Canvas* c) { m_canvas = c; }

protected:
    void updateGeometry();
    void updateMaterial();
    // Whether the canvas update rebuilds this graphic now: on a canvas, not culled.
    bool canRebuild() const;

    Color m_color = Color::white();
    std::shared_ptr<Material> m_material;
    bool m_raycastTarget = true;
    bool m_maskable = true;

private:
    Color m_crossFadeColor = Color::white();
    float m_crossFadeAlpha = 1.0f;
    CanvasDrawRecord m_record;
    MeshBuilder m_mesh;
    int m_geometryRebuilds = 0;
    int m_materialRebuilds = 0;
    int m_depth = -1;
    std::uint64_t m_drawPass = 0;
    bool m_verticesDirty = true, m_materialDirty = true, m_layoutDirty = true;
    Canvas* m_canvas = nullptr;              // registered with
    Canvas* m_home = nullptr;                // nearest canvas when last looked up
    mutable RectTransform* m_rect = nullptr; // a component keeps its transform for life
};

} // namespace engine::ui
