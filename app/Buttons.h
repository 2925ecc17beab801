#pragma once
// The buttons a player sees: every shown object with a button of the engine
// (engine::ui::Button) or of the game (ButtonZuzeva), with its caption, its
// panel, and whether it can be clicked now; and pressing one as a player's
// tap does (pointer down, up and click on it). Main thread only.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <string>
#include <vector>

namespace vesk_app {

struct ShownButton {
    engine::Ref<engine::SceneObject> object;
    std::string path;  // "Canvas/UIStartConnectErrorPanel(Clone)/RetryBtn"
    std::string panel; // the panel's name, else the object's name
    std::string label; // its caption ("" when it has none)
};

// The shown buttons, in creation order.
std::vector<ShownButton> shownButtons();
// "Canvas/UIUpdate(Clone)/Status", and the name of the panel it is on ("" when none).
std::string pathOf(engine::SceneObject* object, std::string* panel = nullptr);
// The button object an object sits on or under (null when none).
engine::SceneObject* buttonAbove(engine::SceneObject* object);
// Shown, enabled and (for engine buttons) interactable.
bool clickable(engine::SceneObject* button);
// Taps the button; false (nothing sent) when it cannot be clicked.
bool press(engine::SceneObject* button);

} // namespace vesk_app
