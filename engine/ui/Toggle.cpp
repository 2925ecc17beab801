#include "engine/ui/Toggle.h"

#include "engine/core/Serialized.h"

#include <algorithm>

namespace engine::ui {

Toggle::Toggle(const Toggle& o)
    : Selectable(o), m_isOn(o.m_isOn), m_graphic(o.m_graphic), m_group(o.m_group), m_transition(o.m_transition),
      m_onValueChanged(std::make_shared<ToggleEvent>()) {}

void Toggle::setGraphic(Graphic* g) {
    m_graphic = Ref<Graphic>(g);
    applyGraphic();
}

void Toggle::setGroup(ToggleGroup* g) {
    if (ToggleGroup* old = m_group.get()) old->unregisterToggle(this);
    m_group = Ref<ToggleGroup>(g);
    if (g && isActiveAndEnabled()) {
        g->registerToggle(this);
        if (m_isOn) g->notifyToggleOn(this);
    }
}

void Toggle::set(bool value, bool notify) {
    if (value == m_isOn) return;
    ToggleGroup* g = isActiveAndEnabled() ? m_group.get() : nullptr;
    if (g && !value && !g->allowSwitchOff()) {
        // The last one on stays on, and a listener still hears the value it
        // keeps: a click on the selected tab is a click.
        bool other = false;
        for (Toggle* t : g->activeToggles()) other = other || t != this;
        if (!other) {
            if (notify) m_onValueChanged->invoke(true);
            return;
        }
    }
    m_isOn = value;
    if (g && value) g->notifyToggleOn(this, notify);
    applyGraphic();
    if (notify) m_onValueChanged->invoke(m_isOn);
}

void Toggle::applyGraphic() {
    if (Graphic* g = graphic()) g->crossFadeAlpha(m_isOn ? 1.0f : 0.0f);
}

void Toggle::handlePointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    if (!isActive() || !isInteractable()) return;
    setIsOn(!m_isOn);
}

void Toggle::onEnable() {
    Selectable::onEnable();
    if (ToggleGroup* g = m_group.get()) {
        g->registerToggle(this);
        if (m_isOn) g->notifyToggleOn(this, false);
    }
    applyGraphic();
}

void Toggle::onDisable() {
    if (ToggleGroup* g = m_group.get()) g->unregisterToggle(this);
    Selectable::onDisable();
}

bool ToggleGroup::anyTogglesOn() const { return !activeToggles().empty(); }

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : m_toggles)
        if (Toggle* t = r.get(); t && t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    const bool old = m_allowSwitchOff;
    m_allowSwitchOff = true;
    for (Toggle* t : activeToggles()) {
        if (notify) t->setIsOn(false);
        else t->setIsOnWithoutNotify(false);
    }
    m_allowSwitchOff = old;
}

void ToggleGroup::registerToggle(Toggle* t) {
    for (const auto& r : m_toggles)
        if (r.get() == t) return;
    m_toggles.push_back(Ref<Toggle>(t));
}

void ToggleGroup::unregisterToggle(Toggle* t) {
    m_toggles.erase(std::remove_if(m_toggles.begin(), m_toggles.end(),
                                   [t](const Ref<Toggle>& r) { return !r.get() || r.get() == t; }),
                    m_toggles.end());
}

void ToggleGroup::notifyToggleOn(Toggle* on, bool notify) {
    auto list = m_toggles;
    for (const auto& r : list)
        if (Toggle* t = r.get(); t && t != on && t->isOn()) {
            if (notify) t->setIsOn(false);
            else t->setIsOnWithoutNotify(false);
        }
}

} // namespace engine::ui

using engine::ui::Toggle;
using engine::ui::ToggleGroup;

VESK_SERIALIZED_COMPONENT(engine::ui::Toggle, "Engine.UI.Toggle", engine::ui::Selectable) {
    fields.add("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify)
        .add("graphic", &Toggle::graphic, &Toggle::setGraphic)
        .add("group", &Toggle::group, &Toggle::setGroup)
        .enumeration("toggleTransition", &Toggle::toggleTransition, &Toggle::setToggleTransition,
                     {{"None", Toggle::ToggleTransition::None}, {"Fade", Toggle::ToggleTransition::Fade}});
}

VESK_SERIALIZED_COMPONENT(engine::ui::ToggleGroup, "Engine.UI.ToggleGroup") {
    fields.add("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::setAllowSwitchOff);
}
