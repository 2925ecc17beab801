// The drag view on the manual clock: clamp correction, the widened bounds
// of a short content, layers moved by their rates, coasting on real time,
// a frame of zero length, and its members as scripts see them.
#include "engine/ui/UiTestSupport.h"

#include "support/engine/LuaScripts.h"

#include "ui/views/DragSlot.h"
#include "ui/views/DragView.h"

#include "engine/runtime/Time.h"
#include "engine/ui/layout/BoxLayout.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

#include <cmath>

using namespace uitest;
using Client::Library::DragSlot;
using Client::Library::DragView;

namespace {

// A 600 x 1000 view at the canvas centre (local y -500..500, origin at
// screen (540, 960)); a 600 x 3000 content hanging from its top (pivot
// (0.5, 1)) that carries a slot of rate 1, so at anchored y the content box
// spans y - 2500 .. y + 500 and the clamp keeps y in 0..2000; a second
// layer "Far" with rate 0.5 at anchored (30, 0).
class DragViewTest : public UiTest, public vesk::testing::LuaStateScripts {
protected:
    DragViewTest() {
        eventSystem();
        canvas = overlayCanvas("Canvas");
        SceneObject* v = rectObject("View", canvas->transform());
        rt(v)->setSizeDelta({600, 1000});
        view = v->addComponent<DragView>();
        SceneObject* c = rectObject("Content", v->transform());
        content = rt(c);
        content->setAnchorMin({0.5f, 1});
        content->setAnchorMax({0.5f, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({600, 3000});
        near = c->addComponent<DragSlot>();
        SceneObject* f = rectObject("Far", v->transform());
        farRect = rt(f);
        farRect->setAnchoredPosition({30, 0});
        far = f->addComponent<DragSlot>();
        far->velocityRate = 0.5f;
        view->setContent(content);
        view->dragSlots = {Ref<DragSlot>(near), Ref<DragSlot>(far)};
        tick();
    }
    static PointerEventData at(float localX, float localY, PointerButton b = PointerButton::Left) {
        PointerEventData e;
        e.button = b;
        e.position = {540 + localX, 960 + localY};
        return e;
    }
    void begin(float y = 0) {
        auto e = at(0, y);
        view->OnInitializePotentialDrag(e);
        view->OnBeginDrag(e);
    }
    void dragTo(float x, float y) {
        auto e = at(x, y);
        view->OnDrag(e);
    }
    void end() {
        auto e = at(0, 0);
        view->OnEndDrag(e);
    }

    Canvas* canvas = nullptr;
    DragView* view = nullptr;
    RectTransform* content = nullptr;
    RectTransform* farRect = nullptr;
    DragSlot* near = nullptr;
    DragSlot* far = nullptr;
};

} // namespace

// With the content at x 40, up 300: inside the range, near at (40, 300),
// far at (40, 150): the far layer takes the content's x, unscaled. Then to -200 from the
// start: the box top would be at 300 < 500, corrected by +200 to y = 0.
// Then to 2500: the bottom would be at 0 > -500, corrected by -500 to 2000.
TEST_F(DragViewTest, DragsAreClampedToTheContentsExtentWithoutOvershoot) {
    content->setAnchoredPosition({40, 0});
    begin();
    dragTo(0, 300);
    EXPECT_EQ(content->anchoredPosition(), glm::vec2(40, 300));
    EXPECT_EQ(farRect->anchoredPosition(), glm::vec2(40, 150)) << "the far layer takes the content's x";
    EXPECT_EQ(view->CalculateOffset({0, -500}), glm::vec2(0, 200));
    dragTo(0, -200);
    EXPECT_EQ(content->anchoredPosition(), glm::vec2(40, 0));
    EXPECT_EQ(farRect->anchoredPosition(), glm::vec2(40, 0));
    dragTo(160, 2500);
    EXPECT_EQ(content->anchoredPosition(), glm::vec2(40, 2000)) << "sideways motion moves nothing sideways";
    EXPECT_EQ(farRect->anchoredPosition(), glm::vec2(40, 1000));
    end();
    tick(0.1);
    EXPECT_EQ(content->anchoredPosition(), glm::vec2(40, 2000)) << "released at the edge: no bounce";
}

// A 400 high content with pivot y 0.8 at anchored 0 spans 180..580; widened
// to the view's 1000 its centre moves by -600 * (0.8 - 0.5) = -180 to 200,
// box -300..700. Every drag is pulled back to y = -200, where the box
// coincides with the view's.
TEST_F(DragViewTest, AShortContentIsWidenedToTheViewAndHeldAtOnePlace) {
    content->setSizeDelta({600, 400});
    content->setPivot({0.5f, 0.8f});
    begin();
    EXPECT_FLOAT_EQ(view->contentBounds().center.y, 200);
    EXPECT_FLOAT_EQ(view->contentBounds().size().y, 1000);
    dragTo(0, 100);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, -200);
    dragTo(0, -350);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, -200);
    EXPECT_FLOAT_EQ(farRect->anchoredPosition().y, -100);
}

