#include "engine/ui/GraphicRegistry.h"

#include "engine/ui/Graphic.h"

#include <algorithm>
#include <map>

namespace engine::ui {

namespace {
struct Registry {
    std::map<const Canvas*, std::vector<Graphic*>> byCanvas;
    std::vector<Graphic*> enabled;
};
Registry& reg() {
    static Registry r;
    return r;
}
const std::vector<Graphic*>& empty() {
    static const std::vector<Graphic*> e;
    return e;
}
} // namespace

void GraphicRegistry::registerGraphicForCanvas(Canvas* canvas, Graphic* graphic) {
    if (!canvas || !graphic) return;
    if (graphic->canvas() && graphic->canvas() != canvas) unregisterGraphicForCanvas(graphic->canvas(), graphic);
    auto& list = reg().byCanvas[canvas];
    if (std::find(list.begin(), list.end(), graphic) == list.end()) list.push_back(graphic);
    graphic->setCanvas(canvas);
}

void GraphicRegistry::unregisterGraphicForCanvas(Canvas* canvas, Graphic* graphic) {
    if (!canvas || !graphic) return;
    auto it = reg().byCanvas.find(canvas);
    if (it != reg().byCanvas.end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), graphic), list.end());
        if (list.empty()) reg().byCanvas.erase(it);
    }
    if (graphic->canvas() == canvas) graphic->setCanvas(nullptr);
}

const std::vector<Graphic*>& GraphicRegistry::getGraphicsForCanvas(const Canvas* canvas) {
    auto it = reg().byCanvas.find(canvas);
    return it == reg().byCanvas.end() ? empty() : it->second;
}

void GraphicRegistry::canvasDestroyed(Canvas* canvas) {
    auto it = reg().byCanvas.find(canvas);
    if (it != reg().byCanvas.end()) {
        for (Graphic* g : it->second)
            if (g->canvas() == canvas) g->setCanvas(nullptr);
        reg().byCanvas.erase(it);
    }
    for (Graphic* g : reg().enabled)
        if (g->homeCanvas() == canvas) g->setHomeCanvas(nullptr);
}

const std::vector<Graphic*>& GraphicRegistry::enabledGraphics() { return reg().enabled; }

void GraphicRegistry::graphicEnabled(Graphic* g) { reg().enabled.push_back(g); }

void GraphicRegistry::graphicDisabled(Graphic* g) {
    auto& v = reg().enabled;
    auto it = std::find(v.begin(), v.end(), g);
    if (it != v.end()) v.erase(it);
}

void GraphicRegistry::reset() { reg() = Registry{}; }

} // namespace engine::ui
