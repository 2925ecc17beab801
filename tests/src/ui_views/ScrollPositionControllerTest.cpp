// The scroll position controller on the manual clock: drags with the
// rubber band, release, bounce, inertia, snap, eased automatic scrolls on
// unscaled time, the ring of an unrestricted scroll, the rest notice, and
// the mends for a frame of no time and an item count of 0. Values are
// worked from the formulas: RubberDelta(o, v) = (1 - 1 / (|o| 0.55 / v + 1)) v sign(o).
#include "support/engine/EngineFixture.h"

#include "ui/views/ScrollPositionController.h"

#include "engine/core/SceneObject.h"
#include "engine/runtime/Time.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Client::UI::ScrollPositionController;
using engine::SceneObject;
using Movement = ScrollPositionController::MovementType;

namespace {

// Five items in a 400 by 800 viewport: the last position is 4, and a vertical drag of 800 pixels
// moves by one item. The callbacks append to vectors, so a test can check both the last value and
// how often a notice came.
class ScrollPositionControllerTest : public vesk::testing::EngineTest {
protected:
    ScrollPositionControllerTest() {
        auto* go = SceneObject::create<engine::ui::RectTransform>("viewport");
        viewport = static_cast<engine::ui::RectTransform*>(go->transform());
        viewport->setSizeDelta({400, 800});
        c = go->addComponent<ScrollPositionController>();
        c->m_viewport = engine::Ref<engine::ui::RectTransform>(viewport);
        c->m_dataCount = 5;
        c->OnUpdatePosition([this](float p) { positions.push_back(p); });
        c->OnItemSelected([this](int i) { selected.push_back(i); });
        c->OnScrollEnd([this](float p) { ends.push_back(p); });
    }
    engine::ui::PointerEventData pointer(float x, float y,
                                         engine::ui::PointerButton b = engine::ui::PointerButton::Left) {
        engine::ui::PointerEventData e;
        e.button = b;
        e.position = {x, y};
        return e;
    }
    // A vertical drag by dy pixels from (200, 100), in one step.
    void drag(float dy) {
        // The start point is fixed, so dy alone decides the distance. The drag stays open
        // afterwards: a test that wants the bounce has to call release() before it runs frames.
        auto e = pointer(200, 100);
        c->OnBeginDrag(e);
        auto m = pointer(200, 100 + dy);
        c->OnDrag(m);
    }
    void release() {
        auto e = pointer(0, 0);
        c->OnEndDrag(e);
    }
    void frames(int n) { ticks(n, 1.0 / 60); }
    // Restates the formula apart from the controller, with 0 counted as positive. For over = -0.5
    // and view = 1: 0.5 * 0.55 = 0.275, 1 - 1 / 1.275 = 0.2157, so the result is -0.2157.
    static float rubber(float over, float view) {
        return (1 - 1 / (std::fabs(over) * 0.55f / view + 1)) * view * (over >= 0 ? 1 : -1);
    }

