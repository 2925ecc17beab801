// The battle camera (framing tweens, the formation rows' UI groups, the root
// turned to a cast), slow motion through the game's time scale, and shake on
// real time. Expected values are worked from the framings' formulas:
// sizes times the aspect factor max(1, (h / w) / 1.7777778); the root's yaw
// after n frames of q <- normalize(q (1 - f) + target f), f = 0.3 towards a
// cast and 0.2 back (computed apart from the code).
#include "BattleFixture.h"

#include "battle/BattleCamera.h"
#include "battle/Shake.h"
#include "battle/SlowTime.h"
#include "platform/InternalTime.h"
#include "script/Utils.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

using namespace battletest;
using engine::SceneObject;
using engine::ui::CanvasGroup;

namespace {

// Builds a camera with a BattleCamera, a root to turn, and one UI object for each formation
// position from 6 to 10. Tests start framings from Lua through the globals cam and root, let time
// pass with tick, ticks or advance, and then read size, place, yaw and group alphas from the C++
// objects.
class BattleView : public BattleTest {
protected:
    BattleView() {
        // 2400 / 1080 is 2.2222, and that over 1.7777778 gives 1.25. The resolution is set before
        // the BattleCamera is added.
        engine::Screen::setResolution(1080, 2400); // aspect factor 1.25
        SceneObject* camObj = SceneObject::create("BattleCam");
        camera = camObj->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(1);
        // An x of 1.5 is a place no framing here asks for, so a test can tell whether x was moved
        // or left alone.
        camObj->transform()->setLocalPosition({1.5f, 0.5f, -10});
        battleCam = camObj->addComponent<BattleCamera>();
        root = SceneObject::create("Root")->transform();
        for (int pos = 6; pos <= 10; ++pos) {
            // Created without a CanvasGroup; alpha() and setAlphas() rely on AddUINode having
            // given the object one.
            SceneObject* ui = SceneObject::create<engine::ui::RectTransform>("Pos" + std::to_string(pos));
            uiObjects.push_back(ui);
            battleCam->AddUINode(pos, ui);
        }
        lua().setGlobal("cam", battleCam);
        lua().setGlobal("root", root);
        check("cam:InitRoot(root)");
    }
    // The time-scale factor is global, and the slow motion test sets it to 2; without this reset
    // it would carry over into later tests.
    ~BattleView() override { Client::Library::InternalTime::ResetForTests(); }

    // pos must be 6 to 10, which maps to index 0 to 4, and the object must still be alive.
    float alpha(int pos) { return uiObjects[static_cast<std::size_t>(pos - 6)]->getComponent<CanvasGroup>()->alpha(); }
    void setAlphas(float a) {
        for (auto* ui : uiObjects) ui->getComponent<CanvasGroup>()->setAlpha(a);
    }
    float rootYaw() const {
        const glm::quat q = root->rotation();
        // Holds for a turn about y alone, where y = sin(half) and w = cos(half): at 30 degrees, 2
        // * atan2(0.2588, 0.9659) gives 30 back.
        return glm::degrees(2 * std::atan2(q.y, q.w));
    }
    glm::vec3 camPos() const { return battleCam->transform()->localPosition(); }

    engine::Camera* camera;
    BattleCamera* battleCam;
    engine::Transform* root;
    std::vector<SceneObject*> uiObjects;
};

} // namespace

TEST_F(BattleView, TheAspectFactorWidensTallScreensOnly) {
    struct Case {
        int w, h;
        float factor;
    };
    const Case cases[] = {{1080, 1920, 1}, {1080, 2400, 1.25f}, {1920, 1080, 1}, {1080, 2160, 1.125f}, {720, 1280, 1}};
    for (const Case& c : cases) {
        engine::Screen::setResolution(c.w, c.h);
        // A new camera for each resolution. 1080 x 2160 gives 2 / 1.7777778 = 1.125; 1920 x 1080
        // gives 0.316, which is raised to 1.
        auto* cam = SceneObject::create("c")->addComponent<BattleCamera>();
        EXPECT_NEAR(cam->SizeParam(), c.factor, 1e-6) << c.w << " x " << c.h;
    }
}

