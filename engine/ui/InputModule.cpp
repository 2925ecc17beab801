/*
 * Turns the state of touches or the mouse into pointer events on scene objects. Each finger or
 * mouse button has a PointerEventData that lasts between calls of process and remembers what was
 * pressed, dragged and hovered. For each pointer the position and raycast hit are refreshed first,
 * since processPress, processMove and processDrag all work from them. The press step runs before
 * the drag step, because it chooses the object that may be dragged.
 */
#include "engine/ui/InputModule.h"

#include "engine/core/Serialized.h"
#include "engine/input/Input.h"
#include "engine/runtime/Time.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace engine::ui {

namespace {
// Finds the nearest transform that both objects have on their way to the root, themselves
// included; null when either is missing or they share none.
Transform* commonRoot(SceneObject* a, SceneObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* ta = a->transform(); ta; ta = ta->parent())
        for (Transform* tb = b->transform(); tb; tb = tb->parent())
            if (ta == tb) return ta;
    return nullptr;
}
constexpr float kDoubleClickTime = 0.3f;
} // namespace

EventSystem* InputModule::system() const { return getComponent<EventSystem>(); }

std::shared_ptr<PointerEventData> InputModule::data(int id, bool& created) {
    for (auto& [pid, d] : m_pointers)
        if (pid == id) {
            created = false;
            return d;
        }
    // The caller learns that the data is new, so it can set a starting position before taking a
    // delta.
    created = true;
    auto d = std::make_shared<PointerEventData>(system());
    d->pointerId = id;
    m_pointers.emplace_back(id, d);
    return d;
}

void InputModule::removeData(int id) {
    m_pointers.erase(std::remove_if(m_pointers.begin(), m_pointers.end(),
                                    [id](const auto& p) { return p.first == id; }),
                     m_pointers.end());
}

PointerEventData* InputModule::pointerData(int id) const {
    for (const auto& [pid, d] : m_pointers)
        if (pid == id) return d.get();
    return nullptr;
}

bool InputModule::isPointerOverGameObject(int id) const {
    PointerEventData* d = pointerData(id);
    return d && d->pointerEnter.get() != nullptr;
}

void InputModule::raycast(PointerEventData& e) {
    e.pointerCurrentRaycast.clear();
    EventSystem* sys = system();
    if (!sys) return;
    sys->raycastAll(e, m_results);
    // Takes the first hit whose object still exists. The list is emptied afterwards so no old hits
    // are kept between calls.
    for (const auto& r : m_results)
        if (r.object()) {
            e.pointerCurrentRaycast = r;
            break;
        }
    m_results.clear();
}

void InputModule::process() {
    // Touches take precedence: while there is one, the mouse is not processed.
    if (Input::touchCount() > 0) processTouches();
    else if (Input::mousePresent()) processMouse();
}

void InputModule::processTouches() {
    const std::vector<Touch> touches = Input::touches();
    for (const Touch& t : touches) {
        bool created = false;
        // The shared pointer keeps the data alive through the handlers, even after removeData
        // drops it from the list.
        auto keep = data(t.fingerId, created);
        PointerEventData& e = *keep;
        const bool pressed = t.phase == TouchPhase::Began;
        const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        e.reset();
        // A finger first seen in a phase other than Began gets a zero delta instead of a jump from
        // the default position.
        if (created) e.position = t.position;
        e.delta = pressed ? glm::vec2(0.0f) : t.position - e.position;
        e.position = t.position;
        e.button = PointerButton::Left;
        // A cancelled touch has no object under it, so its release is processed over nothing.
        if (t.phase == TouchPhase::Canceled) e.pointerCurrentRaycast.clear();
        else raycast(e);
        processPress(e, pressed, released, true);
        if (!released) {
            processMove(e);
            processDrag(e);
        } else {
            // Forgotten on release, so a later touch with the same id starts with fresh data.
            removeData(t.fingerId);
        }
    }
}

