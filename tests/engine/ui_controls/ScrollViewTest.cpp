// The scroll view on the manual clock: drags with the rubber band, clamped
// and unrestricted movement, the smooth-damp return, inertia, normalised
// positions with a pivot off the centre, scrollbars and listeners.
#include "engine/ui/UiTestSupport.h"

#include "engine/ui/controls/ScrollView.h"
#include "engine/ui/controls/Scrollbar.h"

#include <cmath>
#include <vector>

using namespace uitest;

namespace {

// A 600 x 1000 view in the middle of the 1080 x 1920 overlay canvas (its
// local origin at screen (540, 960)) and a 1500 x 2000 content hanging from
// the view's top at 0.3 of its width, pivot (0.3, 1). At anchored (0, 0)
// the content spans x -570..930 and y -1500..500 in the view's space; the
// view spans x -300..300 and y -500..500.
class ScrollViewTest : public UiTest {
protected:
    ScrollViewTest() {
        eventSystem();
        canvas = overlayCanvas("Canvas");
        SceneObject* v = rectObject("View", canvas->transform());
        rt(v)->setSizeDelta({600, 1000});
        view = v->addComponent<ScrollView>();
        SceneObject* c = rectObject("Content", v->transform());
        content = rt(c);
        content->setAnchorMin({0.3f, 1});
        content->setAnchorMax({0.3f, 1});
        content->setPivot({0.3f, 1});
        content->setSizeDelta({1500, 2000});
        view->setContent(content);
        view->setHorizontal(false);
        tick();
    }

    static PointerEventData at(float sx, float sy, PointerButton b = PointerButton::Left) {
        PointerEventData e;
        e.button = b;
        e.position = {sx, sy};
        e.pressPosition = e.position;
        return e;
    }
    // Presses at the view's centre and drags the pointer by dy screen pixels.
    void dragBy(float dy) {
        auto e = at(540, 960);
        view->onInitializePotentialDrag(e);
        view->onBeginDrag(e);
        auto d = at(540, 960 + dy);
        view->onDrag(d);
    }
    void release() {
        auto e = at(540, 960);
        view->onEndDrag(e);
    }

    Canvas* canvas = nullptr;
    ScrollView* view = nullptr;
    RectTransform* content = nullptr;
};

constexpr double kFrame = 1.0 / 60.0;

} // namespace

// Pulled 300 px down past its top edge, the content shows the rubber band
// (1 - 1 / (300 * 0.55 / 1000 + 1)) * 1000 = (1 - 1 / 1.165) * 1000
// = 141.6309 px below the edge.
TEST_F(ScrollViewTest, AnElasticDragPastTheEndShowsTheRubberBand) {
    dragBy(-300);
    EXPECT_NEAR(content->anchoredPosition().y, -141.6309f, 1e-3f);
    EXPECT_NEAR(ScrollView::rubberDelta(300, 1000), 141.6309f, 1e-3f);
    EXPECT_NEAR(ScrollView::rubberDelta(-300, 1000), -141.6309f, 1e-3f);
    // Inside the range the content follows the pointer exactly.
    release();
    content->setAnchoredPosition({0, 400});
    dragBy(250);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 650);
}

