#pragma once
// Shared set-up of the layout tests: a canvas, rect children, and where a
// child's rectangle sits measured from its parent's upper left corner.
#include "engine/ui/UiTestSupport.h"

#include "engine/ui/mesh/CanvasUpdateRegistry.h"

namespace layouttest {

using namespace uitest;

// A rect of the given size under parent (anchors default, the given pivot).
inline RectTransform* box(const std::string& name, Transform* parent, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
    SceneObject* so = SceneObject::create<RectTransform>(name);
    if (parent) so->transform()->setParent(parent, false);
    RectTransform* r = asRect(so->transform());
    r->setPivot(pivot);
    r->setSizeDelta(size);
    return r;
}
// The child's upper left corner from the parent's upper left corner (y down is negative).
inline glm::vec2 topLeft(const RectTransform* child) {
    const RectTransform* p = child->parentRectTransform();
    const Rect pr = p->rect();
    const Rect cr = child->rect();
    const glm::vec3 lp = child->localPosition();
    return {lp.x + cr.xMin() - pr.xMin(), lp.y + cr.yMax() - pr.yMax()};
}
inline void pass() { Canvas::forceUpdateCanvases(); }

class LayoutTest : public UiTest {
protected:
    LayoutTest() { CanvasUpdateRegistry::reset(); }
    ~LayoutTest() override { CanvasUpdateRegistry::reset(); }
};

} // namespace layouttest