void InputModule::processMouse() {
    const glm::vec2 pos = Input::mousePosition();
    bool created = false;
    auto left = data(kMouseLeftId, created);
    left->reset();
    if (created) left->position = pos;
    left->delta = pos - left->position;
    left->position = pos;
    left->scrollDelta = Input::mouseScrollDelta();
    left->button = PointerButton::Left;
    raycast(*left);
    const int ids[3] = {kMouseLeftId, kMouseRightId, kMouseMiddleId};
    const PointerButton buttons[3] = {PointerButton::Left, PointerButton::Right, PointerButton::Middle};
    std::shared_ptr<PointerEventData> all[3] = {left, nullptr, nullptr};
    // One raycast serves all three buttons: right and middle copy the left button's position,
    // delta and hit. Their scroll delta is zeroed because the left button's data alone carries
    // scrolling. The index is also the button number passed to Input.
    for (int b = 1; b < 3; ++b) {
        all[b] = data(ids[b], created);
        PointerEventData& e = *all[b];
        e.reset();
        e.position = left->position;
        e.delta = left->delta;
        e.scrollDelta = glm::vec2(0.0f);
        e.pointerCurrentRaycast = left->pointerCurrentRaycast;
        e.button = buttons[b];
    }
    processPress(*left, Input::getMouseButtonDown(0), Input::getMouseButtonUp(0), false);
    processMove(*left);
    processDrag(*left);
    for (int b = 1; b < 3; ++b) {
        processPress(*all[b], Input::getMouseButtonDown(b), Input::getMouseButtonUp(b), false);
        processDrag(*all[b]);
    }
    if (left->isScrolling())
        EventDispatch::executeHierarchy(left->pointerCurrentRaycast.object(), *left, PointerEventKind::Scroll);
}

// Press and release can both be true in one call; the press is then handled first, so a quick
// click is complete.
void InputModule::processPress(PointerEventData& e, bool pressed, bool released, bool isTouch) {
    SceneObject* over = e.pointerCurrentRaycast.object();
    if (pressed) {
        e.eligibleForClick = true;
        e.delta = glm::vec2(0.0f);
        e.dragging = false;
        e.useDragThreshold = true;
        e.pressPosition = e.position;
        e.pointerPressRaycast = e.pointerCurrentRaycast;
        // A touch has no hover before it lands, so the enter events are sent ahead of PointerDown.
        if (isTouch && e.pointerEnter.get() != over) exitAndEnter(e, over);
        SceneObject* newPress = EventDispatch::executeHierarchy(over, e, PointerEventKind::PointerDown);
        SceneObject* newClick = EventDispatch::getEventHandler(over, PointerEventKind::PointerClick);
        // When nothing takes PointerDown, the click handler stands in as the pressed object, so it
        // still gets PointerUp and counts towards repeated clicks.
        if (!newPress) newPress = newClick;
        const float now = Time::unscaledTime();
        // Counts presses on the same object less than 0.3 seconds apart. Presses at 10.0 and 10.2
        // give 1 and 2; a third at 10.6 comes 0.4 later and starts again at 1. The comparison has
        // to come before clickTime and the pressed object are replaced.
        if (newPress && newPress == e.lastPress.get())
            e.clickCount = now - e.clickTime < kDoubleClickTime ? e.clickCount + 1 : 1;
        else e.clickCount = 1;
        e.clickTime = now;
        e.setPointerPress(newPress);
        e.rawPointerPress = Ref<SceneObject>(over);
        e.pointerClick = Ref<SceneObject>(newClick);
        e.pointerDrag = Ref<SceneObject>(EventDispatch::getEventHandler(over, PointerEventKind::Drag));
        if (SceneObject* drag = e.pointerDrag.get())
            EventDispatch::execute(drag, e, PointerEventKind::InitializePotentialDrag);
    }
    if (released) {
        EventDispatch::execute(e.pointerPress(), e, PointerEventKind::PointerUp);
        SceneObject* upClick = EventDispatch::getEventHandler(over, PointerEventKind::PointerClick);
        SceneObject* click = e.pointerClick.get();
        // A click needs the release over the same click handler as the press, with eligibility
        // intact. processDrag withdraws it only when the dragged object differs from the pressed
        // one.
        if (click && click == upClick && e.eligibleForClick)
            EventDispatch::execute(click, e, PointerEventKind::PointerClick);
        const bool wasDragging = e.pointerDrag.get() && e.dragging;
        if (wasDragging) EventDispatch::executeHierarchy(over, e, PointerEventKind::Drop);
        e.eligibleForClick = false;
        e.setPointerPress(nullptr);
        e.rawPointerPress = nullptr;
        e.pointerClick = nullptr;
        // Drop has been sent by now, and pointerDrag is cleared only after EndDrag, so both
        // handlers can still read what was dragged.
        if (wasDragging) EventDispatch::execute(e.pointerDrag.get(), e, PointerEventKind::EndDrag);
        e.dragging = false;
        e.pointerDrag = nullptr;
        // A lifted finger hovers nothing. The mouse's hover belongs to the
        // left button's data (its moves are processed there): a release of
        // the right or middle button leaves it alone.
        if (isTouch) exitAndEnter(e, nullptr);
        else if (e.pointerId == kMouseLeftId && over != e.pointerEnter.get()) exitAndEnter(e, over);
    }
}

