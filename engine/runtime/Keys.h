#pragma once
// Key state of the headless host. Keys are numbered by their key codes
// (Escape is 27; the device's back button reports as Escape). The input
// module feeds presses and releases as they happen; they show from the next
// frame on, one change per key and frame, so a press and a release fed
// between two frames are seen as down in the first and up in the second.
// Main thread only.
namespace engine {

class Keys {
public:
    static constexpr int Escape = 27;
    static constexpr int Back = Escape;

    // Feeding.
    static void press(int keyCode);
    static void release(int keyCode);

    // This frame.
    static bool getKey(int keyCode);
    static bool getKeyDown(int keyCode);
    static bool getKeyUp(int keyCode);

    // Takes the queued changes into the new frame (the frame loop calls it).
    static void beginFrame();
    static void reset();
};

} // namespace engine
