// The swipe module in the game run: left out of the module pass (its
// EnableUpdate is false), it is run by the game-run state once per frame.
#include "BootFixture.h"

#include "action_scene/VESKTouch.h"

#include "engine/input/Input.h"

namespace boot_test {

using namespace Client::Library;
using engine::Input;
using engine::TouchPhase;

TEST_F(BootTest, TheGameRunStateRunsTheSwipeModuleEveryFrame) {
    Input::reset();
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect();
    start();
    ASSERT_TRUE(runUntil([] { return shows("大厅已就绪"); })) << currentState() << "\n" << errors();
    VESKTouch* touch = VESKTouch::Instance();
    ASSERT_NE(touch, nullptr);
    EXPECT_FALSE(touch->EnableUpdate());
    int lefts = 0;
    touch->LeftAction = [&] { ++lefts; };
    Input::injectTouch(0, TouchPhase::Began, {3, 3});
    frames(1);
    Input::injectTouch(0, TouchPhase::Moved, {1, 3});
    frames(1);
    EXPECT_EQ(lefts, 1);
    Input::injectTouch(0, TouchPhase::Moved, {0, 3});
    frames(3);
    EXPECT_EQ(lefts, 1);
    touch->LeftAction = nullptr;
    Input::reset();
}

} // namespace boot_test
