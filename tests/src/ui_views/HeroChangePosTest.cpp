// The hero swapper: a row of three slots 300 apart under a parent at the
// world origin, seen by an orthographic camera at one world unit per pixel
// (the screen centre (540, 960) is the origin). Drags follow the finger up
// to maxDistance; releases spring back or rotate the row with the result
// codes; a second finger blocks and re-anchors; a drag whose begin was
// refused does nothing.
#include "support/engine/EngineFixture.h"

#include "ui/views/HeroChangePos.h"
#include "ui/views/HeroChangePosItem.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Application.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Client::UI::HeroChangePos;
using Client::UI::HeroChangePosItem;
using Client::UI::HeroPosEnum;
using engine::SceneObject;
using engine::ui::RectTransform;

namespace {

// Stands for the canvas's raycaster: its camera is the press camera.
class CameraRaycaster : public engine::ui::BaseRaycaster {
public:
    void raycast(engine::ui::PointerEventData&, std::vector<engine::ui::RaycastResult>&) override {}
    engine::Camera* eventCamera() const override { return camera; }
    engine::Camera* camera = nullptr;
};

RectTransform* rectObject(const std::string& name, engine::Transform* parent, glm::vec3 at) {
    auto* t = static_cast<RectTransform*>(SceneObject::create<RectTransform>(name)->transform());
    if (parent) t->setParent(parent, false);
    t->setLocalPosition(at);
    return t;
}

class HeroChangePosTest : public vesk::testing::EngineTest {
protected:
    HeroChangePosTest() {
        engine::Input::reset();
        engine::Screen::setResolution(1080, 1920);
        auto* camObject = SceneObject::create("UICamera");
        camObject->transform()->setPosition({0, 0, -100});
        camera = camObject->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(960);
        raycaster = camObject->addComponent<CameraRaycaster>();
        raycaster->camera = camera;

        parent = rectObject("row", nullptr, {0, 0, 0});
        parent->setSizeDelta({1080, 600});
        slots[0] = rectObject("hero A", parent, {-300, 10, 0});
        slots[1] = rectObject("hero B", parent, {0, 20, 0});
        slots[2] = rectObject("hero C", parent, {300, 30, 0});
        for (int i = 0; i < 3; ++i)
            slots[i]->sceneObject()->addComponent<HeroChangePosItem>()->pos = static_cast<HeroPosEnum>(i);
        auto* swapper = rectObject("swapper", parent, {0, 0, 0});
        h = swapper->sceneObject()->addComponent<HeroChangePos>();
        h->parent = engine::Ref<RectTransform>(parent);
        h->left = engine::Ref<RectTransform>(slots[0]);
        h->center = engine::Ref<RectTransform>(slots[1]);
        h->right = engine::Ref<RectTransform>(slots[2]);
        h->maxDistance = 200;
        h->eventDistance = 50;
        h->OnBeginDrag = [this](engine::ui::PointerEventData*) { events.push_back("begin"); };
        h->OnDrag = [this](engine::ui::PointerEventData*) { events.push_back("drag"); };
        h->OnEndDrag = [this](engine::ui::PointerEventData*) { events.push_back("end"); };
        h->OnMoveStart = [this](int code) { events.push_back("start " + std::to_string(code)); };
        h->OnMoveFinished = [this](int code) { events.push_back("finished " + std::to_string(code)); };
    }
    ~HeroChangePosTest() override { engine::Input::reset(); }

    engine::ui::PointerEventData pointer(float dx, int id = 0) {
        engine::ui::PointerEventData e;
        e.pointerId = id;
        e.position = {540 + dx, 960};
        e.pointerPressRaycast.module = engine::Ref<engine::ui::BaseRaycaster>(raycaster);
        return e;
    }
    void begin(float dx = 0, int id = 0) {
        auto e = pointer(dx, id);
        h->handleBeginDrag(e);
    }
    void move(float dx, int id = 0) {
        auto e = pointer(dx, id);
        h->handleDrag(e);
    }
    void end(float dx, int id = 0) {
        auto e = pointer(dx, id);
        h->handleEndDrag(e);
    }
    // A whole one-finger drag by dx.
    void swipe(float dx) {
        begin();
        move(dx);
        end(dx);
    }
    // Frames that each read the input, as the event system does.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tick(1.0 / 60);
            (void)engine::Input::touchCount();
        }
    }
    float x(int i) const { return slots[i]->localPosition().x; }
    // The camera's projection leaves float rounding on the positions.
    void expectAt(int i, glm::vec3 p) const {
        const glm::vec3 q = slots[i]->localPosition();
        EXPECT_NEAR(q.x, p.x, 1e-3) << "slot " << i;
        EXPECT_NEAR(q.y, p.y, 1e-3) << "slot " << i;
        EXPECT_NEAR(q.z, p.z, 1e-3) << "slot " << i;
    }
    void expectRow(RectTransform* l, RectTransform* c, RectTransform* r) {
        EXPECT_EQ(h->left.get(), l);
        EXPECT_EQ(h->center.get(), c);
        EXPECT_EQ(h->right.get(), r);
        EXPECT_EQ(l->sceneObject()->getComponent<HeroChangePosItem>()->pos, HeroPosEnum::Left);
        EXPECT_EQ(c->sceneObject()->getComponent<HeroChangePosItem>()->pos, HeroPosEnum::Center);
        EXPECT_EQ(r->sceneObject()->getComponent<HeroChangePosItem>()->PosInt(), 2);
    }

    engine::Camera* camera = nullptr;
    CameraRaycaster* raycaster = nullptr;
    RectTransform* parent = nullptr;
    RectTransform* slots[3] = {};
    HeroChangePos* h = nullptr;
    std::vector<std::string> events;
};

