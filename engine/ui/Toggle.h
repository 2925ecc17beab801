#pragma once
// Toggle: a selectable that switches isOn on a left-button click while
// active and interactable, shows its graphic (the check mark) only when on
// (state only: the graphic's cross-fade alpha), and tells its onValueChanged
// listeners. In a group, turning one on turns the others off, and the last
// one on cannot be turned off unless the group allows switching off.
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <memory>
#include <vector>

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
public:
    enum class ToggleTransition { None, Fade };
    using ToggleEvent = UiEvent<bool>;

    Toggle() : m_onValueChanged(std::make_shared<ToggleEvent>()) {}
    Toggle(const Toggle& o);

    bool isOn() const { return m_isOn; }
    void setIsOn(bool v) { set(v, true); }
    void setIsOnWithoutNotify(bool v) { set(v, false); }
    Graphic* graphic() const { return m_graphic.get(); }
    void setGraphic(Graphic* g);
    ToggleGroup* group() const { return m_group.get(); }
    void setGroup(ToggleGroup* g);
    ToggleTransition toggleTransition() const { return m_transition; }
    void setToggleTransition(ToggleTransition t) { m_transition = t; }
    const std::shared_ptr<ToggleEvent>& onValueChanged() const { return m_onValueChanged; }

    void handlePointerClick(PointerEventData& e) override;
    void onEnable() override;
    void onDisable() override;

private:
    void set(bool value, bool notify);
    void applyGraphic();

    bool m_isOn = true;
    Ref<Graphic> m_graphic;
    Ref<ToggleGroup> m_group;
    ToggleTransition m_transition = ToggleTransition::Fade;
    std::shared_ptr<ToggleEvent> m_onValueChanged;
};

class ToggleGroup : public UIBehaviour {
public:
    bool allowSwitchOff() const { return m_allowSwitchOff; }
    void setAllowSwitchOff(bool v) { m_allowSwitchOff = v; }
    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;
    void setAllTogglesOff(bool notify = true);

    // Toggle bookkeeping.
    void registerToggle(Toggle* t);
    void unregisterToggle(Toggle* t);
    void notifyToggleOn(Toggle* t, bool notify = true);

private:
    bool m_allowSwitchOff = false;
    std::vector<Ref<Toggle>> m_toggles;
};

} // namespace engine::ui
