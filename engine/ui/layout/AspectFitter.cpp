/*
 * Resizes its own rectangle to keep a width to height ratio. Changing a setting or the rectangle's
 * dimensions only marks the layout for a rebuild; fit does the resizing, and m_fitting keeps the
 * dimension changes it causes from asking for another one.
 */
#include "engine/ui/layout/AspectFitter.h"

#include "engine/core/Serialized.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/layout/LayoutRebuild.h"

#include <algorithm>
#include <limits>

namespace engine::ui {

void AspectFitter::setAspectMode(Mode m) {
    if (m == m_mode) return;
    m_mode = m;
    setDirty();
}

void AspectFitter::setAspectRatio(float r) {
    // The smallest positive normal float replaces zero and negative ratios, since fit divides by
    // the ratio.
    r = std::max(r, std::numeric_limits<float>::min());
    if (r == m_aspectRatio) return;
    m_aspectRatio = r;
    setDirty();
}

void AspectFitter::setDirty() {
    if (!isActiveAndEnabled()) return;
    LayoutRebuild::markForRebuild(asRect(transform()));
}

// Marks directly because setDirty drops the request when the component isn't active and enabled.
void AspectFitter::onDisable() { LayoutRebuild::markForRebuild(asRect(transform())); }

void AspectFitter::onRectTransformDimensionsChange() {
    if (m_fitting || LayoutRebuild::isRunning()) return;
    setDirty();
}

void AspectFitter::fit() {
    RectTransform* rt = asRect(transform());
    if (!rt || !isActiveAndEnabled()) return;
    m_fitting = true;
    // Clears m_fitting on every way out of fit, exceptions included; left set, it would block
    // later dimension changes.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_fitting};
    const Rect r = rt->rect();
    switch (m_mode) {
    case Mode::None: break;
    case Mode::WidthControlsHeight:
        rt->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, r.width / m_aspectRatio);
        break;
    case Mode::HeightControlsWidth:
        rt->setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, r.height * m_aspectRatio);
        break;
    case Mode::FitInParent:
    case Mode::EnvelopeParent: {
        const glm::vec2 parent = rt->parentRect().size();
        // With anchors stretched over the parent, the size delta is simply the difference from the
        // parent's size.
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({1, 1});
        glm::vec2 sd{0, 0};
        // Parent 400 by 200 with ratio 1: 200 < 400, so fitting sets sd.x = -200 for a 200 by 200
        // box, while enveloping sets sd.y = 200 for 400 by 400.
        const bool widthLimits = parent.y * m_aspectRatio < parent.x;
        // Fit: the tighter side decides; envelope: the looser one.
        if (widthLimits == (m_mode == Mode::FitInParent)) sd.x = parent.y * m_aspectRatio - parent.x;
        else sd.y = parent.x / m_aspectRatio - parent.y;
        rt->setSizeDelta(sd);
        // Centred whatever the pivot: the pivot sits at the same fraction of the parent.
        rt->setAnchoredPosition((rt->pivot() - glm::vec2(0.5f)) * sd);
        break;
    }
    }
}

} // namespace engine::ui

using engine::ui::AspectFitter;

// Loaded ratios pass through setAspectRatio, so a saved zero is raised to a positive value too.
VESK_SERIALIZED_COMPONENT(engine::ui::AspectFitter, "Engine.UI.AspectFitter") {
    fields
        .enumeration("aspectMode", &AspectFitter::aspectMode, &AspectFitter::setAspectMode,
                     {{"None", AspectFitter::Mode::None},
                      {"WidthControlsHeight", AspectFitter::Mode::WidthControlsHeight},
                      {"HeightControlsWidth", AspectFitter::Mode::HeightControlsWidth},
                      {"FitInParent", AspectFitter::Mode::FitInParent},
                      {"EnvelopeParent", AspectFitter::Mode::EnvelopeParent}})
        .add("aspectRatio", &AspectFitter::aspectRatio, &AspectFitter::setAspectRatio);
}
