/*
 * Shared ground of the layout groups: it collects the children that take part, stores the totals,
 * turns the alignment into offsets and writes child rectangles. The horizontal calculation fills
 * the child list that the later steps use, so it runs first in a pass.
 */
#include "engine/ui/layout/LayoutGroupBase.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/layout/LayoutRebuild.h"
#include "engine/ui/layout/LayoutSizes.h"

#include <algorithm>

namespace engine::ui {

RectTransform* LayoutGroupBase::rectTransform() const { return asRect(transform()); }

void LayoutGroupBase::setChildAlignment(ChildAlignment a) {
    // Keeps the value within the nine alignments, which alignmentOnAxis relies on for results of
    // 0, 0.5 or 1.
    const int v = std::clamp(static_cast<int>(a), 0, 8);
    setProperty(m_childAlignment, static_cast<ChildAlignment>(v));
}

void LayoutGroupBase::calculateLayoutInputHorizontal() {
    m_rectChildren.clear();
    Transform* t = transform();
    if (!t) return;
    for (Transform* c : t->children()) {
        RectTransform* r = asRect(c);
        if (!r) continue;
        SceneObject* so = r->sceneObject();
        // Destroyed or inactive objects are left out, so they take up neither room nor spacing.
        if (!so || so->isDestroyed() || !so->activeInHierarchy()) continue;
        if (LayoutSizes::ignoresLayout(r)) continue;
        m_rectChildren.push_back(r);
    }
}

void LayoutGroupBase::setLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    m_totalMin[axis] = totalMin;
    m_totalPreferred[axis] = totalPreferred;
    m_totalFlexible[axis] = totalFlexible;
}

float LayoutGroupBase::alignmentOnAxis(int axis) const {
    const int a = static_cast<int>(m_childAlignment);
    // The value is row * 3 + column: 5 gives 1 (right) on x and 0.5 (middle) on y.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroupBase::startOffset(int axis, float requiredSpace) const {
    const RectTransform* r = rectTransform();
    const float size = r ? r->rect().size()[axis] : 0.0f;
    const float pad = static_cast<float>(axis == 0 ? m_padding.horizontal() : m_padding.vertical());
    // With size 200, padding 10 on both sides and 100 required, 80 is left over; centred, the
    // content starts at 10 + 40 = 50.
    const float room = size - requiredSpace - pad;
    return static_cast<float>(axis == 0 ? m_padding.left : m_padding.top) + room * alignmentOnAxis(axis);
}

void LayoutGroupBase::setChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    if (!child) return;
    glm::vec2 amin = child->anchorMin(), amax = child->anchorMax();
    // Anchors go to the left or top edge, from which pos is measured; the other axis stays as it
    // was.
    amin[axis] = amax[axis] = axis == 0 ? 0.0f : 1.0f;
    child->setAnchorMin(amin);
    child->setAnchorMax(amax);
    glm::vec2 sd = child->sizeDelta();
    sd[axis] = size;
    child->setSizeDelta(sd);
    glm::vec2 ap = child->anchoredPosition();
    // Anchored y grows upwards, hence the minus signs. With pos 10, size 20 and pivot 0.5, x
    // becomes 20 and y becomes -20.
    ap[axis] = axis == 0 ? pos + size * child->pivot()[axis] : -pos - size * (1.0f - child->pivot()[axis]);
    child->setAnchoredPosition(ap);
}

void LayoutGroupBase::setChildAlongAxis(RectTransform* child, int axis, float pos) {
    if (child) setChildAlongAxis(child, axis, pos, child->sizeDelta()[axis]);
}

void LayoutGroupBase::setDirty() {
    if (!isActiveAndEnabled()) return;
    LayoutRebuild::markForRebuild(rectTransform());
}

void LayoutGroupBase::onEnable() { setDirty(); }

void LayoutGroupBase::onDisable() {
    // The children are no longer driven; the layout above may change.
    LayoutRebuild::markForRebuild(rectTransform());
}

void LayoutGroupBase::onRectTransformDimensionsChange() {
    // Inside a layout pass the pass itself lays out what it resized.
    if (LayoutRebuild::isRunning()) return;
    setDirty();
}

} // namespace engine::ui
