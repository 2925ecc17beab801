#pragma once
// The graphics of each canvas, in registration order, as raycasters read them.
#include <cstdint>
#include <vector>

namespace engine::ui {

class Canvas;
class Graphic;

class GraphicRegistry {
public:
    static void registerGraphicForCanvas(Canvas* canvas, Graphic* graphic);
    static void unregisterGraphicForCanvas(Canvas* canvas, Graphic* graphic);
    // Empty when the canvas has none.
    static const std::vector<Graphic*>& getGraphicsForCanvas(const Canvas* canvas);
    // A number that changes whenever a canvas's list changes or one of its
    // graphics changes its raycast state (raycast target, culled, depth); 0 when it has none.
    static std::uint64_t stampForCanvas(const Canvas* canvas);
    static void graphicChanged(const Graphic* graphic);
    // A canvas is going away: its graphics lose it.
    static void canvasDestroyed(Canvas* canvas);

    // Every enabled graphic, in the order it was enabled.
    static const std::vector<Graphic*>& enabledGraphics();
    static void graphicEnabled(Graphic* g);
    static void graphicDisabled(Graphic* g);

    // A number that changes whenever a graphic is enabled, disabled or moves
    // between canvases, or a canvas changes what the draw order is made of
    // (noteStructureChange): while it and the transforms' stamps stay, the
    // canvases' draw order stays.
    static std::uint64_t structureStamp();
    static void noteStructureChange();

    static void reset();
};

} // namespace engine::ui
