/*
 * Derives a mask's stencil depth from the hierarchy on each call, with nothing cached; enabling
 * and disabling only join and leave the MaskPass.
 */
#include "engine/ui/mask/StencilMask.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/ui/mask/MaskPass.h"

namespace engine::ui {

Graphic* StencilMask::graphic() const {
    SceneObject* so = sceneObject();
    if (!so) return nullptr;
    for (const auto& c : so->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !g->isDestroyed()) return g;
    return nullptr;
}

bool StencilMask::maskEnabled() const {
    const Graphic* g = graphic();
    // The graphic has to be active and enabled itself; graphic() returns the first one not
    // destroyed, even a disabled one, and that turns the mask off.
    return isActiveAndEnabled() && g && g->isActiveAndEnabled();
}

int StencilMask::depth() const {
    if (!maskEnabled()) return 0;
    int d = 1;
    const Transform* t = transform();
    for (t = t ? t->parent() : nullptr; t; t = t->parent())
        if (SceneObject* so = t->sceneObject())
            for (const auto& c : so->components())
                if (auto* m = dynamic_cast<StencilMask*>(c.get()); m && m->maskEnabled()) {
                    // An object adds one level at most, so the walk leaves its components at the
                    // first enabled mask; two such objects above give depth 3.
                    ++d;
                    break;
                }
    return d;
}

void StencilMask::onEnable() { MaskPass::add(this); }
void StencilMask::onDisable() { MaskPass::remove(this); }

} // namespace engine::ui

using engine::ui::StencilMask;

VESK_SERIALIZED_COMPONENT(engine::ui::StencilMask, "Engine.UI.StencilMask") {
    fields.add("showMaskGraphic", &StencilMask::showMaskGraphic, &StencilMask::setShowMaskGraphic);
}
