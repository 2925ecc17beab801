#pragma once
// GraphicHitCache: the geometry a graphic raycaster tests, for the graphics
// of one canvas that can take raycasts (drawn, raycast targets, not culled),
// in registry order and in flat arrays. A rectangle that lies flat in z
// without rotation or mirroring is kept as its world box and depth (a ray
// along z then needs four compares); any other as its plane in world space.
// It is kept while the canvas's registry stamp, the subtree stamp of the
// canvas's transform and the change stamps of the transforms above it show
// no change (Transform.h). When only transforms inside the canvas changed
// (moved, resized, turned), the walk down the subtree stamps finds them and
// only the graphics at or below them are computed again; anything else (the
// registry, the canvas's own transform or those above it, a part leaving
// the subtree) builds it again. A graphic still registered with the canvas
// but no longer below it is tested afresh on every raycast.
#include "engine/render/Rect.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_map>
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

    // Graphics that can take raycasts; how often the cache was brought up to
    // date (built or updated in part); how many of those were whole builds;
    // how many graphics the last of them computed.
    std::size_t size() const { return m_graphics.size(); }
    std::uint64_t builds() const { return m_builds; }
    std::uint64_t fullBuilds() const { return m_fullBuilds; }
    std::size_t lastComputed() const { return m_lastComputed; }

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
    enum class Work { None, Part, All };
    Work workFor(const Canvas& canvas) const;
    void build(const Canvas& canvas);
    void update();
    // Computes graphic i's box (or plane) anew; pass numbers the frames memo.
    void compute(std::uint32_t i, std::uint64_t pass);
    // compute() for every graphic at or below t.
    void computeBelow(const Transform* t, std::uint64_t pass);
    void setOther(std::uint32_t i, const Other* o);
    bool hitsOther(const Other& o, RectProbe& probe) const;

    const Canvas* m_canvas = nullptr;
    const Transform* m_canvasTransform = nullptr;
    std::uint64_t m_registryStamp = 0;
    std::uint64_t m_builtAt = 0;
    std::uint64_t m_builds = 0;
    std::uint64_t m_fullBuilds = 0;
    std::size_t m_lastComputed = 0;
    std::vector<Graphic*> m_graphics;
    std::vector<const RectTransform*> m_rects; // of m_graphics
    std::vector<Box> m_boxes;                  // one per graphic; those of others never match
    std::vector<Other> m_others;               // by index
    // Graphics by rect transform: first index, then the next with the same one.
    std::unordered_map<const Transform*, std::uint32_t> m_firstOf;
    std::vector<std::uint32_t> m_nextOf;
    std::vector<const Transform*> m_walk, m_below; // scratch
    std::vector<std::uint32_t> m_found;            // scratch
};

} // namespace engine::ui
