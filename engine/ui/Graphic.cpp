#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/mesh/MeshModifier.h"

namespace engine::ui {

Graphic::Graphic(const Graphic& o)
    : UIBehaviour(o), CanvasElement(o), m_color(o.m_color), m_material(o.m_material),
      m_raycastTarget(o.m_raycastTarget), m_maskable(o.m_maskable) {
    m_record.setCull(o.m_record.cull());
}

void Graphic::setColor(const Color& c) {
    if (c == m_color) return;
    m_color = c;
    setVerticesDirty();
}

const std::shared_ptr<Material>& Graphic::defaultGraphicMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>("UI/Default");
        mat->setName("Default UI Material");
        return mat;
    }();
    return m;
}

std::shared_ptr<Material> Graphic::material() const {
    if (m_material && !m_material->isDestroyed()) return m_material;
    return defaultGraphicMaterial();
}

void Graphic::setMaterial(std::shared_ptr<Material> m) {
    if (m == m_material) return;
    m_material = std::move(m);
    setMaterialDirty();
}

// Raycast state: the registry tells raycasters that cache it.
void Graphic::setRaycastTarget(bool v) {
    if (v == m_raycastTarget) return;
    m_raycastTarget = v;
    GraphicRegistry::graphicChanged(this);
}

void Graphic::setCulled(bool v) {
    if (v == m_record.cull()) return;
    m_record.setCull(v);
    GraphicRegistry::graphicChanged(this);
    // Changes made while culled are rebuilt once it shows again.
    if (!v && (m_verticesDirty || m_materialDirty) && isActiveAndEnabled())
        CanvasUpdateRegistry::registerForGraphicRebuild(this);
}

void Graphic::setDepth(int d) {
    if (d == m_depth) return;
    m_depth = d;
    GraphicRegistry::graphicChanged(this);
}

void Graphic::setAllDirty() {
    setLayoutDirty();
    setVerticesDirty();
    setMaterialDirty();
}

void Graphic::setVerticesDirty() {
    m_verticesDirty = true;
    if (isActiveAndEnabled()) CanvasUpdateRegistry::registerForGraphicRebuild(this);
}

void Graphic::setMaterialDirty() {
    m_materialDirty = true;
    if (isActiveAndEnabled()) CanvasUpdateRegistry::registerForGraphicRebuild(this);
}

void Graphic::setLayoutDirty() {
    m_layoutDirty = true;
    if (!isActiveAndEnabled()) return;
    CanvasUpdateRegistry::registerForLayoutRebuild(this);
    // The layout above reads this graphic's sizes (a text's preferred size).
    LayoutMarks::mark(rectTransform());
}

bool Graphic::isDestroyedElement() const { return isDestroyed() || !sceneObject(); }

bool Graphic::canRebuild() const { return m_canvas && !m_record.cull() && isActiveAndEnabled(); }

void Graphic::rebuild(CanvasUpdateStage stage) {
    if (stage != CanvasUpdateStage::PreRender || !canRebuild()) return;
    if (m_verticesDirty) {
        m_verticesDirty = false;
        updateGeometry();
    }
    if (m_materialDirty) {
        m_materialDirty = false;
        updateMaterial();
    }
}

void Graphic::layoutComplete() { m_layoutDirty = false; }

void Graphic::rebuildNow() { rebuild(CanvasUpdateStage::PreRender); }

void Graphic::onPopulateMesh(MeshBuilder& mesh) {
    mesh.clear();
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const Color32 c = toColor32(m_color);
    const int start = mesh.vertexCount();
    mesh.addVertex({r.xMin(), r.yMin(), 0}, c, {0, 0});
    mesh.addVertex({r.xMin(), r.yMax(), 0}, c, {0, 1});
    mesh.addVertex({r.xMax(), r.yMax(), 0}, c, {1, 1});
    mesh.addVertex({r.xMax(), r.yMin(), 0}, c, {1, 0});
    mesh.addTriangle(start, start + 1, start + 2);
    mesh.addTriangle(start + 2, start + 3, start);
}