TEST_F(HeroChangePosTest, TheRowFollowsTheFingerUpToMaxDistance) {
    begin();
    EXPECT_TRUE(h->isMoving);
    move(-120);
    expectAt(0, {-420, 10, 0});
    expectAt(1, {-120, 20, 0});
    move(-350); // beyond 200: held at 200 to the left
    EXPECT_NEAR(x(0), -500.0f, 1e-3);
    EXPECT_NEAR(x(1), -200.0f, 1e-3);
    EXPECT_NEAR(x(2), 100.0f, 1e-3);
    EXPECT_EQ(slots[2]->localPosition().y, 30.0f);
    move(260);
    EXPECT_NEAR(x(1), 200.0f, 1e-3);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "drag", "drag", "drag"}));
}

TEST_F(HeroChangePosTest, AShortDragSpringsBack) {
    swipe(-50); // equal to eventDistance: short
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "drag", "start 0", "end"}));
    frames(9); // out-quad half way: -50 * 0.25 left
    EXPECT_NEAR(x(0), -300 - 12.5, 1e-3);
    frames(9);
    EXPECT_NEAR(x(0), -300.0f, 1e-3);
    EXPECT_NEAR(x(1), 0.0f, 1e-3);
    EXPECT_NEAR(x(2), 300.0f, 1e-3);
    EXPECT_EQ(events.back(), "finished -1");
    EXPECT_FALSE(h->isMoving);
    expectRow(slots[0], slots[1], slots[2]);
}

TEST_F(HeroChangePosTest, ALongDragLeftRotatesTheRowLeft) {
    swipe(-120);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "drag", "start -1", "end"}));
    expectAt(0, {300, 30, 0}); // the left hero at the right place at once
    frames(18);
    EXPECT_NEAR(x(1), -300.0f, 1e-3);
    EXPECT_NEAR(x(2), 0.0f, 1e-3);
    EXPECT_EQ(events.back(), "finished 0");
    expectRow(slots[1], slots[2], slots[0]);
    EXPECT_FALSE(h->isMoving);
    // And the next drag works on the new row.
    events.clear();
    swipe(120);
    EXPECT_EQ(events[2], "start 1");
    frames(18);
    expectRow(slots[0], slots[1], slots[2]);
    EXPECT_EQ(events.back(), "finished 2");
}

TEST_F(HeroChangePosTest, ALongDragRightRotatesTheRowRight) {
    swipe(150);
    expectAt(2, {-300, 10, 0});
    frames(18);
    EXPECT_NEAR(x(0), 0.0f, 1e-3);
    EXPECT_NEAR(x(1), 300.0f, 1e-3);
    expectRow(slots[2], slots[0], slots[1]);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "drag", "start 1", "end", "finished 2"}));
}

TEST_F(HeroChangePosTest, EmptyPlacesSpringBackWithoutAStart) {
    struct Case {
        bool l, c, r;
        float dx;
        std::string start; // "" for none
        int finished;
    };
    const Case cases[] = {
        {false, true, true, 120, "", -1},         // no left hero, dragged right
        {false, true, true, -120, "start -1", 0}, // no left hero, dragged left: rotates
        {true, true, false, -120, "", -1},        // no right hero, dragged left
        {true, true, false, 120, "start 1", 2},   // no right hero, dragged right: rotates
        {false, true, false, 150, "", -1},        // only the centre
        {false, true, false, -150, "", -1},
    };
    for (const auto& c : cases) {
        h->SetData(c.l, c.c, c.r);
        EXPECT_EQ(slots[0]->sceneObject()->activeSelf(), c.l);
        events.clear();
        const auto row = std::vector<RectTransform*>{h->left.get(), h->center.get(), h->right.get()};
        swipe(c.dx);
        frames(18);
        std::vector<std::string> expected{"begin", "drag"};
        if (!c.start.empty()) expected.push_back(c.start);
        expected.push_back("end");
        expected.push_back("finished " + std::to_string(c.finished));
        EXPECT_EQ(events, expected) << c.l << c.c << c.r << " " << c.dx;
        if (c.finished == -1) {
            EXPECT_EQ((std::vector<RectTransform*>{h->left.get(), h->center.get(), h->right.get()}), row);
        }
        // Back to the starting row for the next case.
        h->left = engine::Ref<RectTransform>(slots[0]);
        h->center = engine::Ref<RectTransform>(slots[1]);
        h->right = engine::Ref<RectTransform>(slots[2]);
        slots[0]->setLocalPosition({-300, 10, 0});
        slots[1]->setLocalPosition({0, 20, 0});
        slots[2]->setLocalPosition({300, 30, 0});
    }
}

