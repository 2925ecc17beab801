#pragma once
// Touches, mouse and keys of the headless host. Nothing reads a real device:
// the host, tools and tests inject input, and it shows from the next frame
// on, frame by frame, as a device would report it:
//
//   Input::injectTouch(0, TouchPhase::Began, {100, 200});   // next frame: Began
//   Input::injectTouch(0, TouchPhase::Ended, {100, 200});   // the frame after: Ended
//
// A frame takes the queued changes in order until one would change a finger,
// mouse button or key that already changed in that frame; the rest wait for
// the following frames. Mouse moves and scrolls merge. A touch that gets no
// new change is Stationary the next frame; an ended one is gone the frame
// after. Main thread only.
#include <glm/glm.hpp>

#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

enum class KeyCode {
    None,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
};

class Input {
public:
    // Injection.
    static void injectTouch(int fingerId, TouchPhase phase, const glm::vec2& position);
    static void injectMousePosition(const glm::vec2& position);
    // Buttons: 0 left, 1 right, 2 middle.
    static void injectMouseButton(int button, bool pressed);
    static void injectMouseScroll(const glm::vec2& delta);
    static void injectKey(KeyCode key, bool pressed);

    // This frame's state.
    static int touchCount();
    static Touch getTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported() { return true; }
    // True once any mouse input has been injected.
    static bool mousePresent();
    static glm::vec2 mousePosition();
    static glm::vec2 mouseScrollDelta();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);

    // Drops all state and queued input.
    static void reset();
};

} // namespace engine
