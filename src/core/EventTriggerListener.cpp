#include "core/EventTriggerListener.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"

namespace Client::Library {

EventTriggerListener* EventTriggerListener::Get(engine::SceneObject* go) {
    if (!go) return nullptr;
    if (auto* l = go->getComponent<EventTriggerListener>()) return l;
    return go->addComponent<EventTriggerListener>();
}

} // namespace Client::Library

VESK_SERIALIZED_COMPONENT(Client::Library::EventTriggerListener, "Client.Library.EventTriggerListener",
                          engine::ui::EventTrigger) {}