TEST_F(BattleView, ACastFromTheBackRowHidesTheFrontRowAndTurnsTheRoot) {
    check("cam:EnemyCastView(9, 30, 5, 2, 0.5)");
    EXPECT_EQ(battleCam->TargetPos(), 9);
    // Checked before any tick: alphas switch at once, while the camera and the root need frames.
    for (int pos : {6, 7}) EXPECT_EQ(alpha(pos), 0) << pos;
    for (int pos : {8, 9, 10}) EXPECT_EQ(alpha(pos), 1) << pos;
    tick(0.1);
    // First frame: y = 0.3 sin 15 = 0.07765 and w = 0.7 + 0.3 cos 15 = 0.98978, so the yaw is 2 *
    // atan(0.07845) = 8.971 degrees. The share is taken per frame, whatever the frame's length.
    EXPECT_NEAR(rootYaw(), 8.971063f, 1e-3);
    tick(0.1);
    EXPECT_NEAR(rootYaw(), 15.269804f, 1e-3);
    advance(0.5);
    EXPECT_NEAR(camera->orthographicSize(), 3.7f * 1.25f, 1e-5); // (5 - 1.3) x the factor
    EXPECT_NEAR(camPos().y, 2, 1e-5);
    EXPECT_NEAR(camPos().x, 1.5f, 1e-6); // x is not moved
}

TEST_F(BattleView, AnOverviewAfterACastShowsEveryGroupAndTurnsTheRootBack) {
    // The short duration lets the camera tween finish within the three ticks, while the root is
    // still on its way to 30.
    check("cam:EnemyCastView(8, 30, 5, 2, 0.05)");
    ticks(3, 0.1);
    EXPECT_NEAR(rootYaw(), 19.685451f, 1e-3);
    check("cam:SetView(4, 6, 0.5)");
    EXPECT_EQ(battleCam->TargetPos(), -1);
    for (int pos = 6; pos <= 10; ++pos) EXPECT_EQ(alpha(pos), 1) << pos;
    tick(0.1);
    // The way back is slower: about 0.8 of the yaw is left after each frame, 19.69 to 15.76 to
    // 12.61.
    EXPECT_NEAR(rootYaw(), 15.757668f, 1e-3);
    tick(0.1);
    EXPECT_NEAR(rootYaw(), 12.610906f, 1e-3);
    advance(0.5);
    // Unlike a cast, the overview does move x, from 1.5 to 0.
    EXPECT_NEAR(camPos().x, 0, 1e-5);
    EXPECT_NEAR(camPos().y, 4, 1e-5);
    EXPECT_NEAR(camera->orthographicSize(), 7.5f, 1e-5);
}

TEST_F(BattleView, ACastFromTheFrontRowLeavesEveryGroupOpaque) {
    // Starting at 0.3 shows that the cast sets the alphas to 1 and does not merely leave them.
    setAlphas(0.3f);
    check("cam:EnemyCastView(6, -20, 5, 1, 0.25)");
    for (int pos = 6; pos <= 10; ++pos) EXPECT_EQ(alpha(pos), 1) << pos;
    advance(0.25);
    // 5 x 1.25: the 1.3 taken off for a cast from the back row does not apply to the front row.
    EXPECT_NEAR(camera->orthographicSize(), 6.25f, 1e-5);
    EXPECT_NEAR(camPos().y, 1, 1e-5);
    // About 0.7 of the remaining angle is left after each frame, so 40 frames bring it well inside
    // the tolerance.
    ticks(40);
    EXPECT_NEAR(rootYaw(), -20, 1e-2);
}

