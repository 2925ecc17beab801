#pragma once
// What a component handles of the event system: it derives from the handler
// classes of the kinds it takes. The event system calls them on enabled
// components of active objects only.
#include "engine/ui/EventData.h"

namespace engine::ui {

enum class PointerEventKind {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Drop,
    Scroll,
};

struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void handlePointerEnter(PointerEventData& e) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void handlePointerExit(PointerEventData& e) = 0;
};
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void handlePointerDown(PointerEventData& e) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void handlePointerUp(PointerEventData& e) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void handlePointerClick(PointerEventData& e) = 0;
};
// Told at press time that a drag may follow (before any drag threshold).
struct InitializePotentialDragHandler {
    virtual ~InitializePotentialDragHandler() = default;
    virtual void handleInitializePotentialDrag(PointerEventData& e) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void handleBeginDrag(PointerEventData& e) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void handleDrag(PointerEventData& e) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void handleEndDrag(PointerEventData& e) = 0;
};
struct DropHandler {
    virtual ~DropHandler() = default;
    virtual void handleDrop(PointerEventData& e) = 0;
};
struct ScrollHandler {
    virtual ~ScrollHandler() = default;
    virtual void handleScroll(PointerEventData& e) = 0;
};

} // namespace engine::ui
