#pragma once
// CanvasGroup: alpha, interactability and raycast blocking for the object
// and everything below it. A group that ignores parent groups hides the
// groups above it. Every change tells the UI components below
// (onCanvasGroupChanged).
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class CanvasGroup : public UIBehaviour, public RaycastFilter {
public:
    float alpha() const { return m_alpha; }
    void setAlpha(float a);
    bool interactable() const { return m_interactable; }
    void setInteractable(bool v);
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void setBlocksRaycasts(bool v);
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void setIgnoreParentGroups(bool v);

    // Refuses raycasts while blocksRaycasts is off.
    bool isRaycastLocationValid(const glm::vec2& screenPoint, const Camera* eventCamera) const override;

    // Interactability the groups on t and above allow (enabled groups only).
    static bool groupsAllowInteraction(const Transform* t);

    void onEnable() override { notifyChanged(); }
    void onDisable() override { notifyChanged(); }

private:
    void notifyChanged();
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

} // namespace engine::ui
