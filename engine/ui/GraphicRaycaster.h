#pragma once
// GraphicRaycaster: hits the graphics of the canvas on its object. A graphic
// is hit when it is drawn (depth >= 0), a raycast target, not culled, its
// rectangle contains the point, it lies before the camera's far plane and its
// raycast filters accept. Hits come front-most first (greater depth first);
// with ignoreReversedGraphics, graphics facing away are left out. Blocking
// by physics objects is not modelled: there are no colliders. The canvas's
// geometry is read through a GraphicHitCache, built again only after a change.
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/GraphicHitCache.h"

#include <vector>

namespace engine::ui {

class Canvas;
class Graphic;

class GraphicRaycaster : public BaseRaycaster {
public:
    enum class BlockingObjects { None, TwoD, ThreeD, All };

    GraphicRaycaster() = default;
    GraphicRaycaster(const GraphicRaycaster& o)
        : BaseRaycaster(o), m_ignoreReversed(o.m_ignoreReversed), m_blocking(o.m_blocking),
          m_blockingMask(o.m_blockingMask) {}

    bool ignoreReversedGraphics() const { return m_ignoreReversed; }
    void setIgnoreReversedGraphics(bool v) { m_ignoreReversed = v; }
    BlockingObjects blockingObjects() const { return m_blocking; }
    void setBlockingObjects(BlockingObjects b) { m_blocking = b; }
    int blockingMask() const { return m_blockingMask; }
    void setBlockingMask(int m) { m_blockingMask = m; }

    Canvas* canvas() const;
    // Null for overlay canvases (and camera canvases without a camera);
    // else the canvas's camera, or the main camera.
    Camera* eventCamera() const override;
    // Overlay canvases rank by sorting order; others by camera.
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    void raycast(PointerEventData& e, std::vector<RaycastResult>& results) override;

private:
    bool m_ignoreReversed = true;
    BlockingObjects m_blocking = BlockingObjects::None;
    int m_blockingMask = -1;
    mutable Ref<Canvas> m_canvas;
    std::vector<Graphic*> m_hits; // reused between raycasts
    GraphicHitCache m_cache;
};

} // namespace engine::ui
