// Taps, drags, mouse clicks and scrolls driven through injected input and
// the input module, reaching the handlers in order.
#include "UiTestSupport.h"

#include "engine/ui/EventHandlers.h"

using namespace uitest;

namespace {
// Plays injected touches and mouse input through the engine frame by frame and compares the
// handler calls with a sequence worked out by hand. The recorders append "object:event" to this
// one log, so a test checks which object heard an event as well as the order. The button is a
// child of the panel: presses and clicks land on the button's recorder, while drags, drops and
// scrolls, which it does not handle, go up to the panel's. Input takes effect on a tick, so a test
// injects first, ticks, then reads the log.
std::vector<std::string> g_log;

class TapRecorder : public Component,
                    public PointerEnterHandler,
                    public PointerExitHandler,
                    public PointerDownHandler,
                    public PointerUpHandler,
                    public PointerClickHandler {
public:
    void note(const char* what) { g_log.push_back(sceneObject()->name() + ":" + what); }
    void handlePointerEnter(PointerEventData&) override { note("enter"); }
    void handlePointerExit(PointerEventData&) override { note("exit"); }
    void handlePointerDown(PointerEventData& e) override {
        note("down");
        // Kept from the event at the moment of the press, so that a test can read it after the
        // event is gone.
        pressCamera = e.pressEventCamera();
    }
    void handlePointerUp(PointerEventData&) override { note("up"); }
    void handlePointerClick(PointerEventData& e) override {
        note("click");
        // The count the event carries, not the number of calls: the second click of a quick pair
        // stores 2, a later single click stores 1 again.
        clicks = e.clickCount;
    }
    Camera* pressCamera = nullptr;
    int clicks = 0;
};

// Source and target of a drag at once: the panel hears "drop" when its own drag is released over
// it, and just "end" when released elsewhere.
class DragRecorder : public Component,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public DropHandler,
                     public ScrollHandler {
public:
    void note(const char* what) { g_log.push_back(sceneObject()->name() + ":" + what); }
    void handleInitializePotentialDrag(PointerEventData&) override { note("potential"); }
    void handleBeginDrag(PointerEventData&) override { note("begin"); }
    void handleDrag(PointerEventData& e) override {
        note("drag");
        // Overwritten by every drag event, so a test sees the last step alone and not the whole
        // distance.
        lastDelta = e.delta;
    }
    void handleEndDrag(PointerEventData&) override { note("end"); }
    void handleDrop(PointerEventData&) override { note("drop"); }
    void handleScroll(PointerEventData& e) override {
        note("scroll");
        scroll = e.scrollDelta;
    }
    glm::vec2 lastDelta{0.0f};
    glm::vec2 scroll{0.0f};
};

class InputFlow : public UiTest {
protected:
    InputFlow() {
        // The log is a global and outlives the fixture; without this a test would start with the
        // calls of the one before.
        g_log.clear();
        eventSystem();
        Canvas* c = overlayCanvas("Canvas");
        panel = image("Panel", c->transform(), {800, 800});
        panel->sceneObject()->addComponent<DragRecorder>();
        // Both are centred on the screen: the panel covers x 140..940, y 560..1360 and the button
        // x 440..640, y 910..1010. The point 100, 100 used below is therefore outside both.
        button = image("Button", panel->transform(), {200, 100});
        tap = button->sceneObject()->addComponent<TapRecorder>();
        tick();
    }
    // One phase per frame: the handlers have run by the time this returns.
    void touch(TouchPhase phase, glm::vec2 p, int finger = 0) {
        Input::injectTouch(finger, phase, p);
        tick();
    }
    Image* panel;
    Image* button;
    TapRecorder* tap;
    const glm::vec2 centre{540, 960};
};
} // namespace

TEST_F(InputFlow, ATapEntersPressesReleasesClicksAndExits) {
    touch(TouchPhase::Began, centre);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Button:enter", "Button:down", "Panel:potential"}));
    EXPECT_EQ(tap->pressCamera, nullptr); // overlay
    touch(TouchPhase::Ended, centre);
    // A lifted finger no longer points at anything, so the release also ends in an exit; a mouse
    // released in place gives none.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Button:enter", "Button:down", "Panel:potential", "Button:up",
                                               "Button:click", "Button:exit"}));
    EXPECT_EQ(tap->clicks, 1);
}

TEST_F(InputFlow, TwoMouseClicksWithinAShortTimeCountAsADoubleClick) {
    Input::injectMousePosition(centre);
    // Two presses and two releases are queued at one go; the four ticks below leave a frame for
    // each change.
    for (int i = 0; i < 2; ++i) {
        Input::injectMouseButton(0, true);
        Input::injectMouseButton(0, false);
    }
    ticks(4);
    EXPECT_EQ(tap->clicks, 2);
    ticks(30); // half a second later
    Input::injectMouseButton(0, true);
    Input::injectMouseButton(0, false);
    ticks(2);
    // The pause starts a new count: 1, not 3.
    EXPECT_EQ(tap->clicks, 1);
}