void InputModule::processMove(PointerEventData& e) { exitAndEnter(e, e.pointerCurrentRaycast.object()); }

void InputModule::processDrag(PointerEventData& e) {
    SceneObject* drag = e.pointerDrag.get();
    if (!drag || !e.isPointerMoving()) return;
    if (!e.dragging) {
        const EventSystem* sys = system();
        const float threshold = sys ? static_cast<float>(sys->pixelDragThreshold()) : 10.0f;
        const glm::vec2 d = e.pressPosition - e.position;
        // Squared lengths avoid a square root. With a threshold of 10, a move of 6 by 8 from the
        // press point gives 100 against 100 and starts the drag; Drag follows BeginDrag in the
        // same call.
        if (!e.useDragThreshold || d.x * d.x + d.y * d.y >= threshold * threshold) {
            EventDispatch::execute(drag, e, PointerEventKind::BeginDrag);
            e.dragging = true;
        }
    }
    if (!e.dragging) return;
    // A drag taken by another object, such as a parent of the pressed one, ends the press: the
    // pressed object gets PointerUp and no click will follow. Clearing the press makes this happen
    // once.
    if (e.pointerPress() && e.pointerPress() != drag) {
        EventDispatch::execute(e.pointerPress(), e, PointerEventKind::PointerUp);
        e.eligibleForClick = false;
        e.setPointerPress(nullptr);
        e.rawPointerPress = nullptr;
    }
    // Read again from the event data, since a handler called above may have destroyed or replaced
    // the dragged object.
    EventDispatch::execute(e.pointerDrag.get(), e, PointerEventKind::Drag);
}

void InputModule::exitAndEnter(PointerEventData& e, SceneObject* newEnter) {
    SceneObject* old = e.pointerEnter.get();
    if (!newEnter || !old) {
        // The list is moved out before the handlers run, so changes they make to e.hovered cannot
        // disturb the loop.
        auto hovered = std::move(e.hovered);
        e.hovered.clear();
        for (auto& h : hovered) EventDispatch::execute(h.get(), e, PointerEventKind::PointerExit);
        if (!newEnter) {
            e.pointerEnter = nullptr;
            return;
        }
        // Also reached when the old object was destroyed: its surviving ancestors have just been
        // sent PointerExit, so the whole new chain is entered afresh.
        old = nullptr;
    }
    if (old == newEnter) return;
    // Only the parts of the two chains below the common ancestor get events. Moving between two
    // buttons of one panel exits the first and enters the second, while the panel hears nothing.
    Transform* common = commonRoot(old, newEnter);
    if (old)
        for (Transform* t = old->transform(); t && t != common; t = t->parent()) {
            SceneObject* so = t->sceneObject();
            EventDispatch::execute(so, e, PointerEventKind::PointerExit);
            e.hovered.erase(std::remove_if(e.hovered.begin(), e.hovered.end(),
                                           [so](const Ref<SceneObject>& r) { return r.get() == so || !r.get(); }),
                            e.hovered.end());
        }
    // Set before the enter events, so their handlers already see the new object as the one under
    // the pointer.
    e.pointerEnter = Ref<SceneObject>(newEnter);
    for (Transform* t = newEnter->transform(); t && t != common; t = t->parent()) {
        SceneObject* so = t->sceneObject();
        EventDispatch::execute(so, e, PointerEventKind::PointerEnter);
        e.hovered.push_back(Ref<SceneObject>(so));
    }
}

} // namespace engine::ui

// No fields are listed: pointer state lives only at run time.
VESK_SERIALIZED_COMPONENT(engine::ui::InputModule, "Engine.UI.InputModule") {}
