#pragma once
// EventTrigger: takes every pointer event kind and runs the callbacks of its
// entries for that kind, in entry order. Being a handler of every kind, it
// catches the events that bubble up to its object.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UiEvent.h"

#include <memory>
#include <vector>

namespace engine::ui {

class EventTrigger : public UIBehaviour,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public DropHandler,
                     public ScrollHandler {
public:
    using TriggerEvent = UiEvent<PointerEventData*>;
    struct Entry {
        PointerEventKind eventID = PointerEventKind::PointerClick;
        std::shared_ptr<TriggerEvent> callback = std::make_shared<TriggerEvent>();
    };

    EventTrigger() = default;
    // A copy starts without entries (their callbacks are code).
    EventTrigger(const EventTrigger& o) : UIBehaviour(o) {}

    std::vector<Entry>& triggers() { return m_triggers; }
    // The entry of a kind, added when missing.
    TriggerEvent& entry(PointerEventKind kind);

    void handlePointerEnter(PointerEventData& e) override { run(PointerEventKind::PointerEnter, e); }
    void handlePointerExit(PointerEventData& e) override { run(PointerEventKind::PointerExit, e); }
    void handlePointerDown(PointerEventData& e) override { run(PointerEventKind::PointerDown, e); }
    void handlePointerUp(PointerEventData& e) override { run(PointerEventKind::PointerUp, e); }
    void handlePointerClick(PointerEventData& e) override { run(PointerEventKind::PointerClick, e); }
    void handleInitializePotentialDrag(PointerEventData& e) override {
        run(PointerEventKind::InitializePotentialDrag, e);
    }
    void handleBeginDrag(PointerEventData& e) override { run(PointerEventKind::BeginDrag, e); }
    void handleDrag(PointerEventData& e) override { run(PointerEventKind::Drag, e); }
    void handleEndDrag(PointerEventData& e) override { run(PointerEventKind::EndDrag, e); }
    void handleDrop(PointerEventData& e) override { run(PointerEventKind::Drop, e); }
    void handleScroll(PointerEventData& e) override { run(PointerEventKind::Scroll, e); }

protected:
    void run(PointerEventKind kind, PointerEventData& e);

private:
    std::vector<Entry> m_triggers;
};

} // namespace engine::ui
