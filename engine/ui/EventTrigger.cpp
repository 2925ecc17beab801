#include "engine/ui/EventTrigger.h"

#include "engine/core/Serialized.h"

namespace engine::ui {

EventTrigger::TriggerEvent& EventTrigger::entry(PointerEventKind kind) {
    for (auto& t : m_triggers)
        if (t.eventID == kind) return *t.callback;
    m_triggers.push_back(Entry{kind, std::make_shared<TriggerEvent>()});
    return *m_triggers.back().callback;
}

void EventTrigger::run(PointerEventKind kind, PointerEventData& e) {
    auto entries = m_triggers; // a callback may change the list
    for (auto& t : entries)
        if (t.eventID == kind && t.callback) t.callback->invoke(&e);
}

} // namespace engine::ui

VESK_SERIALIZED_COMPONENT(engine::ui::EventTrigger, "Engine.UI.EventTrigger") {}