// The return is a critically damped spring with omega = 2 / elasticity = 20
// per second. Released at rest (velocity 0) at c0 = 141.6309 px past the
// edge, a step of dt = 1/60 s (x = omega * dt = 1/3) gives after k frames
// c_k = c0 * (1 + k x) * d^k with d = 1 / (1 + x + 0.48 x^2 + 0.235 x^3)
// = 0.716656 (exp(-1/3) = 0.716531 to within 0.02 %).
// k = 23: 141.6309 * 8.6667 * 0.716656^23 = 0.577 px (> 0.5);
// k = 24: 141.6309 * 9 * 0.716656^24 = 0.429 px (< 0.5).
TEST_F(ScrollViewTest, AfterReleaseTheElasticContentIsWithinHalfAPixelByTheFrameTheSpringPredicts) {
    dragBy(-300);
    // Held still for two frames of 0.1 s: the velocity follows the measured
    // one by dt * 10 = 1, so it is 0 once the pointer has rested a frame.
    tick(0.1);
    tick(0.1);
    EXPECT_EQ(view->velocity().y, 0);
    release();
    const float c0 = 141.6309f;
    const float d = 1.0f / (1.0f + 1.0f / 3 + 0.48f / 9 + 0.235f / 27);
    std::vector<float> past;
    for (int k = 1; k <= 24; ++k) {
        tick(kFrame);
        past.push_back(-content->anchoredPosition().y);
        const float expected = c0 * (1 + k / 3.0f) * std::pow(d, static_cast<float>(k));
        EXPECT_NEAR(past.back(), expected, 2e-3f * c0) << "frame " << k;
    }
    EXPECT_NEAR(past[22], 0.577f, 0.002f);
    EXPECT_GT(past[22], 0.5f);
    EXPECT_NEAR(past[23], 0.429f, 0.002f);
    EXPECT_LT(past[23], 0.5f);
    // Never past the edge on the way.
    for (float p : past) EXPECT_GE(p, 0);
}

TEST_F(ScrollViewTest, ClampedAndUnrestrictedDragsPastTheEnd) {
    view->setMovementType(ScrollView::MovementType::Clamped);
    dragBy(-300);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    // Past the bottom end too: the content may rise to 1000 at most.
    release();
    content->setAnchoredPosition({0, 900});
    dragBy(400);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 1000);
    release();

    view->setMovementType(ScrollView::MovementType::Unrestricted);
    content->setAnchoredPosition({0, 0});
    tick();
    dragBy(-300);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, -300);
    tick(0.1);
    tick(0.1);
    release();
    ticks(30);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, -300) << "nothing pulls an unrestricted content back";
}

// Velocity v0 = 1000 per second at y = 500, frames of 0.1 s: each frame
// multiplies it by 0.135^0.1 = exp(0.1 ln 0.135) = 0.818528 and then moves
// by v * 0.1: v1 = 818.528, y1 = 581.853; v2 = 669.988, y2 = 648.852; after
// ten frames v = 135 and y = 500 + 100 * r (1 - r^10) / (1 - r) = 890.158.
// The speed falls below 1 between 3.4 s (1.104) and 3.5 s (0.904).
TEST_F(ScrollViewTest, InertiaDecaysByTheDecelerationRatePerSecondOfUnscaledTime) {
    content->setAnchoredPosition({0, 500});
    tick();
    view->setVelocity({0, 1000});
    Time::setTimeScale(0.25f);
    tick(0.1);
    EXPECT_NEAR(view->velocity().y, 818.528f, 0.01f);
    EXPECT_NEAR(content->anchoredPosition().y, 581.853f, 0.01f);
    tick(0.1);
    EXPECT_NEAR(view->velocity().y, 669.988f, 0.01f);
    EXPECT_NEAR(content->anchoredPosition().y, 648.852f, 0.01f);
    ticks(8, 0.1);
    EXPECT_NEAR(view->velocity().y, 135.0f, 0.01f);
    EXPECT_NEAR(content->anchoredPosition().y, 890.158f, 0.02f);
    ticks(24, 0.1);
    EXPECT_NEAR(view->velocity().y, 1.104f, 0.002f);
    tick(0.1);
    EXPECT_EQ(view->velocity().y, 0);
    const float rest = content->anchoredPosition().y;
    ticks(5, 0.1);
    EXPECT_EQ(content->anchoredPosition().y, rest);
}

TEST_F(ScrollViewTest, InertiaOffStopsAtRelease) {
    view->setInertia(false);
    content->setAnchoredPosition({0, 500});
    tick();
    view->setVelocity({0, 1000});
    tick(0.1);
    EXPECT_EQ(view->velocity().y, 0);
    EXPECT_EQ(content->anchoredPosition().y, 500);
}

// Vertical: content bottom = anchored y - 1500, view bottom -500, hidden
// 1000: n = (-500 - (y - 1500)) / 1000 = (1000 - y) / 1000. Horizontal:
// content left = x - 570, view left -300, hidden 900: n = (270 - x) / 900.
TEST_F(ScrollViewTest, NormalisedPositionsFollowTheBoxesWithAPivotOffTheCentre) {
    view->setHorizontal(true);
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(view->horizontalNormalizedPosition(), 0.3f);
    content->setAnchoredPosition({0, 250});
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0.75f);
    view->setVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 750);
    view->setHorizontalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -180);
    view->setNormalizedPosition({1, 0});
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -630);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 1000);
}