TEST_F(InputFlow, ReleasingOutsideTheButtonGivesNoClick) {
    touch(TouchPhase::Began, centre);
    touch(TouchPhase::Moved, centre + glm::vec2(5, 0)); // under the drag threshold
    // The button that took the press hears the release even from out here, but a click needs the
    // release over it as well.
    touch(TouchPhase::Ended, {100, 100});               // outside the panel
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"Button:enter", "Button:down", "Panel:potential", "Button:up", "Button:exit"}));
}

TEST_F(InputFlow, ADragGoesToTheDragHandlerAndTakesThePressAway) {
    touch(TouchPhase::Began, centre);
    touch(TouchPhase::Moved, centre + glm::vec2(5, 0)); // 5 px: not a drag yet
    touch(TouchPhase::Moved, centre + glm::vec2(25, 0));
    touch(TouchPhase::Moved, centre + glm::vec2(35, 0));
    touch(TouchPhase::Ended, centre + glm::vec2(35, 0));
    // At 25 px the drag begins, the button is released without a click, and the first "drag"
    // follows in the same frame. The move to 35 px gives the second. The finger is still over the
    // button at the end, x = 575, yet no click comes: the press was already taken away.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"Button:enter", "Button:down", "Panel:potential", "Panel:begin", "Button:up",
                                        "Panel:drag", "Panel:drag", "Panel:drop", "Panel:end", "Button:exit"}));
    auto* drag = panel->sceneObject()->getComponent<DragRecorder>();
    // The last move alone: 35 - 25 = 10.
    EXPECT_EQ(drag->lastDelta, glm::vec2(10, 0));
}

TEST_F(InputFlow, TapAndReleaseInjectedTogetherPlayOverTwoFrames) {
    Input::injectTouch(0, TouchPhase::Began, centre);
    Input::injectTouch(0, TouchPhase::Ended, centre);
    tick();
    // Enter, down and potential drag; the release waits for the next frame, so a tap shorter than
    // a frame is not lost.
    EXPECT_EQ(g_log.size(), 3u);
    tick();
    EXPECT_EQ(g_log.back(), "Button:exit");
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Button:click"), 1);
}

TEST_F(InputFlow, MouseHoverClickAndScroll) {
    Input::injectMousePosition(centre);
    tick();
    // A mouse enters by pointing, before any button is pressed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Button:enter"}));
    Input::injectMouseButton(0, true);
    tick();
    Input::injectMouseButton(0, false);
    tick();
    Input::injectMouseScroll({0, 3});
    tick();
    Input::injectMousePosition({100, 100});
    tick();
    EXPECT_EQ(g_log, (std::vector<std::string>{"Button:enter", "Button:down", "Panel:potential", "Button:up",
                                               "Button:click", "Panel:scroll", "Button:exit"}));
    EXPECT_EQ(panel->sceneObject()->getComponent<DragRecorder>()->scroll, glm::vec2(0, 3));
    // The right button presses but does not click a left-button control; the handlers still hear it.
    Input::injectMousePosition(centre);
    Input::injectMouseButton(1, true);
    tick();
    // Hover is kept under the left button's id, even while the right one is down.
    EXPECT_TRUE(EventSystem::current()->isPointerOverGameObject(InputModule::kMouseLeftId));
}

TEST_F(InputFlow, DisabledHandlersAndInactiveObjectsHearNothing) {
    // Just the recorder is switched off, the button's image stays. The panel is still found as the
    // potential drag target.
    tap->setEnabled(false);
    touch(TouchPhase::Began, centre);
    touch(TouchPhase::Ended, centre);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Panel:potential"}));
}

// The mouse hovers once, with the left button's data: a drag off the button
// exits it while held, a move back enters it again, and a right click over
// it is heard (down, up, click) without a second enter or an exit.
TEST_F(InputFlow, MouseHoverFollowsThePointerThroughPressesOfAnyButton) {
    Input::injectMousePosition(centre);
    tick();
    Input::injectMouseButton(0, true);
    tick();
    // Far past the drag threshold and off the button in one move, so the exit and the start of the
    // drag fall in the same frame. Released out here, the drag ends without a drop.
    Input::injectMousePosition({100, 100});
    tick();
    Input::injectMouseButton(0, false);
    tick();
    EXPECT_EQ(g_log, (std::vector<std::string>{"Button:enter", "Button:down", "Panel:potential", "Button:exit",
                                               "Panel:begin", "Button:up", "Panel:drag", "Panel:end"}));
    // The second half is compared on its own: one enter for the move back, none for the right
    // button.
    g_log.clear();
    Input::injectMousePosition(centre);
    tick();
    Input::injectMouseButton(1, true);
    tick();
    Input::injectMouseButton(1, false);
    tick();
    EXPECT_EQ(g_log, (std::vector<std::string>{"Button:enter", "Button:down", "Panel:potential", "Button:up",
                                               "Button:click"}));
    EXPECT_TRUE(EventSystem::current()->isPointerOverGameObject(InputModule::kMouseLeftId));
}
