// The swipe module on injected touches: one decision per touch from the first
// frame whose movement passes the threshold with a dominant axis, the lift
// that re-arms it, callbacks assigned from Lua.
#include "support/framework/LuaHostFixture.h"

#include "action_scene/VESKTouch.h"

#include "engine/input/Input.h"
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <vector>

using Client::Library::VESKTouch;
using engine::Input;
using engine::TouchPhase;

namespace {

// Each test starts from clean input and a new swipe module whose four Lua callbacks append their
// direction to one global list. A test injects touches, runs frames, and reads the list back as
// text. The list is not emptied between strokes, so expected strings hold the earlier swipes of
// the same test too.
class Swipes : public vesk::testing::LuaHostTest {
protected:
    Swipes() {
        Input::reset();
        VESKTouch::ResetSingletonForTests();
        initHost();
        // Fetched after the reset; a pointer taken before it would name the previous instance.
        touch = VESKTouch::Instance();
        check(R"(
            swipes = {}
            touch = Client.Library.VESKTouch.Instance
            for _, dir in ipairs({'Up', 'Down', 'Left', 'Right'}) do
                touch[dir .. 'Action'] = function() swipes[#swipes + 1] = dir:lower() end
            end
        )");
    }
    ~Swipes() override {
        Input::reset();
        VESKTouch::ResetSingletonForTests();
    }
    // One frame, then one detection step (as the game-run state does).
    void frame() {
        // The engine frame runs first, so the injected touch has had its frame when the detection
        // step reads input.
        tick();
        touch->ModuleUpdate(1 / 60.0f, 1 / 60.0f);
    }
    // A touch of finger 0: down, one frame per move, then lifted (or cancelled).
    void stroke(const std::vector<glm::vec2>& moves, TouchPhase end = TouchPhase::Ended) {
        glm::vec2 p(400, 700);
        Input::injectTouch(0, TouchPhase::Began, p);
        frame();
        for (const auto& m : moves) {
            // Moves are offsets, but the injected position is absolute: {3, -3} then {1, -4} puts
            // the finger at (403, 697), then (404, 693).
            p += m;
            Input::injectTouch(0, TouchPhase::Moved, p);
            frame();
        }
        // The lift happens at the last position, so it brings no movement of its own.
        Input::injectTouch(0, end, p);
        frame();
    }
    std::string swipes() { return resultText("return table.concat(swipes, ' ')"); }

    VESKTouch* touch = nullptr;
};

} // namespace

TEST_F(Swipes, OneDecisionPerTouchFromTheFirstMovePastTheThreshold) {
    struct Case {
        std::vector<glm::vec2> moves;
        const char* swipes; // all so far
    };
    // Squared movement strictly above 1 with a dominant axis decides.
    const Case cases[] = {
        {{{1, 0}}, ""},
        {{{2, 0}}, "right"},
        {{{1, 2}}, "right up"},
        {{{3, -3}, {1, -4}}, "right up down"},
        {{{-5, 1}}, "right up down left"},
        {{{0, 1}, {-1, 0}, {1, 1}, {2, 0}, {0, 9}, {-9, 0}}, "right up down left right"}, // a long drag: one swipe
    };
    // Movement counts per frame, not from the start of the touch. In the long drag the first three
    // moves add up to (0, 2), which would be an up swipe, yet nothing fires: their squares are 1,
    // 1 and 2, and the last is a tie between the axes. {3, -3} is a tie as well.
    for (const Case& c : cases) {
        stroke(c.moves);
        EXPECT_EQ(swipes(), c.swipes);
        EXPECT_EQ(touch->TouchState(), 0);
    }
}

TEST_F(Swipes, TheThresholdComesFromTheScripts) {
    // The value is compared with the squared length, so with 10 a move of 4 passes (16), and a
    // square of exactly 10 does not.
    check("touch.m_checkDis = 10");
    stroke({{3, 0}});          // 9
    stroke({{4, 0}});          // 16
    stroke({{0, -3}, {1, 3}}); // 9, then 10: neither passes
    EXPECT_EQ(swipes(), "right");
}

TEST_F(Swipes, ADirectionWithoutACallbackStillUsesUpTheTouch) {
    check("touch.UpAction = nil");
    Input::injectTouch(0, TouchPhase::Began, {10, 10});
    frame();
    Input::injectTouch(0, TouchPhase::Moved, {10, 20});
    frame();
    // State 2 means the decision is made and the module waits for a lift. The direction is
    // recorded even though there was no callback to call.
    EXPECT_EQ(touch->TouchState(), 2);
    EXPECT_EQ(touch->MoveDir(), VESKTouch::TouchMoveDir::UP);
    // 20 to the right would be a swipe on a fresh touch; the single "right" at the end comes from
    // the later stroke.
    Input::injectTouch(0, TouchPhase::Moved, {30, 20});
    frame();
    Input::injectTouch(0, TouchPhase::Ended, {30, 20});
    frame();
    EXPECT_EQ(touch->MoveDir(), VESKTouch::TouchMoveDir::IDLE);
    stroke({{5, 0}});
    EXPECT_EQ(swipes(), "right");
}

TEST_F(Swipes, ACancelledTouchLeavesTheModuleWaitingForALift) {
    stroke({{5, 0}}, TouchPhase::Canceled);
    EXPECT_EQ(touch->TouchState(), 2);
    // The upward move falls in the waiting state and is lost; it is the Ended phase that brings
    // the state back to 0, which Canceled did not do.
    stroke({{0, 5}}); // no swipe; its end re-arms
    EXPECT_EQ(touch->TouchState(), 0);
    stroke({{0, -5}});
    EXPECT_EQ(swipes(), "right down");
}

TEST_F(Swipes, OnlyTheFirstFingerCounts) {
    Input::injectTouch(0, TouchPhase::Began, {100, 100});
    frame();
    Input::injectTouch(1, TouchPhase::Began, {300, 300});
    frame();
    // A move of 30 by finger 1 is far past the threshold, so the empty list shows that the finger
    // was ignored, not that the move was too short.
    Input::injectTouch(1, TouchPhase::Moved, {330, 300});
    frame();
    EXPECT_EQ(swipes(), "");
    Input::injectTouch(0, TouchPhase::Moved, {100, 90});
    frame();
    EXPECT_EQ(swipes(), "down");
}

TEST_F(Swipes, AfterRestartSwipesCallNothing) {
    check("touch:OnRestart()");
    stroke({{5, 0}});
    EXPECT_EQ(swipes(), "");
    // A callback assigned after the restart is dropped by DeInit as well, so the left stroke adds
    // no 'again'.
    check("touch.LeftAction = function() swipes[#swipes + 1] = 'again' end\ntouch:DeInit()");
    stroke({{-5, 0}});
    EXPECT_EQ(swipes(), "");
    EXPECT_TRUE(luaTrue("touch.EnableUpdate == false and touch.EnableRestart == false and touch.Priority == 0"));
    EXPECT_TRUE(luaTrue("Client.Library.VESKTouch.TouchMoveDir.DOWN == 4"));
}

TEST_F(Swipes, AFailingCallbackIsCalledOnceForItsTouch) {
    check("calls = 0\ntouch.RightAction = function() calls = calls + 1; error('swipe handler failed') end");
    Input::injectTouch(0, TouchPhase::Began, {10, 10});
    frame();
    Input::injectTouch(0, TouchPhase::Moved, {20, 10});
    // A bare tick instead of frame(), so that the throwing step can be called inside EXPECT_THROW.
    tick();
    EXPECT_THROW(touch->ModuleUpdate(0, 0), engine::lua::LuaError);
    // Each of these moves is 10 to the right and would call the handler again if the error had
    // left the touch undecided.
    for (int i = 0; i < 3; ++i) {
        Input::injectTouch(0, TouchPhase::Moved, {30.0f + 10 * i, 10});
        frame();
    }
    EXPECT_EQ(resultText("return calls"), "1");
    // Scripts may run the step themselves.
    Input::injectTouch(0, TouchPhase::Ended, {60, 10});
    tick();
    check("touch:ModuleUpdate(0, 0)");
    EXPECT_EQ(touch->TouchState(), 0);
}