TEST_F(BattleView, ACastAtAPositionWithoutABitFailsBeforeChangingAnything) {
    setAlphas(0.3f);
    const std::string error = errorOf("cam:EnemyCastView(11, 30, 5, 2, 0.5)");
    EXPECT_NE(error.find("position 11 is not a formation position"), std::string::npos) << error;
    EXPECT_EQ(battleCam->TargetPos(), -1);
    EXPECT_EQ(battleCam->TargetQuaternion(), glm::quat(1, 0, 0, 0));
    // Longer than the 0.5 asked for, so a tween started before the error would have moved the
    // camera by now.
    advance(0.6);
    EXPECT_NEAR(rootYaw(), 0, 1e-6);
    EXPECT_EQ(alpha(6), 0.3f);
    EXPECT_EQ(camera->orthographicSize(), 1);
    EXPECT_EQ(camPos(), glm::vec3(1.5f, 0.5f, -10));
}

TEST_F(BattleView, RevertJumpsRunningTweensToTheirEnds) {
    check("cam:SetView(3, 4, 1)");
    tick(0.25);
    EXPECT_LT(camPos().y, 3);
    // Revert does not go back to the earlier view: it completes the running tweens, so the camera
    // stands at the SetView values, with size 4 x 1.25 = 5.
    check("cam:RevertCamera()");
    EXPECT_NEAR(camPos().x, 0, 1e-6);
    EXPECT_NEAR(camPos().y, 3, 1e-6);
    EXPECT_NEAR(camera->orthographicSize(), 5, 1e-6);
    // Size 2 x 1.25 = 2.5 and place (1, -1): a framing started after the revert runs normally.
    check("cam:HitEnemyView(2, 1, -1, 0.5)");
    advance(0.5);
    EXPECT_NEAR(camPos().x, 1, 1e-5);
    EXPECT_NEAR(camPos().y, -1, 1e-5);
    EXPECT_NEAR(camera->orthographicSize(), 2.5f, 1e-5);
}

TEST_F(BattleView, StartAndBossZooms) {
    check("cam:PlayBattleStartAnim(3, 5, 1)");
    EXPECT_NEAR(camera->orthographicSize(), 6.25f, 1e-6); // at once
    check("cam:PlayBossEnterAnim(2, 6, 1)");
    // The boss zoom jumps to its first size, 2 x 1.25, before any frame, then eases to 6 x 1.25 =
    // 7.5.
    EXPECT_NEAR(camera->orthographicSize(), 2.5f, 1e-6);
    advance(0.5);
    // Halfway only the bounds are checked, so the test does not depend on the easing curve.
    EXPECT_GT(camera->orthographicSize(), 2.5f);
    EXPECT_LT(camera->orthographicSize(), 7.5f);
    advance(0.5);
    EXPECT_NEAR(camera->orthographicSize(), 7.5f, 1e-5);
}

TEST_F(BattleView, ClearKeepsTheGroupsAndOtherPositionsAreIgnored) {
    SceneObject* stray = SceneObject::create<engine::ui::RectTransform>("Pos5");
    lua().setGlobal("stray", stray);
    // Position 5 is outside the formation, so the stray object gets no CanvasGroup.
    check("cam:AddUINode(5, stray)\ncam:Clear()");
    EXPECT_EQ(stray->getComponent<CanvasGroup>(), nullptr);
    setAlphas(0.2f);
    // The alphas can only go from 0.2 to 1 if Clear kept the registered groups.
    check("cam:SetView(0, 1, 0)");
    for (int pos = 6; pos <= 10; ++pos) EXPECT_EQ(alpha(pos), 1) << pos;
    // A destroyed group is skipped, a destroyed root eases nothing.
    engine::destroyImmediate(uiObjects[0]);
    engine::destroyImmediate(root->sceneObject());
    // A back-row cast has to hide 6 and 7; with Pos6 gone, it must still reach Pos7.
    check("cam:EnemyCastView(10, 45, 5, 2, 0)");
    tick();
    EXPECT_EQ(alpha(7), 0);
    EXPECT_EQ(text("Client.Library.BattleCamera.FRONT_BIT + Client.Library.BattleCamera.BACK_BIT"), "31");
}