// A content shorter than the view counts as the view's height grown away
// from its pivot: with pivot y 1 it rests with its top at the view's top.
TEST_F(ScrollViewTest, AShortContentRestsWhereItsPivotSays) {
    content->setSizeDelta({1500, 400});
    content->setAnchoredPosition({0, 120});
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0);
    EXPECT_FLOAT_EQ(view->contentBounds().size().y, 1000);
    EXPECT_FLOAT_EQ(view->contentBounds().max().y, 620);
    ticks(60);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.01f);
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0) << "hangs no further than the start edge";
}

TEST_F(ScrollViewTest, ValueChangedListenersAreAddedAndRemovedOneByOne) {
    std::vector<std::string> calls;
    const int a = view->onValueChanged()->addListener([&](glm::vec2 p) { calls.push_back("a" + std::to_string(p.y)); });
    view->onValueChanged()->addListener([&](glm::vec2) { calls.push_back("b"); });
    content->setAnchoredPosition({0, 500});
    tick();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "a" + std::to_string(0.5f));
    EXPECT_EQ(calls[1], "b");
    EXPECT_TRUE(view->onValueChanged()->removeListener(a));
    content->setAnchoredPosition({0, 600});
    tick();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], "b");
    tick();
    EXPECT_EQ(calls.size(), 3u) << "a frame without change tells nobody";
}

// A right-button drag neither starts dragging nor moves the content.
TEST_F(ScrollViewTest, OnlyThePrimaryButtonDrags) {
    auto e = at(540, 960, PointerButton::Right);
    view->onBeginDrag(e);
    auto d = at(540, 700, PointerButton::Right);
    view->onDrag(d);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(content->anchoredPosition().y, 0);
}

// The scroll wheel moves the content down by delta * sensitivity for a
// positive delta (reveals what lies above).
TEST_F(ScrollViewTest, TheWheelMovesByItsSensitivity) {
    content->setAnchoredPosition({0, 500});
    view->setScrollSensitivity(3);
    auto e = at(540, 960);
    e.scrollDelta = {0, 10};
    view->onScroll(e);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 470);
    view->setMovementType(ScrollView::MovementType::Clamped);
    e.scrollDelta = {0, -400};
    view->onScroll(e);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 1000);
}

// The vertical bar reads size view / content = 0.5 and the normalised
// position; moving the bar moves the content: 0.25 -> y = 750.
TEST_F(ScrollViewTest, ALinkedScrollbarShowsAndMovesThePosition) {
    SceneObject* bar = rectObject("Bar", canvas->transform());
    rt(bar)->setSizeDelta({20, 1000});
    auto* sb = bar->addComponent<Scrollbar>();
    sb->setDirection(Scrollbar::Direction::BottomToTop);
    SceneObject* handle = rectObject("Handle", bar->transform());
    sb->setHandleRect(rt(handle));
    view->setVerticalScrollbar(sb);
    content->setAnchoredPosition({0, 250});
    tick();
    EXPECT_FLOAT_EQ(sb->size(), 0.5f);
    EXPECT_FLOAT_EQ(sb->value(), 0.75f);
    sb->setValue(0.25f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 750);
    // Unlinked, the bar no longer moves the content.
    view->setVerticalScrollbar(nullptr);
    sb->setValue(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 750);
}

TEST_F(ScrollViewTest, AutoHiddenBarsShowOnlyWhenTheContentIsLarger) {
    SceneObject* bar = rectObject("HBar", canvas->transform());
    rt(bar)->setSizeDelta({600, 20});
    auto* sb = bar->addComponent<Scrollbar>();
    view->setHorizontalScrollbar(sb);
    view->setHorizontalScrollbarVisibility(ScrollView::ScrollbarVisibility::AutoHide);
    tick();
    EXPECT_TRUE(bar->activeSelf()) << "1500 wide content in a 600 wide view";
    content->setSizeDelta({500, 2000});
    tick();
    EXPECT_FALSE(bar->activeSelf());
}