void Graphic::updateGeometry() {
    // Built aside and swapped in: a build that fails leaves the last mesh.
    static MeshBuilder scratch;
    scratch.clear();
    onPopulateMesh(scratch);
    if (SceneObject* so = sceneObject())
        for (const auto& comp : so->components()) {
            if (comp->isDestroyed()) continue;
            if (auto* modifier = dynamic_cast<MeshModifier*>(comp.get())) modifier->modifyMesh(scratch);
        }
    std::swap(m_mesh, scratch);
    m_record.setMesh(m_mesh, m_canvas ? m_canvas->additionalShaderChannels() : 0);
    ++m_geometryRebuilds;
}

void Graphic::updateMaterial() {
    m_record.setMaterialCount(1);
    m_record.setMaterial(materialForRendering(), 0);
    m_record.setTexture(mainTexture());
    ++m_materialRebuilds;
}

Canvas* Graphic::findCanvas() const {
    for (Transform* t = transform(); t; t = t->parent()) {
        SceneObject* so = t->sceneObject();
        if (!so) break;
        for (const auto& comp : so->components())
            if (auto* c = dynamic_cast<Canvas*>(comp.get()); c && c->enabled() && !c->isDestroyed()) return c;
    }
    return nullptr;
}

void Graphic::onCanvasHierarchyChanged() {
    if (m_canvas && m_canvas != m_home) GraphicRegistry::unregisterGraphicForCanvas(m_canvas, this);
    if (m_home) GraphicRegistry::registerGraphicForCanvas(m_home, this);
    // A new canvas passes other channels and may scale differently.
    if (m_home) setAllDirty();
}

void Graphic::onEnable() {
    GraphicRegistry::graphicEnabled(this);
    m_home = findCanvas();
    if (m_home) GraphicRegistry::registerGraphicForCanvas(m_home, this);
    setAllDirty();
}

void Graphic::onDisable() {
    GraphicRegistry::graphicDisabled(this);
    if (m_canvas) GraphicRegistry::unregisterGraphicForCanvas(m_canvas, this);
    m_canvas = nullptr;
    m_home = nullptr;
    setDepth(-1);
    CanvasUpdateRegistry::unregister(this);
    // Nothing is drawn for a disabled graphic; enabling rebuilds it whole.
    m_record.clearMesh();
}

void Graphic::onDestroy() { CanvasUpdateRegistry::unregister(this); }

void Graphic::onRectTransformDimensionsChange() {
    if (!isActiveAndEnabled()) return;
    setVerticesDirty();
    // Resized by the layout pass itself: the layout is already being done.
    if (!CanvasUpdateRegistry::isRebuildingLayout()) setLayoutDirty();
}

bool Graphic::raycast(const glm::vec2& sp, const Camera* cam) const {
    bool ignoreParentGroups = false;
    for (const Transform* t = transform(); t;) {
        SceneObject* so = t->sceneObject();
        if (!so) break;
        bool goOn = true;
        for (const auto& comp : so->components()) {
            if (comp->isDestroyed() || !comp->enabled()) continue;
            if (auto* c = dynamic_cast<const Canvas*>(comp.get()); c && c->overrideSorting()) goOn = false;
            auto* filter = dynamic_cast<const RaycastFilter*>(comp.get());
            if (!filter) continue;
            bool valid = true;
            if (auto* group = dynamic_cast<const CanvasGroup*>(comp.get())) {
                if (!ignoreParentGroups) {
                    if (group->ignoreParentGroups()) ignoreParentGroups = true;
                    valid = group->isRaycastLocationValid(sp, cam);
                }
            } else {
                valid = filter->isRaycastLocationValid(sp, cam);
            }
            if (!valid) return false;
        }
        t = goOn ? t->parent() : nullptr;
    }
    return true;
}

} // namespace engine::ui

using engine::ui::Graphic;

VESK_SERIALIZED_COMPONENT(engine::ui::Graphic, "Engine.UI.Graphic") {
    fields.add("color", &Graphic::color, &Graphic::setColor)
        .add("material", &Graphic::customMaterial, &Graphic::setMaterial)
        .add("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget)
        .add("maskable", &Graphic::maskable, &Graphic::setMaskable);
}