TEST_F(BattleView, SlowMotionHoldsUntilTheLastRequestLetsGo) {
    // Read before anything slows down, as the reference for both the slowed and the restored step.
    const float normalStep = engine::Time::fixedDeltaTime();
    // Two requests and one release leave a count of 1. Requests do not multiply: the scale is
    // 0.25, not 0.0625.
    check("slow = Client.Library.SlowTime(0.25)\nslow:SlowOne()\nslow:SlowOne()\nslow:StopOne()");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.25f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), normalStep * 0.25f);
    EXPECT_TRUE(luaTrue("slow.IsRunning and slow.ScaleCnt == 1 and slow.Scale == 0.25"));
    check("slow:StopOne()");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), normalStep);
    engine::Time::setTimeScale(0.7f); // set by someone else
    // Releasing at count 0 must neither write the time scale, which would undo the 0.7, nor take
    // the count below 0.
    check("slow:StopOne()\nClient.Library.SlowTime(0.1):StopOne()");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.7f); // released and fresh requests change nothing
    EXPECT_TRUE(luaTrue("slow.ScaleCnt == 0 and not slow.IsRunning"));
    // Clear drops all three requests in one call.
    check("slow:SlowOne()\nslow:SlowOne()\nslow:SlowOne()\nslow:Clear()");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(luaTrue("not slow.IsRunning and slow.ScaleCnt == 0"));
    // The game's time-scale factor applies on top.
    Client::Library::InternalTime::setTimeScalefactor(2);
    SlowTime s(0.25f);
    s.SlowOne();
    // 0.25 x 2 = 0.5.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
}

TEST_F(BattleView, ShakeJittersOnRealTimeAroundItsRestingPlace) {
    engine::Random::setGenerator([] { return 1.0f; }); // r(a) = +a
    SceneObject* so = SceneObject::create("Shaken");
    so->transform()->setLocalPosition({1, 2, 3});
    auto* shake = so->addComponent<Shake>();
    lua().setGlobal("shake", shake);
    check("shake.xRange, shake.yRange, shake.zRange, shake.speed = 10, 20, 0, 5");
    // The resting place is known before the first tick: it is the position set before the
    // component was added.
    EXPECT_EQ(text("shake.initPos.y"), "2.0");
    engine::Time::setTimeScale(0); // game time stopped: shake goes on
    // dt = 0.1: target = rest + (10, 20, 0) x 0.1 = (2, 4, 3); 0.5 of the way, then the rest.
    tick(0.1);
    EXPECT_NEAR(so->transform()->localPosition().x, 1.5f, 1e-5);
    EXPECT_NEAR(so->transform()->localPosition().y, 3, 1e-5);
    tick(0.1);
    EXPECT_NEAR(so->transform()->localPosition().x, 2, 1e-5);
    EXPECT_NEAR(so->transform()->localPosition().y, 4, 1e-5);
    EXPECT_NEAR(so->transform()->localPosition().z, 3, 1e-6);
    // The next step draws a new target from the rest: (1 + 1, 2 + 2) again, already there.
    tick(0.1);
    // Had the target been drawn from the current place, it would be 2 + 1 = 3, and half the way
    // there would give 2.5.
    EXPECT_NEAR(so->transform()->localPosition().x, 2, 1e-5);
    engine::Random::setGenerator(nullptr);

    // With no ranges it goes back to rest and stays; with speed 0 it never moves.
    check("shake.xRange, shake.yRange = 0, 0");
    // The target is now the rest itself: x goes 2, 1.5, 1 and then stays.
    ticks(3, 0.1);
    EXPECT_NEAR(so->transform()->localPosition().x, 1, 1e-5);
    EXPECT_NEAR(so->transform()->localPosition().y, 2, 1e-5);
    SceneObject* still = SceneObject::create("Still");
    still->transform()->setLocalPosition({5, 5, 5});
    auto* s2 = still->addComponent<Shake>();
    s2->xRange = 100;
    // The share of the way covered is speed x dt, here 0, so even a range of 100 moves nothing and
    // the comparison can be exact.
    s2->speed = 0;
    ticks(5, 0.1);
    EXPECT_EQ(still->transform()->localPosition(), glm::vec3(5, 5, 5));
}
