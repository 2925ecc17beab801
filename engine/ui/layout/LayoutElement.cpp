/*
 * Marks the layout for rebuild when hand-set sizes change, and registers those sizes as serialized
 * fields.
 */
#include "engine/ui/layout/LayoutElement.h"

#include "engine/core/Serialized.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/layout/LayoutRebuild.h"

namespace engine::ui {

// A disabled element has no say in the layout, so its changes are dropped. onDisable passes true
// to get past this check, since the parent must still be laid out again without the element's
// sizes.
void LayoutElement::setDirty(bool evenWhenDisabled) {
    if (!evenWhenDisabled && !isActiveAndEnabled()) return;
    LayoutRebuild::markForRebuild(asRect(transform()));
}

} // namespace engine::ui

using engine::ui::LayoutElement;

// Sizes left at their default of -1 count as not set.
VESK_SERIALIZED_COMPONENT(engine::ui::LayoutElement, "Engine.UI.LayoutElement") {
    fields.add("ignoreLayout", &LayoutElement::ignoreLayout, &LayoutElement::setIgnoreLayout)
        .add("minWidth", &LayoutElement::minWidth, &LayoutElement::setMinWidth)
        .add("minHeight", &LayoutElement::minHeight, &LayoutElement::setMinHeight)
        .add("preferredWidth", &LayoutElement::preferredWidth, &LayoutElement::setPreferredWidth)
        .add("preferredHeight", &LayoutElement::preferredHeight, &LayoutElement::setPreferredHeight)
        .add("flexibleWidth", &LayoutElement::flexibleWidth, &LayoutElement::setFlexibleWidth)
        .add("flexibleHeight", &LayoutElement::flexibleHeight, &LayoutElement::setFlexibleHeight)
        .add("layoutPriority", &LayoutElement::layoutPriority, &LayoutElement::setLayoutPriority);
}
