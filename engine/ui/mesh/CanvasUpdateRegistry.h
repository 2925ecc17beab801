#pragma once
// CanvasUpdateRegistry: the queues of UI elements that need work before the
// canvases draw, and the pass that does it. The canvas update (once a
// frame, or Canvas::forceUpdateCanvases) runs performUpdate:
//
//   1. the layout queue: every queued element, those with fewer parents
//      first (registration order among equals), gets rebuild(Prelayout),
//      then all get rebuild(Layout), then all rebuild(PostLayout); then
//      each gets layoutComplete();
//   then every registered clipper (masks) gets performClipping(), in
//   registration order, so clip rectangles follow the new layout;
//   2. the graphic queue: every queued element gets rebuild(PreRender),
//      then all get rebuild(LatePreRender); then each gets
//      graphicUpdateComplete().
//
// Only queued elements are touched: an update with nothing queued does no
// work per element. An element is queued once however often it registers;
// queues keep registration order. An element registered while its queue's
// pass runs is queued for the next update (the pass in progress is not
// extended, so a rebuild that dirties itself again cannot loop). An element
// that is destroyed (or unregistered) before its turn is skipped. An
// exception from an element is logged and the pass goes on with the next.
// Main thread only.
#include <cstdint>
#include <vector>

namespace engine {
class Transform;
}

namespace engine::ui {

enum class CanvasUpdateStage { Prelayout, Layout, PostLayout, PreRender, LatePreRender };

class CanvasElement {
public:
    virtual ~CanvasElement() = default;
    virtual void rebuild(CanvasUpdateStage stage) = 0;
    virtual void layoutComplete() {}
    virtual void graphicUpdateComplete() {}
    // True once the element's component or object is gone.
    virtual bool isDestroyedElement() const = 0;
    // Where the element sits in the hierarchy (its parents order the layout queue); may be null.
    virtual Transform* elementTransform() const = 0;
};

// A pass that sets clipping state on graphics between layout and graphics.
class CanvasClipper {
public:
    virtual ~CanvasClipper() = default;
    virtual void performClipping() = 0;
};

class CanvasUpdateRegistry {
public:
    // Clippers run on every update while registered (once each however often registered).
    static void registerClipper(CanvasClipper* clipper);
    static void unregisterClipper(CanvasClipper* clipper);

    // True when the element was not queued yet (for this update or, during
    // the pass, for the next one).
    static bool registerForLayoutRebuild(CanvasElement* element);
    static bool registerForGraphicRebuild(CanvasElement* element);
    static void unregisterForLayoutRebuild(CanvasElement* element);
    static void unregisterForGraphicRebuild(CanvasElement* element);
    // Both queues, for an element going away.
    static void unregister(CanvasElement* element);
    static bool isQueuedForLayout(const CanvasElement* element);
    static bool isQueuedForGraphic(const CanvasElement* element);

    static bool isRebuildingLayout();
    static bool isRebuildingGraphics();
    static int layoutQueueSize();
    static int graphicQueueSize();

    static void performUpdate();
    // Elements the last performUpdate rebuilt: layout, graphic.
    static int lastLayoutRebuilds();
    static int lastGraphicRebuilds();
    // Number of performUpdate calls so far.
    static std::uint64_t updateCount();

    // Empties both queues (tests, engine reset).
    static void reset();
};

} // namespace engine::ui
