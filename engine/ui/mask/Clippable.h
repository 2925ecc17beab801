#pragma once
// Clippable: an element that a rect clip cuts other than a graphic (a
// graphic is found by the clip itself). It registers with the nearest rect
// clip above it (RectClip::nearestFor) and moves its registration when
// recalculateClipping is called (its parent changed, the clip went away).
// Every canvas update the clipping pass hands it the clip rectangle in
// canvas units, whether that rectangle has any area (valid), and the
// softness of the edges.
#include "engine/render/Rect.h"

#include <glm/glm.hpp>

namespace engine::ui {

class Clippable {
public:
    virtual ~Clippable() = default;
    virtual void recalculateClipping() = 0;
    virtual void setClipRect(const Rect& clipRect, bool valid) = 0;
    virtual void cull(const Rect& clipRect, bool valid) = 0;
    virtual void setClipSoftness(const glm::vec2& softness) = 0;
};

} // namespace engine::ui
