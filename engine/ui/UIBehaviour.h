#pragma once
// Base of UI components: hooks the UI calls on every UI component of an
// object when something around it changes.
#include "engine/core/Component.h"

namespace engine::ui {

class UIBehaviour : public Component {
public:
    bool isActive() const { return isActiveAndEnabled(); }
    // A canvas group on this object or above changed (alpha, interactable, blocks raycasts, enabled).
    virtual void onCanvasGroupChanged() {}
    // The rectangle of this object's rect transform changed size or shape.
    virtual void onRectTransformDimensionsChange() {}
};

} // namespace engine::ui
