#pragma once
// Pointer-event relay for UI elements: scripts set the click, down and up
// callbacks; each handler calls its callback with the event data when it is
// set and does nothing else (the trigger entries of the base do not run).
#include "engine/ui/EventTrigger.h"

#include <functional>

namespace engine {
class SceneObject;
}

namespace Client::Library {

using OnPointerClickDelegate = std::function<void(engine::ui::PointerEventData*)>;
using OnPointerUpDelegate = std::function<void(engine::ui::PointerEventData*)>;
using OnPointerDownDelegate = std::function<void(engine::ui::PointerEventData*)>;

class EventTriggerListener : public engine::ui::EventTrigger {
public:
    OnPointerClickDelegate onPointerClick;
    OnPointerUpDelegate onPointerUp;
    OnPointerDownDelegate onPointerDown;

    // The listener on go, added when it has none.
    static EventTriggerListener* Get(engine::SceneObject* go);

    void handlePointerClick(engine::ui::PointerEventData& e) override {
        if (onPointerClick) onPointerClick(&e);
    }
    void handlePointerDown(engine::ui::PointerEventData& e) override {
        if (onPointerDown) onPointerDown(&e);
    }
    void handlePointerUp(engine::ui::PointerEventData& e) override {
        if (onPointerUp) onPointerUp(&e);
    }
};

} // namespace Client::Library
