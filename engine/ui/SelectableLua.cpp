#include "engine/ui/Selectable.h"

#include "engine/lua/Lua.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiEventLua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUISelectable) {
    using namespace engine::ui;
    bindUiEvent<>(lua, "Engine.UI.UIEvent");
    bindUiEvent<bool>(lua, "Engine.UI.UIEventBool");
    lua.bindClass<Selectable>("Engine.UI.Selectable")
        .base<UIBehaviour>()
        .enumeration<Selectable::Transition>("Transition", {{"None", Selectable::Transition::None},
                                                            {"ColorTint", Selectable::Transition::ColorTint},
                                                            {"SpriteSwap", Selectable::Transition::SpriteSwap},
                                                            {"Animation", Selectable::Transition::Animation}})
        .enumeration<Selectable::SelectionState>("SelectionState",
                                                 {{"Normal", Selectable::SelectionState::Normal},
                                                  {"Highlighted", Selectable::SelectionState::Highlighted},
                                                  {"Pressed", Selectable::SelectionState::Pressed},
                                                  {"Selected", Selectable::SelectionState::Selected},
                                                  {"Disabled", Selectable::SelectionState::Disabled}})
        .property("interactable", &Selectable::interactable, &Selectable::setInteractable)
        .property("targetGraphic", &Selectable::targetGraphic, &Selectable::setTargetGraphic)
        .property("image", &Selectable::image)
        .property("transition", &Selectable::transition, &Selectable::setTransition)
        .property("currentSelectionState", &Selectable::currentSelectionState)
        .property("isPointerInside", &Selectable::isPointerInside)
        .property("isPointerDown", &Selectable::isPointerDown)
        .method("IsInteractable", &Selectable::isInteractable);
    lua.bindClass<Button>("Engine.UI.Button").base<Selectable>().property("onClick", &Button::onClick);
    lua.bindClass<Toggle>("Engine.UI.Toggle")
        .base<Selectable>()
        .property("isOn", &Toggle::isOn, &Toggle::setIsOn)
        .property("graphic", &Toggle::graphic, &Toggle::setGraphic)
        .property("group", &Toggle::group, &Toggle::setGroup)
        .property("onValueChanged", &Toggle::onValueChanged)
        .method("SetIsOnWithoutNotify", &Toggle::setIsOnWithoutNotify);
    lua.bindClass<ToggleGroup>("Engine.UI.ToggleGroup")
        .base<UIBehaviour>()
        .property("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::setAllowSwitchOff)
        .method("AnyTogglesOn", &ToggleGroup::anyTogglesOn)
        .method("SetAllTogglesOff", [](ToggleGroup& g) { g.setAllTogglesOff(true); });
}
} // namespace
