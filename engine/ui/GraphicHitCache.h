#pragma once
// GraphicHitCache: the geometry a graphic raycaster tests, for the graphics
// of one canvas that can take raycasts (drawn, raycast targets, not culled),
// in registry order and in flat arrays: each rectangle's plane in world
// space and, where the rectangle lies flat in z without rotation or
// mirroring, its world box (a ray along z then needs only four compares).
// It is kept while the canvas's registry stamp, the subtree stamp of the
// canvas's transform and the change stamps of the transforms above it show
// no change (Transform.h), and built again otherwise. A graphic still
// registered with the canvas but no longer below it is tested afresh on
// every raycast.
#include "engine/render/Rect.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {
class Transform;
}

namespace engine::ui {

class Canvas;
class Graphic;
class RectProbe;

class GraphicHitCache {
public:
    // Makes the cache describe the canvas as it is now.
    void refresh(const Canvas& canvas);
    // Appends the graphics whose rectangle the probe's ray hits, in registry order.
    void collect(RectProbe& probe, std::vector<Graphic*>& out);

    // Graphics that can take raycasts, and how often the cache was built.
    std::size_t size() const { return m_graphics.size(); }
    std::uint64_t builds() const { return m_builds; }

private:
    enum class Kind : std::uint8_t { Box, Plane, Live };
    struct Box {
        float xMin, yMin, xMax, yMax, z;
    };
    struct Plane {
        glm::mat3 toLocal; // world directions to local ones
        glm::vec3 origin;  // local origin in world space
        Rect rect;
        Kind kind;
    };
    bool isCurrent(const Canvas& canvas) const;
    void build(const Canvas& canvas);
    bool hitsPlane(std::uint32_t i, RectProbe& probe) const;

    const Canvas* m_canvas = nullptr;
    const Transform* m_canvasTransform = nullptr;
    std::uint64_t m_registryStamp = 0;
    std::uint64_t m_builtAt = 0;
    std::uint64_t m_builds = 0;
    std::vector<Graphic*> m_graphics;
    std::vector<Box> m_boxes;    // Box kind; others never match
    std::vector<Plane> m_planes; // every graphic
    std::vector<std::uint32_t> m_others; // indices of graphics not of Box kind
    std::vector<std::uint32_t> m_found;  // scratch
};

} // namespace engine::ui
