#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"

namespace engine::ui {

void CanvasGroup::setAlpha(float a) {
    if (a == m_alpha) return;
    m_alpha = a;
    notifyChanged();
}
void CanvasGroup::setInteractable(bool v) {
    if (v == m_interactable) return;
    m_interactable = v;
    notifyChanged();
}
void CanvasGroup::setBlocksRaycasts(bool v) {
    if (v == m_blocksRaycasts) return;
    m_blocksRaycasts = v;
    notifyChanged();
}
void CanvasGroup::setIgnoreParentGroups(bool v) {
    if (v == m_ignoreParentGroups) return;
    m_ignoreParentGroups = v;
    notifyChanged();
}

bool CanvasGroup::isRaycastLocationValid(const glm::vec2&, const Camera*) const { return m_blocksRaycasts; }

bool CanvasGroup::groupsAllowInteraction(const Transform* t) {
    for (; t; t = t->parent()) {
        SceneObject* so = t->sceneObject();
        if (!so) break;
        bool stop = false;
        for (CanvasGroup* g : so->getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable()) return false;
            if (g->ignoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return true;
}

void CanvasGroup::notifyChanged() {
    SceneObject* so = sceneObject();
    if (!so) return;
    for (UIBehaviour* ui : so->getComponentsInChildren<UIBehaviour>(true))
        if (!ui->isDestroyed()) ui->onCanvasGroupChanged();
}

} // namespace engine::ui

using engine::ui::CanvasGroup;

VESK_SERIALIZED_COMPONENT(engine::ui::CanvasGroup, "Engine.UI.CanvasGroup") {
    fields.add("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha)
        .add("interactable", &CanvasGroup::interactable, &CanvasGroup::setInteractable)
        .add("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::setBlocksRaycasts)
        .add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::setIgnoreParentGroups);
}
