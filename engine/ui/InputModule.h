#pragma once
// InputModule: turns the frame's touches (or, with no touch, the mouse) into
// pointer events, on the object of the event system that runs it.
//
// Press: the pointer enters the object under it (enter goes to that object
// and its parents up to the common root with the previous one), down goes
// up the hierarchy to the first down handler (the click handler when none),
// and the first drag handler up the hierarchy gets initialize-potential-drag.
// Move: exit and enter follow the object under the pointer (mouse always,
// touches while down). Drag: once the pointer has moved pixelDragThreshold
// pixels from the press the drag object gets begin-drag; from then the press
// object (when it is not the drag object) gets up and loses its click, and
// the drag object gets drag on every move. Release: up to the press object,
// click when the release is over the press's click handler and the press is
// still eligible, drop up the hierarchy under the pointer when dragging,
// end-drag; a touch then exits. Scroll (mouse): up the hierarchy to the
// first scroll handler.
#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

#include <memory>
#include <utility>
#include <vector>

namespace engine::ui {

class EventSystem;

class InputModule : public UIBehaviour {
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    // Processes one frame of input (called by the event system).
    void process();
    // Pointer data of a pointer id; null when that pointer is not tracked.
    PointerEventData* pointerData(int pointerId) const;
    bool isPointerOverGameObject(int pointerId) const;

private:
    struct ButtonState {
        bool pressed = false;
        bool released = false;
    };
    std::shared_ptr<PointerEventData> data(int id, bool& created);
    void removeData(int id);
    void raycast(PointerEventData& e);
    void processTouches();
    void processMouse();
    void processPress(PointerEventData& e, bool pressed, bool released, bool isTouch);
    void processMove(PointerEventData& e);
    void processDrag(PointerEventData& e);
    void exitAndEnter(PointerEventData& e, SceneObject* newEnter);

    EventSystem* system() const;

    std::vector<std::pair<int, std::shared_ptr<PointerEventData>>> m_pointers; // in order of first use
    std::vector<RaycastResult> m_results;
};

} // namespace engine::ui
