#pragma once
// The graphics of each canvas, in registration order, as raycasters read them.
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
    // A canvas is going away: its graphics lose it.
    static void canvasDestroyed(Canvas* canvas);

    // Every enabled graphic, in the order it was enabled.
    static const std::vector<Graphic*>& enabledGraphics();
    static void graphicEnabled(Graphic* g);
    static void graphicDisabled(Graphic* g);

    static void reset();
};

} // namespace engine::ui
