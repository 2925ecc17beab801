/*
 * Keeps two shared lists, the graphics of each canvas and the enabled graphics, and publishes
 * their changes as numbers: a reader compares a stored stamp with the current one instead of
 * comparing lists. The structure number moves on registration, enabling, loss of a canvas and
 * reset; a canvas's own stamp moves when its list or the state of one of its graphics changes.
 * Nothing here owns a canvas or graphic, and nothing locks, so calls must not overlap between
 * threads.
 */
#include "engine/ui/GraphicRegistry.h"

#include "engine/ui/Graphic.h"

#include <algorithm>
#include <map>

namespace engine::ui {

namespace {
struct CanvasList {
    std::vector<Graphic*> graphics;
    std::uint64_t stamp = 0;
};
struct Registry {
    std::map<const Canvas*, CanvasList> byCanvas;
    std::vector<Graphic*> enabled;
    std::uint64_t stamps = 0; // never reset: a list made again gets a new stamp
};
std::uint64_t g_structure = 0; // never reset either
Registry& reg() {
    static Registry r;
    return r;
}
const std::vector<Graphic*>& empty() {
    static const std::vector<Graphic*> e;
    return e;
}
} // namespace

std::uint64_t GraphicRegistry::structureStamp() { return g_structure; }
void GraphicRegistry::noteStructureChange() { ++g_structure; }

void GraphicRegistry::registerGraphicForCanvas(Canvas* canvas, Graphic* graphic) {
    ++g_structure;
    if (!canvas || !graphic) return;
    // Leaving the old canvas first keeps the graphic from standing in two lists and gives the old
    // list a new stamp.
    if (graphic->canvas() && graphic->canvas() != canvas) unregisterGraphicForCanvas(graphic->canvas(), graphic);
    auto& entry = reg().byCanvas[canvas];
    auto& list = entry.graphics;
    if (std::find(list.begin(), list.end(), graphic) == list.end()) {
        list.push_back(graphic);
        entry.stamp = ++reg().stamps;
    }
    graphic->setCanvas(canvas);
}

void GraphicRegistry::unregisterGraphicForCanvas(Canvas* canvas, Graphic* graphic) {
    ++g_structure;
    if (!canvas || !graphic) return;
    auto it = reg().byCanvas.find(canvas);
    if (it != reg().byCanvas.end()) {
        auto& list = it->second.graphics;
        list.erase(std::remove(list.begin(), list.end(), graphic), list.end());
        it->second.stamp = ++reg().stamps;
        // An empty list is dropped, so the canvas's stamp reads 0. With the counter at 5, removing
        // the last graphic uses 6 and registering again gives 7, so a reader still holding 5 sees
        // the change.
        if (list.empty()) reg().byCanvas.erase(it);
    }
    if (graphic->canvas() == canvas) graphic->setCanvas(nullptr);
}

const std::vector<Graphic*>& GraphicRegistry::getGraphicsForCanvas(const Canvas* canvas) {
    auto it = reg().byCanvas.find(canvas);
    return it == reg().byCanvas.end() ? empty() : it->second.graphics;
}

std::uint64_t GraphicRegistry::stampForCanvas(const Canvas* canvas) {
    auto it = reg().byCanvas.find(canvas);
    return it == reg().byCanvas.end() ? 0 : it->second.stamp;
}

// Restamps only the canvas's list; the structure number stays, so this alone does not announce a
// new draw order.
void GraphicRegistry::graphicChanged(const Graphic* graphic) {
    if (!graphic || !graphic->canvas()) return;
    auto it = reg().byCanvas.find(graphic->canvas());
    if (it != reg().byCanvas.end()) it->second.stamp = ++reg().stamps;
}

void GraphicRegistry::canvasDestroyed(Canvas* canvas) {
    ++g_structure;
    auto it = reg().byCanvas.find(canvas);
    if (it != reg().byCanvas.end()) {
        // This walks the live list, so setCanvas must not register or unregister graphics
        // meanwhile.
        for (Graphic* g : it->second.graphics)
            if (g->canvas() == canvas) g->setCanvas(nullptr);
        reg().byCanvas.erase(it);
    }
    for (Graphic* g : reg().enabled)
        if (g->homeCanvas() == canvas) g->setHomeCanvas(nullptr);
}

const std::vector<Graphic*>& GraphicRegistry::enabledGraphics() { return reg().enabled; }

void GraphicRegistry::graphicEnabled(Graphic* g) {
    ++g_structure;
    reg().enabled.push_back(g);
}

void GraphicRegistry::graphicDisabled(Graphic* g) {
    ++g_structure;
    auto& v = reg().enabled;
    auto it = std::find(v.begin(), v.end(), g);
    if (it != v.end()) v.erase(it);
}

void GraphicRegistry::reset() {
    ++g_structure;
    const std::uint64_t stamps = reg().stamps;
    reg() = Registry{};
    reg().stamps = stamps;
}

} // namespace engine::ui
