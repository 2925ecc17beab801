/*
 * Computes a clip's rectangle in root-canvas units and finds the clip that governs a given
 * transform. Rectangles are worked out afresh from the hierarchy on each call, so nothing here has
 * to be invalidated when something moves. Enabling and disabling change the clip's place in
 * MaskPass first and then tell the registered clippables to recalculate; a parent change only does
 * the telling.
 */
#include "engine/ui/mask/RectClip.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectGeometry.h"
#include "engine/ui/mask/Clippable.h"
#include "engine/ui/mask/MaskPass.h"

#include <algorithm>

namespace engine::ui {

namespace {
RectClip* liveClipOn(const SceneObject* so) {
    if (!so) return nullptr;
    for (const auto& c : so->components())
        if (auto* clip = dynamic_cast<RectClip*>(c.get()); clip && clip->isActiveAndEnabled()) return clip;
    return nullptr;
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Clamping the far edges turns a miss into a zero-size rectangle instead of a negative one: x
    // ranges 0..10 and 20..30 give 20..20, which isValid rejects.
    return Rect::minMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}
} // namespace


Rect RectClip::rectInCanvas(const RectTransform* rect) {
    if (!rect) return {};
    const Transform* space = nullptr;
    // The nearest active canvas at or above the rectangle leads to its root canvas, whose
    // transform sets the units; with no canvas the world x and y are used as they are.
    for (const Transform* t = rect; t && !space; t = t->parent())
        if (SceneObject* so = t->sceneObject())
            for (const auto& c : so->components())
                if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->isActiveAndEnabled()) {
                    space = canvas->rootCanvas()->transform();
                    break;
                }
    const auto corners = rect->worldCorners();
    glm::vec2 lo(0.0f), hi(0.0f);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const glm::vec3 p = space ? space->inverseTransformPoint(corners[i]) : corners[i];
        const glm::vec2 q(p.x, p.y);
        // The first corner seeds both bounds, since starting from 0, 0 would stretch the box to
        // the origin. A rotated rectangle yields its enclosing upright box.
        lo = i == 0 ? q : glm::min(lo, q);
        hi = i == 0 ? q : glm::max(hi, q);
    }
    return Rect::minMax(lo.x, lo.y, hi.x, hi.y);
}

Rect RectClip::canvasRect() const { return rectInCanvas(asRect(transform())); }

Rect RectClip::clipRect() const {
    Rect r = canvasRect();
    const Transform* t = transform();
    // Starts at the parent because the clip's own rectangle is already in r.
    for (t = t ? t->parent() : nullptr; t; t = t->parent())
        if (RectClip* above = liveClipOn(t->sceneObject())) r = intersect(r, above->canvasRect());
    return r;
}

RectClip* RectClip::nearestFor(const Transform* t) {
    for (; t; t = t->parent())
        if (RectClip* c = liveClipOn(t->sceneObject())) return c;
    return nullptr;
}

void RectClip::addClippable(Clippable* c) {
    if (c && std::find(m_clippables.begin(), m_clippables.end(), c) == m_clippables.end()) m_clippables.push_back(c);
}

void RectClip::removeClippable(Clippable* c) {
    m_clippables.erase(std::remove(m_clippables.begin(), m_clippables.end(), c), m_clippables.end());
}

bool RectClip::isRaycastLocationValid(const glm::vec2& screenPoint, const Camera* eventCamera) const {
    const RectTransform* rt = asRect(transform());
    // A clip that is off or has no rectangle lets the pointer through.
    if (!isActiveAndEnabled() || !rt) return true;
    RectProbe probe(screenPoint, eventCamera);
    return probe.contains(*rt);
}

void RectClip::tellClippables() {
    // A clippable may move its registration (and so change the list) while told.
    auto list = m_clippables;
    for (Clippable* c : list) c->recalculateClipping();
}

void RectClip::onEnable() {
    MaskPass::add(this);
    tellClippables();
}

void RectClip::onDisable() {
    MaskPass::remove(this);
    tellClippables();
}

void RectClip::onDestroy() { MaskPass::remove(this); }

void RectClip::onTransformParentChanged() { tellClippables(); }

} // namespace engine::ui

using engine::ui::RectClip;

VESK_SERIALIZED_COMPONENT(engine::ui::RectClip, "Engine.UI.RectClip") {
    fields.add("softness", &RectClip::softness, &RectClip::setSoftness);
}
