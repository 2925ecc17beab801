#pragma once
// LayoutRebuild: runs the layout pass for a layout root.
//
// Marking: markForRebuild(rect) marks the rect (when it has an enabled
// layout driver) and every layout group above it, up to the outermost one
// (the layout root: walking up while the parent has an enabled layout
// group), and queues the root with the canvas update registry's layout
// queue. A rect with no driver and no group above marks nothing.
//
// The pass (at the registry's Layout stage) lays out only what was marked,
// in four steps over that set:
//   1. horizontal inputs, deepest first (a group reads its children's);
//   2. horizontal layout, outermost first; a child whose width the step
//      changed and that has a layout driver joins the set;
//   3. vertical inputs, deepest first;
//   4. vertical layout, outermost first, with the same growth.
// On one object the self drivers (fitters) run before the groups. So a
// change to one leaf lays out its chain of parents (each placing its own
// children), and whatever they resize; nothing else is visited. A pass with
// nothing marked does nothing: the registry has nothing queued.
//
// forceRebuildNow(rect) lays out the whole subtree of rect at once, with
// the same four steps over every rect in it that has a layout driver; it
// gives the rects the deferred pass gives.
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class LayoutRebuild {
public:
    static void markForRebuild(RectTransform* rect);
    static void forceRebuildNow(RectTransform* rect);
    // True while a layout pass (deferred or forced) runs.
    static bool isRunning();
    // The outermost layout root above rect (rect itself when none).
    static RectTransform* layoutRoot(RectTransform* rect);
    // Whether an object has an enabled layout driver; an enabled layout group.
    static bool hasDriver(const RectTransform* rect);
    static bool hasGroup(const RectTransform* rect);
    // Rects laid out by the last pass (deferred or forced), for tests and benchmarks.
    static int lastLaidOut();
};

} // namespace engine::ui
