#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/render/SortingLayer.h"
#include "engine/runtime/Application.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
std::vector<Canvas*>& enabledCanvases() {
    static std::vector<Canvas*> v;
    return v;
}

Canvas* enabledCanvasOn(SceneObject* so) {
    for (Canvas* c : so->getComponents<Canvas>())
        if (c->enabled()) return c;
    return nullptr;
}

void walkDepth(Transform* t, const Canvas* sortingRoot, int& counter, std::uint64_t pass) {
    SceneObject* so = t->sceneObject();
    if (!so || !so->activeSelf()) return;
    if (Canvas* c = enabledCanvasOn(so); c && c != sortingRoot && c->overrideSorting()) {
        int own = 0;
        walkDepth(t, c, own, pass);
        return;
    }
    for (auto& comp : so->components())
        if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->isActiveAndEnabled())
            g->setDrawDepth(counter++, pass);
    for (Transform* ch : t->children()) walkDepth(ch, sortingRoot, counter, pass);
}

float orderKey(const Canvas* c) {
    if (c->actsAsOverlay()) return 1e30f;
    const Camera* cam = c->renderMode() == RenderMode::ScreenSpaceCamera ? c->worldCamera() : Camera::main();
    return cam ? cam->depth() : 0.0f;
}
} // namespace

Canvas::Canvas(const Canvas& o)
    : UIBehaviour(o), m_renderMode(o.m_renderMode), m_worldCamera(o.m_worldCamera), m_planeDistance(o.m_planeDistance),
      m_sortingOrder(o.m_sortingOrder), m_sortingLayerID(o.m_sortingLayerID), m_overrideSorting(o.m_overrideSorting),
      m_targetDisplay(o.m_targetDisplay), m_scaleFactor(o.m_scaleFactor),
      m_referencePixelsPerUnit(o.m_referencePixelsPerUnit), m_pixelPerfect(o.m_pixelPerfect),
      m_shaderChannels(o.m_shaderChannels) {}

std::string Canvas::sortingLayerName() const { return SortingLayer::idToName(m_sortingLayerID); }
void Canvas::setSortingLayerName(const std::string& name) { m_sortingLayerID = SortingLayer::nameToID(name); }

bool Canvas::actsAsOverlay() const {
    return m_renderMode == RenderMode::ScreenSpaceOverlay ||
           (m_renderMode == RenderMode::ScreenSpaceCamera && !worldCamera());
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    Transform* t = transform();
    for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (SceneObject* so = p->sceneObject())
            if (Canvas* c = enabledCanvasOn(so)) root = c;
    return root;
}

RectTransform* Canvas::rectTransform() const { return asRect(transform()); }

