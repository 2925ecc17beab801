/*
 * Turns a pointer position into raycast results for the graphics of the canvas on the same object.
 * The hit cache supplies the graphics whose rectangle the ray meets; the raycast then drops those
 * beyond the far plane or refused by filters, sorts the rest by depth and appends a result for
 * each that faces the right way and lies in front. A null event camera stands for an overlay
 * canvas or no canvas and switches off the camera tests.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/Serialized.h"
#include "engine/runtime/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/RectGeometry.h"

#include <algorithm>
#include <limits>

namespace engine::ui {

Canvas* GraphicRaycaster::canvas() const {
    Canvas* c = m_canvas.get();
    // Looked up on first use, and again whenever the stored reference yields null.
    if (!c) {
        c = getComponent<Canvas>();
        m_canvas = Ref<Canvas>(c);
    }
    return c;
}

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    if (!c || c->actsAsOverlay()) return nullptr;
    if (Camera* cam = c->worldCamera()) return cam;
    return Camera::main();
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay) return c->sortingOrder();
    return BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
    Canvas* c = canvas();
    if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay) return c->rootCanvas()->renderOrder();
    return BaseRaycaster::renderOrderPriority();
}

void GraphicRaycaster::raycast(PointerEventData& e, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c) return;
    const auto& graphics = GraphicRegistry::getGraphicsForCanvas(c);
    if (graphics.empty()) return;
    Camera* cam = eventCamera();
    // One display: every canvas sees every pointer.
    const glm::vec2 pos = e.position;
    glm::vec2 viewport;
    if (!cam) {
        const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        // A screen without size gives -1, which the range test below rejects. On a width of 1920,
        // x = 960 gives 0.5.
        viewport = {w > 0 ? pos.x / w : -1.0f, h > 0 ? pos.y / h : -1.0f};
    } else {
        glm::vec3 v = cam->screenToViewportPoint({pos.x, pos.y, 0.0f});
        viewport = {v.x, v.y};
    }
    if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1) return;

    RectProbe probe(pos, cam);
    m_cache.refresh(*c);
    m_hits.clear();
    m_cache.collect(probe, m_hits); // drawn raycast targets whose rectangle contains the point
    std::size_t kept = 0;
    for (Graphic* g : m_hits) {
        // Measures the position of the graphic's transform, not the point hit.
        if (cam && cam->worldToScreenPoint(g->rectTransform()->position()).z > cam->farClipPlane()) continue;
        if (!g->raycast(pos, cam)) continue;
        // Compacts in place: kept never passes the reading position, so no unread entry is
        // overwritten.
        m_hits[kept++] = g;
    }
    m_hits.resize(kept);
    // Highest depth first; being stable, the sort leaves equal depths in registry order.
    std::stable_sort(m_hits.begin(), m_hits.end(),
                     [](const Graphic* a, const Graphic* b) { return a->depth() > b->depth(); });

    const Ray& ray = probe.worldRay();
    const float hitDistance = std::numeric_limits<float>::max();
    for (Graphic* g : m_hits) {
        const RectTransform* rt = g->rectTransform();
        const glm::vec3 forward = rt->forward();
        if (m_ignoreReversed) {
            const glm::vec3 view = cam ? cam->transform()->forward() : glm::vec3(0, 0, 1);
            // Drops graphics seen from behind or edge on. Without a camera the view is (0, 0, 1),
            // so a forward of (0, 0, -1) gives -1 and is skipped.
            if (glm::dot(view, forward) <= 0) continue;
        }
        float distance = 0;
        if (cam && c->renderMode() != RenderMode::ScreenSpaceOverlay) {
            // Distance along the ray to the graphic's plane: a plane at z = 10 facing a ray from z
            // = 0 along z gives 10 / 1. It stays 0 without a camera, which puts worldPosition at
            // the ray's origin.
            distance = glm::dot(forward, rt->position() - ray.origin) / glm::dot(forward, ray.direction);
            if (distance < 0) continue;
        }
        if (distance >= hitDistance) continue;
        RaycastResult r;
        r.gameObject = Ref<SceneObject>(g->sceneObject());
        r.module = Ref<BaseRaycaster>(this);
        r.distance = distance;
        r.screenPosition = pos;
        // Counts whatever the caller's list already holds, so the index goes on from earlier
        // results.
        r.index = static_cast<float>(results.size());
        r.depth = g->depth();
        r.sortingLayer = c->sortingLayerID();
        r.sortingOrder = c->sortingOrder();
        r.worldPosition = ray.origin + ray.direction * distance;
        r.worldNormal = -forward;
        results.push_back(r);
    }
}

} // namespace engine::ui

using engine::ui::GraphicRaycaster;

VESK_SERIALIZED_COMPONENT(engine::ui::GraphicRaycaster, "Engine.UI.GraphicRaycaster") {
    // Values pass through the getters and setters, and blockingObjects is registered with a name
    // for each enumerator.
    fields
        .add("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics,
             &GraphicRaycaster::setIgnoreReversedGraphics)
        .enumeration("blockingObjects", &GraphicRaycaster::blockingObjects, &GraphicRaycaster::setBlockingObjects,
                     {{"None", GraphicRaycaster::BlockingObjects::None},
                      {"TwoD", GraphicRaycaster::BlockingObjects::TwoD},
                      {"ThreeD", GraphicRaycaster::BlockingObjects::ThreeD},
                      {"All", GraphicRaycaster::BlockingObjects::All}})
        .add("blockingMask", &GraphicRaycaster::blockingMask, &GraphicRaycaster::setBlockingMask);
}
