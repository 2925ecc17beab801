/*
 * Answers what size a rect offers on an axis by asking the size sources on its object. The three
 * public queries go through sourceValue, which first rules out objects that ignore layout and then
 * picks one winner by priority and value. Nothing is cached, so each call reads the components
 * anew.
 */
#include "engine/ui/layout/LayoutSizes.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutInterfaces.h"

#include <algorithm>

namespace engine::ui {

bool LayoutSizes::ignoresLayout(const RectTransform* rect) {
    SceneObject* so = rect ? rect->sceneObject() : nullptr;
    if (!so) return true;
    for (const auto& c : so->components()) {
        // Tests enabled() alone, so an ignorer counts even while its object is inactive.
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* ig = dynamic_cast<const LayoutIgnorer*>(c.get()); ig && ig->ignoreLayout()) return true;
    }
    return false;
}

float LayoutSizes::sourceValue(const RectTransform* rect, int axis, Kind kind, float fallback) {
    SceneObject* so = rect ? rect->sceneObject() : nullptr;
    // This exit gives 0, not the fallback.
    if (!so || ignoresLayout(rect)) return 0.0f;
    float best = fallback;
    bool found = false;
    int bestPriority = 0;
    for (const auto& c : so->components()) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        auto* src = dynamic_cast<const LayoutSizeSource*>(c.get());
        if (!src) continue;
        float v = 0;
        switch (kind) {
        case Kind::Min: v = axis == 0 ? src->minWidth() : src->minHeight(); break;
        case Kind::Preferred: v = axis == 0 ? src->preferredWidth() : src->preferredHeight(); break;
        case Kind::Flexible: v = axis == 0 ? src->flexibleWidth() : src->flexibleHeight(); break;
        }
        // A negative value means the source has no say for this kind, so a lower priority can
        // still win.
        if (v < 0) continue;
        const int p = src->layoutPriority();
        // For (priority, value) pairs (0, 50), (1, 20), (1, 30), (2, -1), best goes 50, 20, 30 and
        // stays 30.
        if (!found || p > bestPriority) {
            best = v;
            bestPriority = p;
            found = true;
        } else if (p == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

float LayoutSizes::minSize(const RectTransform* rect, int axis) { return sourceValue(rect, axis, Kind::Min, 0.0f); }

float LayoutSizes::preferredSize(const RectTransform* rect, int axis) {
    return std::max(minSize(rect, axis), sourceValue(rect, axis, Kind::Preferred, 0.0f));
}

float LayoutSizes::flexibleSize(const RectTransform* rect, int axis) {
    return sourceValue(rect, axis, Kind::Flexible, 0.0f);
}

} // namespace engine::ui