// A shown vertical bar of width 20 with spacing 4 takes 24 off the width of
// a viewport that fills the view; hidden, the viewport fills it again.
TEST_F(ScrollViewTest, AutoHideAndExpandViewportGivesTheBarsRoomOnlyWhileShown) {
    SceneObject* vp = rectObject("Viewport", view->transform());
    rt(vp)->setAnchorMin({0, 0});
    rt(vp)->setAnchorMax({1, 1});
    rt(vp)->setPivot({0, 1});
    rt(vp)->setSizeDelta({0, 0});
    content->transform()->setParent(vp->transform(), false);
    view->setViewport(rt(vp));
    SceneObject* bar = rectObject("VBar", view->transform());
    rt(bar)->setSizeDelta({20, 1000});
    auto* sb = bar->addComponent<Scrollbar>();
    sb->setDirection(Scrollbar::Direction::BottomToTop);
    view->setVerticalScrollbar(sb);
    view->setVerticalScrollbarSpacing(4);
    view->setVerticalScrollbarVisibility(ScrollView::ScrollbarVisibility::AutoHideAndExpandViewport);
    tick();
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_FLOAT_EQ(rt(vp)->rect().width, 576);
    content->setSizeDelta({1500, 800});
    tick();
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_FLOAT_EQ(rt(vp)->rect().width, 600);
}

namespace {
// A derived view that places the content on a 50 px grid, measures no
// overstretch and follows the drag's speed at once.
class SnappingView : public ScrollView {
public:
    int placed = 0;

protected:
    void setContentAnchoredPosition(const glm::vec2& p) override {
        ++placed;
        ScrollView::setContentAnchoredPosition({p.x, std::round(p.y / 50) * 50});
    }
    glm::vec2 calculateOffset(const glm::vec2&) const override { return {0, 0}; }
    void updateVelocity(const glm::vec2& measured, float) override { m_velocity = measured; }
};
} // namespace

TEST_F(ScrollViewTest, ADerivedViewOverridesPlacementOffsetsAndVelocity) {
    SceneObject* v = rectObject("Snapping", canvas->transform());
    rt(v)->setSizeDelta({600, 1000});
    auto* snap = v->addComponent<SnappingView>();
    RectTransform* c = rt(rectObject("C", v->transform()));
    c->setAnchorMin({0.5f, 1});
    c->setAnchorMax({0.5f, 1});
    c->setPivot({0.5f, 1});
    c->setSizeDelta({600, 2000});
    snap->setContent(c);
    snap->setHorizontal(false);
    view->setEnabled(false);
    tick();
    PointerEventData e;
    e.position = {540, 960};
    snap->onBeginDrag(e);
    e.position = {540, 960 - 330};
    snap->onDrag(e);
    EXPECT_EQ(c->anchoredPosition().y, -350) << "no rubber band (no offset), snapped to the grid";
    EXPECT_EQ(snap->placed, 1);
    tick(1.0 / 60);
    EXPECT_FLOAT_EQ(snap->velocity().y, -350 * 60.0f) << "the measured speed at once";
}

// Touches injected into the input reach the view through the event system:
// the drag begins once the finger has passed the drag threshold (at y 900),
// and from there the content follows the finger (100 more down: 500 -> 400).
TEST_F(ScrollViewTest, InjectedTouchesDragTheContentThroughTheEventSystem) {
    image("Hit", view->transform());
    content->setAnchoredPosition({0, 500});
    tick();
    Input::injectTouch(0, TouchPhase::Began, {540, 960});
    tick();
    Input::injectTouch(0, TouchPhase::Moved, {540, 900});
    tick();
    EXPECT_TRUE(view->isDragging());
    Input::injectTouch(0, TouchPhase::Moved, {540, 800});
    tick();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 400);
    Input::injectTouch(0, TouchPhase::Ended, {540, 800});
    tick();
    EXPECT_FALSE(view->isDragging());
    EXPECT_LT(view->velocity().y, 0) << "released moving down: inertia carries on";
}
