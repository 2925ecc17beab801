#pragma once
// Screen points and rect transforms: the ray a screen point casts through a
// camera (or, without a camera, straight into the screen from z = -100 for
// overlay canvases), where it meets a rectangle's plane, and whether that
// point lies inside the rectangle.
#include "engine/render/Camera.h"
#include "engine/render/Rect.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>

namespace engine::ui {

class RectGeometry {
public:
    static Ray screenPointToRay(const Camera* cam, const glm::vec2& screenPoint);
    // Point of the rectangle's plane under the screen point, in the rect
    // transform's local space (x, y); nullopt when the ray misses the plane.
    static std::optional<glm::vec2> screenPointToLocalPointInRectangle(const RectTransform& rt,
                                                                       const glm::vec2& screenPoint, const Camera* cam);
    static std::optional<glm::vec3> screenPointToWorldPointInRectangle(const RectTransform& rt,
                                                                       const glm::vec2& screenPoint, const Camera* cam);
    static bool rectangleContainsScreenPoint(const RectTransform& rt, const glm::vec2& screenPoint, const Camera* cam);
    // Screen position of a world point: through the camera, or the point's x, y without one.
    static glm::vec2 worldToScreenPoint(const Camera* cam, const glm::vec3& world);
};

// One screen point tested against many rect transforms: the ray is carried
// down the hierarchy once per transform and reused by every descendant
// tested with the same probe. Results equal RectGeometry's.
class RectProbe {
public:
    RectProbe(const glm::vec2& screenPoint, const Camera* cam);
    std::optional<glm::vec2> localPoint(const RectTransform& rt);
    bool contains(const RectTransform& rt);
    const Ray& worldRay() const { return m_ray; }

private:
    const RectTransform::Probe& node(const RectTransform& rt);
    Ray m_ray;
    std::uint64_t m_stamp;
};

} // namespace engine::ui