TEST_F(HeroChangePosTest, AReleaseDuringASlideIsIgnored) {
    swipe(-20);
    events.clear();
    begin(); // refused: a slide runs
    move(-100);
    end(-100);
    EXPECT_TRUE(events.empty());
    frames(18);
    EXPECT_EQ(events, std::vector<std::string>{"finished -1"});
}

TEST_F(HeroChangePosTest, ASecondFingerBlocksAndLiftingOneReanchors) {
    begin();
    move(-60);
    engine::Input::injectTouch(0, engine::TouchPhase::Began, {480, 960});
    engine::Input::injectTouch(1, engine::TouchPhase::Began, {700, 960});
    frames(1);
    ASSERT_EQ(engine::Input::touchCount(), 2);
    move(-150); // blocked
    EXPECT_NEAR(x(1), -60.0f, 1e-3);
    end(-60, 0); // finger 0 lifts: finger 1 takes over from (700, 960)
    EXPECT_TRUE(h->isMoving);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "drag"}));
    engine::Input::injectTouch(0, engine::TouchPhase::Ended, {480, 960});
    frames(2);
    ASSERT_EQ(engine::Input::touchCount(), 1);
    // Finger 1 moves 100 to the left of where it took over.
    auto e = pointer(160 - 100, 1);
    h->handleDrag(e);
    EXPECT_NEAR(x(1), -100.0f, 1e-3);
    auto f = pointer(60, 1);
    h->handleEndDrag(f);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "drag", "drag", "start -1", "end"}));
}

// A begin refused for two fingers leaves nothing to follow: when one finger
// lifts, the other's steps and release must not move the row by the
// positions of the earlier drag.
TEST_F(HeroChangePosTest, ADragWhoseBeginWasRefusedMovesNothing) {
    swipe(-20); // an earlier drag, sprung back
    frames(18);
    events.clear();
    engine::Input::injectTouch(0, engine::TouchPhase::Began, {500, 960});
    engine::Input::injectTouch(1, engine::TouchPhase::Began, {600, 960});
    frames(1);
    begin(-40, 0);
    begin(60, 1);
    EXPECT_FALSE(h->isMoving);
    end(-40, 0); // two touches: would re-anchor
    engine::Input::injectTouch(0, engine::TouchPhase::Ended, {500, 960});
    frames(2);
    move(-200, 1);
    EXPECT_NEAR(x(0), -300.0f, 1e-3);
    EXPECT_NEAR(x(1), 0.0f, 1e-3);
    end(-200, 1);
    frames(30);
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(x(1), 0.0f, 1e-3);
    expectRow(slots[0], slots[1], slots[2]);
    // A fresh drag is accepted again.
    swipe(-120);
    EXPECT_EQ(events[2], "start -1");
}

TEST_F(HeroChangePosTest, DoMoveChangeRotatesAndCallsItsAction) {
    int done = 0;
    h->DoMoveChange(true, [&] { ++done; });
    EXPECT_TRUE(h->isMoving);
    expectAt(2, {-300, 10, 0});
    frames(18);
    EXPECT_EQ(done, 1);
    expectRow(slots[2], slots[0], slots[1]);
    EXPECT_FALSE(h->isMoving);
    h->DoMoveChange(false, nullptr);
    frames(18);
    expectRow(slots[0], slots[1], slots[2]);
    EXPECT_EQ(events, (std::vector<std::string>{"finished 2", "finished 0"}));
}

// Killing the slides while settling keeps both flags set: drags stay
// refused until a later rotation completes.
TEST_F(HeroChangePosTest, SkillTweenerWhileSettlingKeepsDragsRefusedUntilARotationCompletes) {
    swipe(-120);
    frames(6);
    h->SkillTweener();
    EXPECT_FALSE(h->rightMoveTweenter->isActive());
    const float stopped = x(2);
    frames(30);
    EXPECT_EQ(x(2), stopped); // exactly: nothing moves it
    EXPECT_TRUE(h->isMoving);
    events.clear();
    swipe(-120);
    EXPECT_TRUE(events.empty()); // begin refused, release ignored
    int done = 0;
    h->DoMoveChange(true, [&] { ++done; });
    frames(18);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(h->isMoving);
    events.clear();
    swipe(-20);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "drag", "start 0", "end"}));
}

} // namespace
