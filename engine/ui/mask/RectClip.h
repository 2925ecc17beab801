#pragma once
// RectClip: cuts everything below it to its rectangle.
//
// - Clip rectangle: the clip's own rectangle in the space of its root
//   canvas (canvas units: world corners brought into the root canvas's
//   local space), intersected with the clip rectangle of every enabled
//   rect clip above it. Empty when the two do not overlap (not valid).
// - Clipping pass (each canvas update, after layout): every maskable,
//   active graphic on this object and below, down to the next enabled rect
//   clip (which handles its own part with the narrower rectangle), gets the
//   clip rectangle and softness on its draw record and is culled when the
//   rectangle is not valid or the graphic's rectangle (in canvas units)
//   does not overlap it. A graphic that leaves every clip gets its clipping
//   removed and its cull flag cleared. Registered clippables get the same
//   rectangle, validity and softness.
// - Raycasts: a pointer outside the clip's rectangle does not hit anything
//   below it (the clip is a raycast filter of every graphic under it).
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine::ui {

class Clippable;

class RectClip : public UIBehaviour, public RaycastFilter {
public:
    RectClip() = default;
    RectClip(const RectClip& o) : UIBehaviour(o), RaycastFilter(o), m_softness(o.m_softness) {}

    glm::vec2 softness() const { return m_softness; }
    void setSoftness(const glm::vec2& s) { m_softness = glm::max(s, glm::vec2(0.0f)); }

    // The own rectangle in canvas units.
    Rect canvasRect() const;
    // The own rectangle cut by every enabled rect clip above.
    Rect clipRect() const;
    static bool isValid(const Rect& r) { return r.width > 0 && r.height > 0; }

    void addClippable(Clippable* c);
    void removeClippable(Clippable* c);
    const std::vector<Clippable*>& clippables() const { return m_clippables; }

    // The nearest enabled, active rect clip on t's object or above; null when none.
    static RectClip* nearestFor(const Transform* t);
    // A rectangle's corners in the canvas units of the root canvas above it.
    static Rect rectInCanvas(const RectTransform* rect);

    bool isRaycastLocationValid(const glm::vec2& screenPoint, const Camera* eventCamera) const override;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onTransformParentChanged() override;

private:
    void tellClippables();
    glm::vec2 m_softness{0.0f};
    std::vector<Clippable*> m_clippables;
};

} // namespace engine::ui