Rect Canvas::pixelRect() const {
    if (m_renderMode == RenderMode::ScreenSpaceCamera && worldCamera()) return worldCamera()->pixelRect();
    return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

void Canvas::driveRect() {
    RectTransform* rt = rectTransform();
    if (!rt || m_renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    const Rect px = pixelRect();
    const float s = m_scaleFactor;
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta(px.size() / s);
    Camera* cam = actsAsOverlay() ? nullptr : worldCamera();
    if (!cam) {
        rt->setRotation(glm::quat(1, 0, 0, 0));
        rt->setLocalScale(glm::vec3(s));
        rt->setPosition({px.width * 0.5f, px.height * 0.5f, 0.0f});
        return;
    }
    const Transform* ct = cam->transform();
    const float worldHeight = cam->orthographic()
                                  ? 2.0f * cam->orthographicSize()
                                  : 2.0f * m_planeDistance * std::tan(glm::radians(cam->fieldOfView()) * 0.5f);
    const float k = px.height > 0 ? worldHeight / px.height * s : 1.0f;
    rt->setRotation(ct->rotation());
    rt->setLocalScale(glm::vec3(k));
    rt->setPosition(ct->position() + ct->forward() * m_planeDistance);
}

void Canvas::forceUpdateCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* c : enabledCanvases())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    for (Canvas* c : roots) {
        if (auto* scaler = c->getComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) scaler->handle();
        c->driveRect();
    }
    // Homes and depths follow the hierarchy: while no transform changed and
    // no graphic or canvas came, went or changed its sorting since the last
    // pass, they are what that pass made, and the walk is left out.
    static std::uint64_t seenTransforms = ~std::uint64_t{0}, seenStructure = ~std::uint64_t{0};
    if (Transform::latestStamp() != seenTransforms || GraphicRegistry::structureStamp() != seenStructure) {
        // Graphics whose nearest canvas changed move to it.
        auto graphics = GraphicRegistry::enabledGraphics();
        for (Graphic* g : graphics) {
            Canvas* now = g->findCanvas();
            if (now != g->homeCanvas()) {
                g->setHomeCanvas(now);
                g->onCanvasHierarchyChanged();
            }
        }
        // Each graphic's depth is set once, to its new value: one that keeps
        // its place is not touched. Graphics no canvas draws this pass get -1.
        static std::uint64_t passes = 0;
        const std::uint64_t pass = ++passes;
        for (Canvas* c : roots) {
            int counter = 0;
            if (Transform* t = c->transform()) walkDepth(t, c, counter, pass);
        }
        for (Graphic* g : GraphicRegistry::enabledGraphics())
            if (g->drawPass() != pass) g->setDepth(-1);
        seenTransforms = Transform::latestStamp();
        seenStructure = GraphicRegistry::structureStamp();
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        float ka = orderKey(a), kb = orderKey(b);
        if (ka != kb) return ka < kb;
        int la = SortingLayer::layerValueFromID(a->sortingLayerID()),
            lb = SortingLayer::layerValueFromID(b->sortingLayerID());
        if (la != lb) return la < lb;
        return a->sortingOrder() < b->sortingOrder();
    });
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i]->m_renderOrder = static_cast<int>(i);
    // Layout, then the meshes and materials of what is dirty.
    CanvasUpdateRegistry::performUpdate();
}

const std::vector<Canvas*>& Canvas::allCanvases() { return enabledCanvases(); }

void Canvas::setOverrideSorting(bool v) {
    if (v != m_overrideSorting) GraphicRegistry::noteStructureChange();
    m_overrideSorting = v;
}

void Canvas::onEnable() {
    GraphicRegistry::noteStructureChange();
    enabledCanvases().push_back(this);
    driveRect();
}

void Canvas::onDisable() {
    GraphicRegistry::noteStructureChange();
    auto& v = enabledCanvases();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Canvas::onDestroy() { GraphicRegistry::canvasDestroyed(this); }

void Canvas::lateUpdate() {
    // Once a frame: by the first enabled canvas.
    if (!enabledCanvases().empty() && enabledCanvases().front() == this) forceUpdateCanvases();
}

} // namespace engine::ui

using engine::ui::Canvas;
using engine::ui::RenderMode;

VESK_SERIALIZED_COMPONENT(engine::ui::Canvas, "Engine.UI.Canvas") {
    fields
        .enumeration("renderMode", &Canvas::renderMode, &Canvas::setRenderMode,
                     {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                      {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                      {"WorldSpace", RenderMode::WorldSpace}})
        .add("worldCamera", &Canvas::worldCamera, &Canvas::setWorldCamera)
        .add("planeDistance", &Canvas::planeDistance, &Canvas::setPlaneDistance)
        .add("sortingLayerName", &Canvas::sortingLayerName, &Canvas::setSortingLayerName)
        .add("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder)
        .add("overrideSorting", &Canvas::overrideSorting, &Canvas::setOverrideSorting)
        .add("targetDisplay", &Canvas::targetDisplay, &Canvas::setTargetDisplay)
        .add("pixelPerfect", &Canvas::pixelPerfect, &Canvas::setPixelPerfect)
        .add("additionalShaderChannels", &Canvas::additionalShaderChannels, &Canvas::setAdditionalShaderChannels);
}
