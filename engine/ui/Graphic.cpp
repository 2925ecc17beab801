#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRegistry.h"

namespace engine::ui {

Graphic::Graphic(const Graphic& o)
    : UIBehaviour(o), m_color(o.m_color), m_material(o.m_material), m_raycastTarget(o.m_raycastTarget),
      m_culled(o.m_culled) {}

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
    if (v == m_culled) return;
    m_culled = v;
    GraphicRegistry::graphicChanged(this);
}

void Graphic::setDepth(int d) {
    if (d == m_depth) return;
    m_depth = d;
    GraphicRegistry::graphicChanged(this);
}

void Graphic::setAllDirty() {
    m_verticesDirty = true;
    m_materialDirty = true;
    m_layoutDirty = true;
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
        .add("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget);
}
