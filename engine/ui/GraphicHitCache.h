#pragma once
// GraphicHitCache: the geometry a graphic raycaster tests, for the graphics
// of one canvas that can take raycasts (drawn, raycast targets, not culled),
// in registry order and in flat arrays. A rectangle that lies flat in z
// without rotation or mirroring is kept as its world box and depth (a ray
// along z then needs four compares); any other as its plane in world space.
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
class RectTransform;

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
    struct Box {
        float xMin, yMin, xMax, yMax, z;
    };
    // A graphic not kept as a box: a plane, or (live) one outside the canvas.
    struct Other {
        std::uint32_t index;
        bool live;
        glm::mat3 toLocal; // world directions to local ones
        glm::vec3 origin;  // local origin in world space
        Rect rect;
    };
    bool isCurrent(const Canvas& canvas) const;
    void build(const Canvas& canvas);
    bool hitsOther(const Other& o, RectProbe& probe) const;

    const Canvas* m_canvas = nullptr;
    const Transform* m_canvasTransform = nullptr;
    std::uint64_t m_registryStamp = 0;
    std::uint64_t m_builtAt = 0;
    std::uint64_t m_builds = 0;
    std::vector<Graphic*> m_graphics;
    std::vector<const RectTransform*> m_rects; // of m_graphics, while building
    std::vector<Box> m_boxes; // one per graphic; those of others never match
    std::vector<Other> m_others;
    std::vector<std::uint32_t> m_found; // scratch
};

} // namespace engine::ui