// Dragged 50 up in a frame of 0.1 s, the measured speed is 500 and the blend
// factor 0.1 * 10 = 1: the velocity is 500. Released with the game paused
// (time scale 0), each real 0.1 s multiplies it by 0.135^0.1 = 0.818528:
// 409.264 then 334.994, moving the content by 40.9264 and 33.4994 (to
// 90.9264 and 124.4258) and the far layer by half.
TEST_F(DragViewTest, AfterReleaseTheLayersCoastOnRealTime) {
    begin();
    dragTo(0, 50);
    tick(0.1);
    EXPECT_NEAR(view->velocity().y, 500, 1e-3f);
    end();
    Time::setTimeScale(0);
    tick(0.1);
    EXPECT_NEAR(view->velocity().y, 409.264f, 0.01f);
    EXPECT_NEAR(content->anchoredPosition().y, 90.9264f, 0.01f);
    EXPECT_NEAR(farRect->anchoredPosition().y, 45.4632f, 0.01f);
    tick(0.1);
    EXPECT_NEAR(view->velocity().y, 334.994f, 0.01f);
    EXPECT_NEAR(content->anchoredPosition().y, 124.4258f, 0.01f);
    view->StopMovement();
    tick(0.1);
    EXPECT_NEAR(content->anchoredPosition().y, 124.4258f, 0.01f);
}

// While dragging, a frame of zero length (two frames at the same clock
// time) measures nothing: the velocity stays as it was, never infinite or NaN.
TEST_F(DragViewTest, AFrameOfZeroLengthLeavesTheVelocityAlone) {
    begin();
    dragTo(0, 50);
    tick(0);
    EXPECT_TRUE(std::isfinite(view->velocity().y));
    EXPECT_EQ(view->velocity(), glm::vec2(0, 0));
    tick(0.1);
    EXPECT_NEAR(view->velocity().y, 500, 1e-3f) << "the next real frame measures the move";
}

TEST_F(DragViewTest, ASpeedDecayedToNothingMovesNothingEvenOutOfBounds) {
    near->SetLocalPositon({0, -300});
    tick();
    view->setVelocity({0, 0.5f});
    tick(0.1);
    EXPECT_EQ(view->velocity(), glm::vec2(0, 0));
    EXPECT_EQ(content->anchoredPosition(), glm::vec2(0, -300));
    ticks(3, 0.1);
    EXPECT_EQ(content->anchoredPosition(), glm::vec2(0, -300)) << "an offset alone never moves the layers";
}

TEST_F(DragViewTest, ANonPrimaryDragNeitherStartsNorEndsButItsStepsStillMove) {
    auto r = at(0, 0, PointerButton::Right);
    view->OnBeginDrag(r);
    EXPECT_FALSE(view->dragging());
    auto d = at(0, 100, PointerButton::Right);
    view->OnDrag(d);
    EXPECT_EQ(content->anchoredPosition(), glm::vec2(0, 100)) << "from the last start values (zero)";
    begin();
    view->OnEndDrag(r);
    EXPECT_TRUE(view->dragging());
    end();
    EXPECT_FALSE(view->dragging());
}

TEST_F(DragViewTest, WithoutContentOnlyThePotentialDragActs) {
    view->setContent(nullptr);
    EXPECT_FALSE(view->IsActive());
    view->setVelocity({0, 40});
    begin();
    EXPECT_EQ(view->velocity(), glm::vec2(0, 0));
    EXPECT_FALSE(view->dragging());
    dragTo(0, 100);
    tick();
    EXPECT_EQ(content->anchoredPosition(), glm::vec2(0, 0));
}

// Disabling stops the coasting at once and queues the layout above the
// view's rectangle; a view with no layout above queues nothing.
TEST_F(DragViewTest, DisablingStopsAndMarksTheLayoutAboveForRebuild) {
    view->setVelocity({0, 800});
    view->setEnabled(false);
    EXPECT_EQ(view->velocity(), glm::vec2(0, 0));
    EXPECT_EQ(engine::ui::CanvasUpdateRegistry::layoutQueueSize(), 0);

    SceneObject* column = rectObject("Column", canvas->transform());
    column->addComponent<engine::ui::VerticalLayout>();
    SceneObject* v = rectObject("LaidOutView", column->transform());
    auto* laidOut = v->addComponent<DragView>();
    tick();
    ASSERT_EQ(engine::ui::CanvasUpdateRegistry::layoutQueueSize(), 0);
    laidOut->setEnabled(false);
    EXPECT_EQ(engine::ui::CanvasUpdateRegistry::layoutQueueSize(), 1);
}

TEST_F(DragViewTest, ScriptsReachEveryMember) {
    lua().setGlobal("v", view);
    lua().setGlobal("near", near);
    lua().setGlobal("far", far);
    lua().setGlobal("content", content);
    lua().function("at", [](float x, float y) {
        auto e = std::make_shared<PointerEventData>();
        e->position = {540 + x, 960 + y};
        return e;
    });
    check(R"(
        local V2 = Engine.Vector2
        local slots = v.dragSlots
        assert(#slots == 2 and slots[1] == near and slots[2] == far)
        v.dragSlots = {near}
        assert(#v.dragSlots == 1)
        v.dragSlots = {near, far}
        assert(v.content == content and v.viewport == nil)
        v.viewport = nil
        v.decelerationRate = 0.5
        assert(v.decelerationRate == 0.5)
        v.velocity = V2(0, 3)
        assert(v.velocity.y == 3)
        v:StopMovement()
        assert(v.velocity.y == 0 and v:IsActive())
        v:LayoutComplete()
        v:GraphicUpdateComplete()
        v:OnInitializePotentialDrag(at(0, 0))
        v:OnBeginDrag(at(0, 0))
        v:OnDrag(at(0, 120))
        v:OnEndDrag(at(0, 120))
        assert(content.anchoredPosition.y == 120)
        assert(far.velocityRate == 0.5 and far.rectTransform.anchoredPosition.y == 60)
        far.velocityRate = 0.25
        far:SetLocalPositon(V2(5, 6))
        assert(far.rectTransform.anchoredPosition.x == 5)
        far.rectTransform = content
        assert(far.rectTransform == content)
    )");
}
