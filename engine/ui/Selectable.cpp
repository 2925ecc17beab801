#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine::ui {

Selectable::Selectable(const Selectable& o)
    : UIBehaviour(o), m_interactable(o.m_interactable), m_targetGraphic(o.m_targetGraphic),
      m_transition(o.m_transition), m_colors(o.m_colors), m_spriteState(o.m_spriteState), m_triggers(o.m_triggers) {}

void Selectable::setInteractable(bool v) {
    if (v == m_interactable) return;
    m_interactable = v;
    evaluateAndTransition();
}

void Selectable::setTargetGraphic(Graphic* g) {
    m_targetGraphic = Ref<Graphic>(g);
    evaluateAndTransition();
}

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic()); }

void Selectable::setTransition(Transition t) {
    if (t == m_transition) return;
    m_transition = t;
    evaluateAndTransition();
}

void Selectable::setColors(const ColorBlock& c) {
    m_colors = c;
    evaluateAndTransition();
}

void Selectable::setSpriteState(const SpriteState& s) {
    m_spriteState = s;
    evaluateAndTransition();
}

bool Selectable::isInteractable() const { return m_groupsAllow && m_interactable; }

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!isInteractable()) return SelectionState::Disabled;
    if (m_down && m_inside) return SelectionState::Pressed;
    if (m_inside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::evaluateAndTransition() {
    if (!isActiveAndEnabled()) return;
    const SelectionState s = currentSelectionState();
    switch (m_transition) {
    case Transition::None: break;
    case Transition::ColorTint:
        if (Graphic* g = targetGraphic()) {
            Color c = m_colors.normalColor;
            if (s == SelectionState::Highlighted) c = m_colors.highlightedColor;
            else if (s == SelectionState::Pressed) c = m_colors.pressedColor;
            else if (s == SelectionState::Selected) c = m_colors.selectedColor;
            else if (s == SelectionState::Disabled) c = m_colors.disabledColor;
            g->crossFadeColor(c * m_colors.colorMultiplier);
        }
        break;
    case Transition::SpriteSwap:
        if (Image* img = image()) {
            std::shared_ptr<Sprite> sp;
            if (s == SelectionState::Highlighted) sp = m_spriteState.highlightedSprite;
            else if (s == SelectionState::Pressed) sp = m_spriteState.pressedSprite;
            else if (s == SelectionState::Selected) sp = m_spriteState.selectedSprite;
            else if (s == SelectionState::Disabled) sp = m_spriteState.disabledSprite;
            img->setOverrideSprite(sp);
        }
        break;
    case Transition::Animation:
        switch (s) {
        case SelectionState::Normal: m_appliedTrigger = m_triggers.normalTrigger; break;
        case SelectionState::Highlighted: m_appliedTrigger = m_triggers.highlightedTrigger; break;
        case SelectionState::Pressed: m_appliedTrigger = m_triggers.pressedTrigger; break;
        case SelectionState::Selected: m_appliedTrigger = m_triggers.selectedTrigger; break;
        case SelectionState::Disabled: m_appliedTrigger = m_triggers.disabledTrigger; break;
        }
        break;
    }
}

void Selectable::handlePointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    m_down = true;
    evaluateAndTransition();
}

void Selectable::handlePointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    m_down = false;
    evaluateAndTransition();
}

void Selectable::handlePointerEnter(PointerEventData&) {
    m_inside = true;
    evaluateAndTransition();
}

void Selectable::handlePointerExit(PointerEventData&) {
    m_inside = false;
    evaluateAndTransition();
}

void Selectable::onEnable() {
    m_groupsAllow = CanvasGroup::groupsAllowInteraction(transform());
    evaluateAndTransition();
}

void Selectable::onDisable() {
    m_inside = false;
    m_down = false;
    if (m_transition == Transition::ColorTint)
        if (Graphic* g = targetGraphic()) g->crossFadeColor(Color::white());
    if (m_transition == Transition::SpriteSwap)
        if (Image* img = image()) img->setOverrideSprite(nullptr);
}

void Selectable::onCanvasGroupChanged() {
    const bool allow = CanvasGroup::groupsAllowInteraction(transform());
    if (allow == m_groupsAllow) return;
    m_groupsAllow = allow;
    evaluateAndTransition();
}

} // namespace engine::ui

using engine::ui::Selectable;

VESK_SERIALIZED_COMPONENT(engine::ui::Selectable, "Engine.UI.Selectable") {
    using CB = Selectable::ColorBlock;
    auto color = [&](const char* name, engine::Color CB::*member) {
        fields.add(
            name, [member](const Selectable& s) { return s.colors().*member; },
            [member](Selectable& s, engine::Color c) {
                CB b = s.colors();
                b.*member = c;
                s.setColors(b);
            });
    };
    fields.add("interactable", &Selectable::interactable, &Selectable::setInteractable)
        .add("targetGraphic", &Selectable::targetGraphic, &Selectable::setTargetGraphic)
        .enumeration("transition", &Selectable::transition, &Selectable::setTransition,
                     {{"None", Selectable::Transition::None},
                      {"ColorTint", Selectable::Transition::ColorTint},
                      {"SpriteSwap", Selectable::Transition::SpriteSwap},
                      {"Animation", Selectable::Transition::Animation}});
    color("normalColor", &CB::normalColor);
    color("highlightedColor", &CB::highlightedColor);
    color("pressedColor", &CB::pressedColor);
    color("selectedColor", &CB::selectedColor);
    color("disabledColor", &CB::disabledColor);
    fields.add(
        "colorMultiplier", [](const Selectable& s) { return s.colors().colorMultiplier; },
        [](Selectable& s, float v) {
            auto b = s.colors();
            b.colorMultiplier = v;
            s.setColors(b);
        });
    using SS = Selectable::SpriteState;
    auto sprite = [&](const char* name, std::shared_ptr<engine::Sprite> SS::*member) {
        fields.add(
            name, [member](const Selectable& s) { return s.spriteState().*member; },
            [member](Selectable& s, std::shared_ptr<engine::Sprite> v) {
                SS st = s.spriteState();
                st.*member = std::move(v);
                s.setSpriteState(st);
            });
    };
    sprite("highlightedSprite", &SS::highlightedSprite);
    sprite("pressedSprite", &SS::pressedSprite);
    sprite("selectedSprite", &SS::selectedSprite);
    sprite("disabledSprite", &SS::disabledSprite);
}