    engine::ui::RectTransform* viewport = nullptr;
    ScrollPositionController* c = nullptr;
    std::vector<float> positions, ends;
    std::vector<int> selected;
};

TEST_F(ScrollPositionControllerTest, TheMaths) {
    EXPECT_NEAR(ScrollPositionController::RubberDelta(-0.5f, 1), -(1 - 1 / 1.275), 1e-6);
    // 2 * 0.55 / 4 is 0.275 again, the same share as above, now scaled by the view of 4 to about
    // 0.8627.
    EXPECT_NEAR(ScrollPositionController::RubberDelta(2, 4), (1 - 1 / 1.275) * 4, 1e-6);
    EXPECT_NEAR(ScrollPositionController::RubberDelta(0, 1), 0, 1e-7); // sign(0) = 1
    EXPECT_EQ(ScrollPositionController::GetLoopPosition(-0.25f, 5), 4.75f);
    EXPECT_EQ(ScrollPositionController::GetLoopPosition(5.5f, 5), 0.5f);
    EXPECT_EQ(ScrollPositionController::GetLoopPosition(-1, 5), 4.0f);
    EXPECT_EQ(ScrollPositionController::GetLoopPosition(3, 5), 3.0f);
    EXPECT_EQ(ScrollPositionController::GetLoopPosition(-5.5f, 5), -0.5f); // fmod keeps the sign: one wrap only
    EXPECT_EQ(ScrollPositionController::EaseInOutCubic(0, 1, 0.5f), 0.5f);
    EXPECT_EQ(ScrollPositionController::EaseInOutCubic(0, 1, 0.25f), 0.0625f); // 0.5 * 0.5^3
    EXPECT_EQ(ScrollPositionController::EaseInOutCubic(0, 1, 0.75f), 0.9375f); // 0.5 * (-0.5^3 + 2)
    EXPECT_EQ(ScrollPositionController::EaseInOutCubic(2, 4, 1), 4.0f);
    c->m_dataCount = 5;
    // The offset is the way back into the range 0 to count - 1: -0.3 needs +0.3, and 4.5 needs
    // -0.5 because the last of five items sits at 4.
    EXPECT_EQ(c->CalculateOffset(-0.3f), 0.3f);
    EXPECT_EQ(c->CalculateOffset(4.5f), -0.5f);
    EXPECT_EQ(c->CalculateOffset(2), 0.0f);
    c->m_movementType = Movement::Unrestricted;
    EXPECT_EQ(c->CalculateOffset(9), 0.0f);
    EXPECT_EQ(c->GetViewportSize(), 800.0f);
    c->m_directionOfRecognize = ScrollPositionController::ScrollDirection::Horizontal;
    EXPECT_EQ(c->GetViewportSize(), 400.0f);
}

TEST_F(ScrollPositionControllerTest, DraggingPastTheLastItemStretchesLikeARubberBand) {
    drag(3600); // 3600 / 800 = 4.5 items up: offset -0.5
    ASSERT_FALSE(positions.empty());
    // The raw 4.5 is pulled back to 4 and then stretched by the damped 0.2157 instead of the full
    // 0.5.
    EXPECT_NEAR(positions.back(), 4.0f - rubber(-0.5f, 1), 1e-6);
    EXPECT_NEAR(positions.back(), 4.2157f, 1e-4);
    // Clamped and unrestricted do not stretch.
    c->m_movementType = Movement::Clamped;
    drag(3600);
    EXPECT_EQ(positions.back(), 4.0f);
    c->m_movementType = Movement::Unrestricted;
    // A drag starts from the current position. Without this reset it would start from the 4 left
    // by the clamped drag and end at 8.5.
    c->m_currentScrollPosition = 0;
    drag(3600);
    EXPECT_EQ(positions.back(), 4.5f);
    // Horizontal: dragging left increases the position.
    c->m_directionOfRecognize = ScrollPositionController::ScrollDirection::Horizontal;
    c->m_currentScrollPosition = 0;
    auto b = pointer(300, 0);
    c->OnBeginDrag(b);
    // 100 pixels to the left over a width of 400 give 0.25; the height of 800 plays no part in
    // this direction.
    auto m = pointer(200, 0);
    c->OnDrag(m);
    EXPECT_EQ(positions.back(), 0.25f);
}

TEST_F(ScrollPositionControllerTest, AReleasePastTheEndBouncesBackOnUnscaledTime) {
    engine::Time::setTimeScale(0); // game time stands still
    drag(3600);
    release();
    const float start = positions.back();
    // The first frame after the release only starts the scroll, so the 0.35 s are counted from the
    // next frame on.
    frames(1); // ScrollTo(4, 0.35)
    EXPECT_TRUE(c->m_autoScrollState->m_enable);
    EXPECT_EQ(c->m_autoScrollState->m_endScrollPosition, 4.0f);
    // 10 / 60 s of 0.35 s is 10 / 21, or 0.476. The easing turns that into 0.5 * 0.952^3 = 0.432,
    // so the position has come from 4.2157 to about 4.1225.
    frames(10); // alpha 10 / 21 of 0.35 s
    const float a = 10.0f / 21.0f;
    EXPECT_NEAR(positions.back(), start + (4 - start) * ScrollPositionController::EaseInOutCubic(0, 1, a), 1e-4);
    EXPECT_TRUE(selected.empty());
    // 10 + 11 frames are 21 / 60 = 0.35 s, exactly the duration. The item is selected on arrival
    // and not before.
    frames(11); // 0.35 s of real time
    EXPECT_EQ(positions.back(), 4.0f);
    EXPECT_EQ(selected, std::vector<int>{4});
    EXPECT_FALSE(c->m_autoScrollState->m_enable);
    frames(1); // at rest: the notice with the bounce's target
    EXPECT_EQ(ends, std::vector<float>{4});
    frames(5);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(ScrollPositionControllerTest, InertiaDeceleratesExponentially) {
    // Both positions are set alike, so the jump to 2 does not itself look like movement since the
    // last frame.
    c->m_currentScrollPosition = c->m_prevScrollPosition = 2;
    c->m_velocity = 3;
    frames(1);
    const double v = 3 * std::pow(0.03, 1.0 / 60); // 2.8297...
    EXPECT_NEAR(c->m_velocity, v, 1e-5);
    EXPECT_NEAR(c->m_velocity, 2.83, 0.005);
    // The step uses the velocity after its decay, not before: 2 + 2.8297 / 60 = 2.0472, where the
    // undecayed 3 would give 2.05.
    EXPECT_NEAR(positions.back(), 2 + v / 60, 1e-5);
}

TEST_F(ScrollPositionControllerTest, BelowTheSnapThresholdItSnapsToTheNearestItem) {
    c->m_currentScrollPosition = c->m_prevScrollPosition = 2.4f;
    c->m_velocity = 0.5f; // 0.4716 after this frame: below 0.5
    frames(1);
    EXPECT_TRUE(c->m_autoScrollState->m_enable);
    EXPECT_EQ(c->m_autoScrollState->m_endScrollPosition, 2.0f);
    EXPECT_EQ(c->m_autoScrollState->m_duration, 0.3f);
    EXPECT_EQ(c->m_velocity, 0.0f);
    EXPECT_TRUE(positions.empty()); // the frame's move is dropped for the snap
    // 18 / 60 s is the whole snap duration of 0.3 s, so the scroll lands exactly on the item.
    frames(18);
    EXPECT_EQ(positions.back(), 2.0f);
    EXPECT_EQ(selected, std::vector<int>{2});
}

TEST_F(ScrollPositionControllerTest, HalvesSnapToTheEvenItem) {
    c->m_currentScrollPosition = c->m_prevScrollPosition = 2.5f;
    c->m_velocity = 0.1f;
    frames(1);
    // Rounding takes the position from before the frame's move. The remaining velocity would carry
    // 2.5 to about 2.5016, which would round to 3.
    EXPECT_EQ(c->m_autoScrollState->m_endScrollPosition, 2.0f);
    // The first snap is still running and would go on driving the position, so it is switched off
    // before the second case.
    c->m_autoScrollState->m_enable = false;
    c->m_currentScrollPosition = c->m_prevScrollPosition = 3.5f;
    c->m_velocity = 0.1f;
    frames(1);
    EXPECT_EQ(c->m_autoScrollState->m_endScrollPosition, 4.0f);
}

TEST_F(ScrollPositionControllerTest, UnrestrictedScrollsTakeTheShortWayAcrossTheWrap) {
    c->m_movementType = Movement::Unrestricted;
    c->SetDataCount(10);
    c->m_currentScrollPosition = c->m_prevScrollPosition = 9.5f;
    c->ScrollTo(0, 0.5f);
    EXPECT_EQ(c->m_autoScrollState->m_endScrollPosition, 10.0f); // diff -9.5 becomes 0.5
    frames(30);
    EXPECT_EQ(positions.back(), 10.0f);
    // The position stays unwrapped at 10 while the selected index is wrapped, so code that reads
    // positions must expect values outside 0 to count - 1.
    EXPECT_EQ(selected, std::vector<int>{0}); // nearest(loop(10)) = 0
    c->m_currentScrollPosition = 1;
    c->ScrollTo(8, 0.5f);
    EXPECT_EQ(c->m_autoScrollState->m_endScrollPosition, -2.0f); // 7 ahead is 3 back: 1 - 3
}

TEST_F(ScrollPositionControllerTest, DraggingMeasuresAVelocity) {
    auto b = pointer(200, 100);
    c->OnBeginDrag(b);
    // A frame without movement sets the baseline: the velocity is still 0 when the measured moves
    // begin.
    frames(1);
    for (int i = 1; i <= 2; ++i) {
        auto m = pointer(200, 100 + 80 * i); // 0.1 item a frame: 6 items a second
        // The move has to come before the frame, because the velocity is taken from the change in
        // position between two frames. 80 / 800 = 0.1 item in 1 / 60 s makes 6.
        c->OnDrag(m);
        frames(1);
    }
    // lerp(v, 6, 1/6) twice from 0: 1, then 1 + 5/6.
    EXPECT_NEAR(c->m_velocity, 1 + 5.0 / 6, 1e-4);
}

TEST_F(ScrollPositionControllerTest, AReleaseWithoutMovementNotifiesTheLastTarget) {
    // With inertia off nothing moves after the release, so the notice can come in the very next
    // frame.
    c->m_inertia = false;
    drag(0);
    release();
    frames(1);
    EXPECT_EQ(ends, std::vector<float>{0}); // no automatic scroll yet
    // Released at 2.4 inside the range without inertia: it stays, no snap.
    c->ScrollTo(1, 0.1f);
    frames(10);
    drag(1120); // 1 + 1.4
    release();
    frames(5);
    EXPECT_NEAR(c->m_currentScrollPosition, 2.4f, 1e-5);
    // The notice carries the target 1 of the last automatic scroll, not the 2.4 where the content
    // rests.
    EXPECT_EQ(ends, (std::vector<float>{0, 1}));
}

TEST_F(ScrollPositionControllerTest, OtherButtonsAreIgnored) {
    auto b = pointer(200, 100, engine::ui::PointerButton::Right);
    c->OnBeginDrag(b);
    EXPECT_FALSE(c->m_dragging);
    drag(400);
    // Sent while a left drag is open. If it were accepted, 900 / 800 would move the position to
    // 1.125 instead of leaving it at 0.5.
    auto m = pointer(200, 1000, engine::ui::PointerButton::Middle);
    c->OnDrag(m);
    EXPECT_EQ(positions.back(), 0.5f);
    auto e = pointer(0, 0, engine::ui::PointerButton::Right);
    c->OnEndDrag(e);
    EXPECT_TRUE(c->m_dragging);
}

// A frame of no time would divide the step by zero: the velocity stays.
TEST_F(ScrollPositionControllerTest, AFrameOfNoTimeLeavesTheVelocity) {
    auto b = pointer(200, 100);
    c->OnBeginDrag(b);
    auto m = pointer(200, 180);
    c->OnDrag(m);
    frames(1);
    const float v = c->m_velocity;
    ASSERT_GT(v, 0.0f);
    // A fresh move gives the coming frame a step other than 0, which divided by no time would be
    // infinite.
    auto n = pointer(200, 260);
    c->OnDrag(n);
    tick(0);
    EXPECT_EQ(c->m_velocity, v);
    tick(0);
    EXPECT_EQ(c->m_velocity, v);
    release();
    frames(3);
    // An infinite or NaN velocity would pass into the position through the inertia after the
    // release and never leave it.
    EXPECT_TRUE(std::isfinite(c->m_currentScrollPosition));
}

// With no items an unrestricted scroll has no ring to wrap around.
TEST_F(ScrollPositionControllerTest, AnUnrestrictedScrollOverNoItemsGoesWhereItIsSent) {
    c->m_movementType = Movement::Unrestricted;
    c->SetDataCount(0);
    c->m_currentScrollPosition = 1.5f;
    // A wrap by a count of 0 would go through fmod(x, 0), which is NaN. The target is therefore
    // kept as given, and the index reported on arrival is 3 although no item exists.
    c->ScrollTo(3, 0.1f);
    EXPECT_EQ(c->m_autoScrollState->m_endScrollPosition, 3.0f);
    frames(6);
    EXPECT_EQ(positions.back(), 3.0f);
    EXPECT_EQ(selected, std::vector<int>{3});
    EXPECT_EQ(ScrollPositionController::GetLoopPosition(2.5f, 0), 2.5f);
}

} // namespace
