/*
 * Queues injected input and plays it back frame by frame. The inject methods only append to a
 * shared pending queue (mouse ones also mark the mouse present); the state queries, apart from
 * mousePresent, first call advance, which on the first read of a frame clears the one-frame
 * results and applies queued events. Later reads in that frame see the same state, and input
 * injected after the first read waits for a later frame.
 */
#include "engine/input/Input.h"

#include "engine/runtime/Time.h"

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

namespace engine {

namespace {

struct Event {
    enum Kind { TouchEvent, MouseMove, MouseButton, Scroll, Key } kind;
    int id = 0; // finger, button or key
    TouchPhase phase = TouchPhase::Began;
    bool pressed = false;
    glm::vec2 value{0.0f};
};

struct InputState {
    long frame = -1;
    std::deque<Event> pending;
    std::vector<Touch> touches;
    bool mousePresent = false;
    glm::vec2 mouse{0.0f};
    glm::vec2 scroll{0.0f};
    bool held[3] = {false, false, false};
    bool down[3] = {false, false, false};
    bool up[3] = {false, false, false};
    std::set<int> keysHeld, keysDown, keysUp;
};

// Built on first use, so input may be injected before any other setup has run.
InputState& st() {
    static InputState s;
    return s;
}

void applyTouch(InputState& s, const Event& e) {
    auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == e.id; });
    if (e.phase == TouchPhase::Began) {
        // A second Began for a finger already down replaces its touch: the new one goes to the
        // back of the list with no delta.
        if (it != s.touches.end()) s.touches.erase(it);
        Touch t;
        t.fingerId = e.id;
        t.position = e.value;
        t.phase = TouchPhase::Began;
        s.touches.push_back(t);
        return;
    }
    if (it == s.touches.end()) return; // a finger that never went down
    // Needs the old position, so it comes before the overwrite: from (100, 200) to (110, 195) the
    // delta is (10, -5).
    it->deltaPosition = e.value - it->position;
    it->position = e.value;
    it->phase = e.phase;
}

// Starts a new frame when the frame counter has moved since the last read.
void advance() {
    InputState& s = st();
    const long f = Time::frameCount();
    // The stored frame starts at -1, so a read in frame 0 counts as new. Frames in which nobody
    // reads are not made up for: the queue moves on once per frame that is read.
    if (f == s.frame) return;
    s.frame = f;
    // Ended touches are dropped here and not when they end, so they stay visible for one whole
    // frame. Later touches move down an index.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   }),
                    s.touches.end());
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    for (int i = 0; i < 3; ++i) s.down[i] = s.up[i] = false;
    s.keysDown.clear();
    s.keysUp.clear();
    s.scroll = glm::vec2(0.0f);

    std::set<std::pair<int, int>> changed; // (kind, id) changed in this frame
    while (!s.pending.empty()) {
        const Event e = s.pending.front();
        if (e.kind == Event::TouchEvent || e.kind == Event::MouseButton || e.kind == Event::Key) {
            // A second change to the same finger, button or key stays at the front and holds back
            // everything behind it, which keeps the order. Press and release of one key queued
            // together thus show as down in one frame and up in the next. The kind is part of the
            // pair, so finger 0 and button 0 do not clash.
            if (!changed.insert({e.kind, e.id}).second) break;
        }
        s.pending.pop_front();
        switch (e.kind) {
        case Event::TouchEvent: applyTouch(s, e); break;
        case Event::MouseMove: s.mouse = e.value; break;
        case Event::Scroll: s.scroll += e.value; break;
        case Event::MouseButton:
            // Only a real change sets down or up; pressing a held button again does nothing, yet
            // uses up its change for this frame. The id needs no range check here because
            // injectMouseButton drops bad ones.
            if (e.pressed && !s.held[e.id]) s.held[e.id] = s.down[e.id] = true;
            else if (!e.pressed && s.held[e.id]) {
                s.held[e.id] = false;
                s.up[e.id] = true;
            }
            break;
        case Event::Key:
            if (e.pressed && s.keysHeld.insert(e.id).second) s.keysDown.insert(e.id);
            else if (!e.pressed && s.keysHeld.erase(e.id)) s.keysUp.insert(e.id);
            break;
        }
    }
}

bool validButton(int b) { return b >= 0 && b < 3; }

} // namespace

void Input::injectTouch(int fingerId, TouchPhase phase, const glm::vec2& position) {
    Event e{Event::TouchEvent};
    e.id = fingerId;
    e.phase = phase;
    e.value = position;
    st().pending.push_back(e);
}

void Input::injectMousePosition(const glm::vec2& position) {
    Event e{Event::MouseMove};
    e.value = position;
    st().mousePresent = true;
    st().pending.push_back(e);
}

void Input::injectMouseButton(int button, bool pressed) {
    if (!validButton(button)) return;
    Event e{Event::MouseButton};
    e.id = button;
    e.pressed = pressed;
    st().mousePresent = true;
    st().pending.push_back(e);
}

void Input::injectMouseScroll(const glm::vec2& delta) {
    Event e{Event::Scroll};
    e.value = delta;
    st().mousePresent = true;
    st().pending.push_back(e);
}

void Input::injectKey(KeyCode key, bool pressed) {
    Event e{Event::Key};
    e.id = static_cast<int>(key);
    e.pressed = pressed;
    st().pending.push_back(e);
}

int Input::touchCount() {
    advance();
    return static_cast<int>(st().touches.size());
}

Touch Input::getTouch(int index) {
    advance();
    const auto& t = st().touches;
    // The default Touch has fingerId 0 and phase Began, so compare the index with touchCount
    // first.
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<std::size_t>(index)];
}

// The reference is to the live list, which the first read of the next frame alters; copy it to
// keep it longer.
const std::vector<Touch>& Input::touches() {
    advance();
    return st().touches;
}

// Does not advance: it turns true at injection, while mousePosition may still give the old place
// until the next frame.
bool Input::mousePresent() { return st().mousePresent; }

glm::vec2 Input::mousePosition() {
    advance();
    return st().mouse;
}

glm::vec2 Input::mouseScrollDelta() {
    advance();
    return st().scroll;
}

bool Input::getMouseButton(int b) {
    advance();
    // The range test comes first and short-circuits, so button 3 answers false without indexing
    // the array.
    return validButton(b) && st().held[b];
}
bool Input::getMouseButtonDown(int b) {
    advance();
    return validButton(b) && st().down[b];
}
bool Input::getMouseButtonUp(int b) {
    advance();
    return validButton(b) && st().up[b];
}
bool Input::getKey(KeyCode k) {
    advance();
    return st().keysHeld.count(static_cast<int>(k)) > 0;
}
bool Input::getKeyDown(KeyCode k) {
    advance();
    return st().keysDown.count(static_cast<int>(k)) > 0;
}
bool Input::getKeyUp(KeyCode k) {
    advance();
    return st().keysUp.count(static_cast<int>(k)) > 0;
}

// Also puts the stored frame back to -1, so the next read starts afresh even within the same
// frame.
void Input::reset() { st() = InputState{}; }

} // namespace engine
