#pragma once
// Selectable: the base of controls. It follows the pointer (inside, down)
// and its interactability (its own flag and the canvas groups above) into a
// selection state, and applies the transition for that state as state only:
// the target graphic's cross-fade colour (colour tint), the target image's
// override sprite (sprite swap) or the name of the trigger (animation).
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

#include <memory>
#include <string>

namespace engine::ui {

class Image;

class Selectable : public UIBehaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
    struct ColorBlock {
        Color normalColor{1, 1, 1, 1};
        Color highlightedColor{0.961f, 0.961f, 0.961f, 1};
        Color pressedColor{0.784f, 0.784f, 0.784f, 1};
        Color selectedColor{0.961f, 0.961f, 0.961f, 1};
        Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
        float colorMultiplier = 1.0f;
        float fadeDuration = 0.1f;
    };
    struct SpriteState {
        std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
    };
    struct AnimationTriggers {
        std::string normalTrigger = "Normal", highlightedTrigger = "Highlighted", pressedTrigger = "Pressed",
                    selectedTrigger = "Selected", disabledTrigger = "Disabled";
    };

    Selectable() = default;
    Selectable(const Selectable& o);

    bool interactable() const { return m_interactable; }
    void setInteractable(bool v);
    Graphic* targetGraphic() const { return m_targetGraphic.get(); }
    void setTargetGraphic(Graphic* g);
    // The target graphic when it is an image.
    Image* image() const;
    Transition transition() const { return m_transition; }
    void setTransition(Transition t);
    const ColorBlock& colors() const { return m_colors; }
    void setColors(const ColorBlock& c);
    const SpriteState& spriteState() const { return m_spriteState; }
    void setSpriteState(const SpriteState& s);
    const AnimationTriggers& animationTriggers() const { return m_triggers; }
    void setAnimationTriggers(const AnimationTriggers& t) { m_triggers = t; }

    // Own flag and every enabled canvas group above allow interaction.
    virtual bool isInteractable() const;
    bool isPointerInside() const { return m_inside; }
    bool isPointerDown() const { return m_down; }
    SelectionState currentSelectionState() const;
    // Name of the animation trigger last applied ("" until one is).
    const std::string& appliedTrigger() const { return m_appliedTrigger; }

    void handlePointerDown(PointerEventData& e) override;
    void handlePointerUp(PointerEventData& e) override;
    void handlePointerEnter(PointerEventData& e) override;
    void handlePointerExit(PointerEventData& e) override;

    void onEnable() override;
    void onDisable() override;
    void onCanvasGroupChanged() override;

protected:
    // Applies the transition of the current state (state only, no fading).
    void evaluateAndTransition();

private:
    bool m_interactable = true;
    Ref<Graphic> m_targetGraphic;
    Transition m_transition = Transition::ColorTint;
    ColorBlock m_colors;
    SpriteState m_spriteState;
    AnimationTriggers m_triggers;
    bool m_groupsAllow = true;
    bool m_inside = false;
    bool m_down = false;
    std::string m_appliedTrigger;
};

} // namespace engine::ui
