// Shortcuts on transforms and on any getter/setter pair, operations by
// target (kill with and without completing, complete, is-tweening),
// destroyed targets, and the authored tween animation.
#include "TweenFixture.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace engine::tween;
using engine::SceneObject;
using engine::Transform;
using tween_test::TweenTest;

namespace {

// Checks each axis by itself so that a failure names the axis. The default tolerance suits
// positions; the tilted rotation passes a wider one.
void expectVec(const glm::vec3& got, const glm::vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Brings an angle into one turn from 0. std::fmod keeps the sign of its input, so -45 stays -45
// and needs the added turn to become 315.
float wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

// Tests build scene objects through make and tween their transforms with the one-line shortcuts,
// then step the clock and read the transforms back.
class Shortcuts : public TweenTest {
protected:
    // The generator is global and one test replaces it with a constant. Clearing it in the
    // destructor keeps it from reaching later tests, also when a test stops early.
    ~Shortcuts() override { engine::Random::setGenerator(nullptr); }
    Transform* make(const char* name, glm::vec3 at = glm::vec3(0.0f)) {
        SceneObject* go = SceneObject::create(name);
        go->transform()->setLocalPosition(at);
        return go->transform();
    }
};

TEST_F(Shortcuts, LocalPositionAndOneAxis) {
    Transform* t = make("a", {1, 2, 3});
    tweenLocalPosition(t, {5, 6, 7}, 1)->setEase(Ease::Linear);
    ticks(2);
    expectVec(t->localPosition(), {3, 4, 5});
    ticks(2);
    expectVec(t->localPosition(), {5, 6, 7});

    Transform* u = make("b", {1, 2, 3});
    auto y = tweenLocalPositionY(u, 10, 1);
    y->setEase(Ease::Linear);
    tick(0.25);
    // Passes the current y back so that only the axes the tween does not own change. The tween
    // must write y alone; writing a whole remembered position would undo the 5 and the 9.
    u->setLocalPosition({5, u->localPosition().y, 9}); // moved by someone else
    ticks(3);
    expectVec(u->localPosition(), {5, 10, 9});
    // The shortcut sets the transform as the target, which is what makes the operations by target
    // find it.
    EXPECT_EQ(y->target(), u);
    // Axes are numbered 0 to 2, so 3 is refused at the call, as is a null transform, rather than
    // on a later tick.
    EXPECT_THROW(tweenLocalPositionAxis(u, 3, 0, 1), std::invalid_argument);
    EXPECT_THROW(tweenLocalPositionX(nullptr, 0, 1), std::invalid_argument);
}

TEST_F(Shortcuts, WorldPositionAndScale) {
    Transform* parent = make("parent", {100, 0, 0});
    Transform* child = make("child", {0, 5, 0});
    // Passing false keeps the local position, so the child moves to (100, 5, 0) in the world.
    child->setParent(parent, false);
    // The end is a world position: 10 under a parent at 100 means a local x of -90. The ease is
    // left at its default because only the end is checked.
    tweenPosition(child, {10, 20, 0}, 1);
    tweenLocalScale(child, {2, 3, 1}, 1)->setEase(Ease::Linear);
    ticks(2);
    expectVec(child->localScale(), {1.5f, 2, 1});
    ticks(2);
    expectVec(child->position(), {10, 20, 0});
    expectVec(child->localPosition(), {-90, 20, 0});
}

TEST_F(Shortcuts, RotationModes) {
    // Fast: from 350 to 10 the short way, through 0.
    Transform* a = make("fast");
    a->setEulerAngles({0, 0, 350});
    tweenRotation(a, {0, 0, 10}, 1)->setEase(Ease::Linear);
    ticks(2);
    // At the seam the angle may read as 0.0001 or 359.9999. Adding 1 before wrapping moves both
    // close to 1, where a plain tolerance works.
    EXPECT_NEAR(wrap360(a->eulerAngles().z + 1), 1.0f, 1e-3); // at 0 (or 360)
    ticks(2);
    EXPECT_NEAR(a->eulerAngles().z, 10.0f, 1e-3);

    // Beyond 360: whole turns, ending at 1395 = 3 turns and 315 degrees.
    Transform* b = make("beyond");
    auto spin = tweenRotation(b, {0, 0, 1395}, 1, RotateMode::FastBeyond360);
    spin->setEase(Ease::Linear);
    for (int i = 1; i <= 4; ++i) {
        tick(0.25);
        // The same shift is applied to both sides. For i = 2 the spin is at 697.5, which wraps to
        // 337.5; for i = 4 it is at 1395, which wraps to 315.
        EXPECT_NEAR(wrap360(b->eulerAngles().z + 1) - 1, wrap360(1395.0f * i / 4 + 1) - 1, 2e-2) << i;
    }
    // The same end in fast mode turns the short way: -45 degrees.
    Transform* c = make("short");
    auto fast = tweenRotation(c, {0, 0, 1395}, 1);
    fast->setEase(Ease::Linear);
    ticks(2);
    // 1395 is the same direction as -45, so half-way is -22.5, read back as 337.5.
    EXPECT_NEAR(c->eulerAngles().z, 337.5f, 2e-2);

    // Tilted about x: x and y go to 0.
    Transform* d = make("tilted");
    d->setLocalEulerAngles({30, 0, 0});
    tweenLocalRotation(d, {0, 0, 90}, 1);
    ticks(4);
    expectVec(d->localEulerAngles(), {0, 0, 90}, 1e-2f);
}

TEST_F(Shortcuts, PathThroughPointsWithALockedAxis) {
    Transform* t = make("p", {0, 0, 7});
    std::vector<glm::vec3> points;
    for (int i = 0; i <= 4; ++i) points.push_back({i * 25.0f, easedValue(0, 50, i / 4.0f, Ease::Linear), 0});
    // Locking z keeps the object at 7 although the points lie at 0. The leg from the start to the
    // first point then has no length, so a quarter of the time is exactly a quarter of the line,
    // (25, 12.5).
    auto path = tweenPath(t, points, 1, Space::Local, LockZ);
    path->setEase(Ease::Linear);
    tick(0.25);
    expectVec(t->localPosition(), {25, 12.5f, 7});
    tick(0.25);
    expectVec(t->localPosition(), {50, 25, 7});
    ticks(2);
    expectVec(t->localPosition(), {100, 50, 7});
    EXPECT_EQ(path->waypoints().size(), 6u); // the start and the five points

    // The path starts where the object is, then runs at an even speed.
    Transform* u = make("q");
    // The legs are 10 up and 10 across, 20 in all. A quarter of the time covers 5, half-way up the
    // first leg; three quarters cover 15, half-way along the second.
    tweenPath(u, {{0, 10, 0}, {10, 10, 0}}, 1)->setEase(Ease::Linear);
    tick(0.25);
    expectVec(u->position(), {0, 5, 0});
    ticks(2);
    expectVec(u->position(), {5, 10, 0});
}

TEST_F(Shortcuts, ShakeEndsWhereItStarted) {
    Transform* t = make("s", {3, 4, 0});
    auto shake = shakeLocalPosition(t, 1, {10, 0, 0}, 4);
    shake->setEase(Ease::Linear);
    tick(0.0625); // a quarter of the first of four oscillations
    // A quarter of an oscillation is the peak of the swing. The strength fades evenly over the
    // shake, so after 0.0625 of it the offset is 10 * 0.9375 = 9.375.
    expectVec(t->localPosition(), {3 + 10 * (1 - 0.0625f), 4, 0});
    ticks(4);
    expectVec(t->localPosition(), {3, 4, 0});
    EXPECT_FALSE(shake->isActive());

    // Random directions: a draw of 1 turns the first oscillation by +90 degrees.
    engine::Random::setGenerator([] { return 1.0f; });
    Transform* u = make("r");
    // The last argument turns on snapping to whole numbers. The swing is the same 9.375 as before,
    // now along y, and is written as 9.
    shakeLocalPosition(u, 1, {10, 0, 0}, 4, 90, true)->setEase(Ease::Linear);
    tick(0.0625);
    expectVec(u->localPosition(), {0, 9, 0}); // 9.375 snapped
}

// A plain type with no tie to the engine, to show that a getter and a setter are all a tween
// needs. The colour goes in and out as a whole, so fading its alpha means reading it, changing a
// and writing it back.
struct Camera {
    float size() const { return m_size; }
    void setSize(float s) { m_size = s; }
    struct Colour {
        float r, g, b, a;
    };
    Colour colour() const { return m_colour; }
    void setColour(const Colour& c) { m_colour = c; }
    float m_size = 5;
    Colour m_colour{1, 1, 1, 1};
};

TEST_F(Shortcuts, AnyGetterSetterPairInOneLine) {
    Camera cam;
    auto t = tweenProperty(&cam, &Camera::size, &Camera::setSize, 9.0f, 1);
    t->setEase(Ease::Linear);
    auto fade = tweenAlpha(&cam, &Camera::colour, &Camera::setColour, 0.0f, 1);
    fade->setEase(Ease::Linear);
    tick(0.25);
    // The alpha tween has to read the current colour on each step; a colour remembered from the
    // start would put r back to 1.
    cam.m_colour.r = 0.5f; // changed by someone else: kept
    tick(0.25);
    EXPECT_FLOAT_EQ(cam.size(), 7.0f);
    EXPECT_FLOAT_EQ(cam.m_colour.a, 0.5f);
    EXPECT_FLOAT_EQ(cam.m_colour.r, 0.5f);
    EXPECT_TRUE(engine().isTweening(&cam));
    EXPECT_EQ(engine().tweensOf(&cam).size(), 2u);
    // Both tweens share the camera as target, so one call ends the two of them and sets their end
    // values.
    EXPECT_EQ(engine().kill(&cam, true), 2);
    EXPECT_FLOAT_EQ(cam.size(), 9.0f);
    EXPECT_FLOAT_EQ(cam.m_colour.a, 0.0f);
    EXPECT_FALSE(engine().isTweening(&cam));
    // The cast gives the null a type, since a bare nullptr would not let the template deduce the
    // object's class.
    EXPECT_THROW(tweenProperty(static_cast<Camera*>(nullptr), &Camera::size, &Camera::setSize, 1.0f, 1),
                 std::invalid_argument);
}

TEST_F(Shortcuts, KillAndCompleteByTarget) {
    struct Case {
        // Also decides the expected count below: a name that starts with k expects two tweens,
        // other names one.
        const char* name;
        // Returns the number of tweens the operation acted on.
        std::function<int(TweenEngine&, Transform*)> op;
        std::vector<std::string> events;
        glm::vec3 position;
        // Whether the endless loop survives: a kill ends it, but completing passes it by, because
        // it has no end to jump to.
        bool endlessAlive;
    };
    // Killing at 0.25 s leaves x at 2.5, while completing moves it to 10. The step event appears
    // only where callbacks are asked for, and a completing kill counts as such. The endless loop
    // reports just its kill.
    const std::vector<Case> cases = {
        {"kill",
         [](TweenEngine& e, Transform* t) { return e.kill(t); },
         {"move kill", "loop kill"},
         {2.5f, 0, 0},
         false},
        {"kill completing",
         [](TweenEngine& e, Transform* t) { return e.kill(t, true); },
         {"move step", "move complete", "move kill", "loop kill"},
         {10, 0, 0},
         false},
        {"complete",
         [](TweenEngine& e, Transform* t) { return e.complete(t); },
         {"move complete", "move kill"},
         {10, 0, 0},
         true},
        {"complete with callbacks",
         [](TweenEngine& e, Transform* t) { return e.complete(t, true); },
         {"move step", "move complete", "move kill"},
         {10, 0, 0},
         true},
    };
    for (const auto& c : cases) {
        m_events.clear();
        Transform* t = make(c.name);
        auto move = tweenLocalPositionX(t, 10, 1);
        move->setEase(Ease::Linear);
        record(*move, "move ");
        auto loop = tweenLocalScale(t, {2, 2, 2}, 0.5f);
        loop->setLoops(-1, LoopType::Yoyo);
        record(*loop, "loop ");
        // A second target with its own tween shows that an operation stays with the target it was
        // given.
        Transform* other = make("other");
        auto untouched = tweenLocalScale(other, {3, 3, 3}, 1);
        tick(0.25);
        // Drops the start events recorded during the tick, so only what the operation itself
        // causes is compared.
        m_events.clear();
        int n = c.op(engine(), t);
        EXPECT_EQ(n, c.name[0] == 'k' ? 2 : 1) << c.name;
        EXPECT_EQ(m_events, c.events) << c.name;
        expectVec(t->localPosition(), c.position);
        EXPECT_EQ(loop->isActive(), c.endlessAlive) << c.name;
        EXPECT_EQ(engine().isTweening(t), c.endlessAlive) << c.name;
        EXPECT_TRUE(untouched->isActive());
        // Ends the endless loop and the untouched tween, so that neither runs on into the next
        // case.
        engine().killAll();
    }
}

TEST_F(Shortcuts, IsTweeningCountsPausedTweens) {
    Transform* t = make("t");
    auto tw = tweenLocalScale(t, {2, 2, 2}, 1);
    tw->pause();
    EXPECT_TRUE(engine().isTweening(t));
    tw->kill();
    EXPECT_FALSE(engine().isTweening(t));
    // A null target matches nothing, so it cannot be used to reach tweens that have no target.
    EXPECT_FALSE(engine().isTweening(static_cast<const void*>(nullptr)));
    EXPECT_EQ(engine().kill(static_cast<const void*>(nullptr)), 0);
}

TEST_F(Shortcuts, DestroyedTargetEndsItsTweens) {
    Transform* t = make("gone");
    auto tw = tweenLocalPosition(t, {10, 0, 0}, 1);
    bool killed = false;
    tw->onKill([&] { killed = true; });
    tick(0.25);
    // The object lives on until the end of the next frame, so the tween still has a valid
    // transform during that tick.
    engine::destroy(t->sceneObject());
    tick(0.25); // destroyed at the end of this frame
    tick(0.25); // the tween sees it and ends without touching it
    EXPECT_TRUE(killed);
    EXPECT_FALSE(tw->isActive());
    // Runs past the tween's full length with the transform gone. From here on t points at a
    // destroyed object and is not read.
    ticks(4);
}

TEST_F(Shortcuts, AuthoredTweenAnimationRestartsFromItsStartValues) {
    SceneObject* go = SceneObject::create("authored");
    go->transform()->setLocalPosition({1, 0, 0});
    auto* anim = go->addComponent<TweenAnimation>();
    // The settings have to be filled in before the first tick, because that is when the component
    // builds its tween from them.
    anim->settings().endValue = {9, 0, 0};
    anim->settings().delay = 0.25f;
    anim->settings().ease = Ease::Linear;
    tick(0.25); // starts, builds and waits out its delay
    // An assert rather than an expectation, since the lines below dereference the tween.
    ASSERT_TRUE(anim->tween());
    ticks(2);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 5.0f);
    // The position returns to 1 within the call, not on the next tick. The following tick is spent
    // on the delay, and the one after it moves a quarter of the way from 1 to 9, which is 3.
    anim->restartFromStart();
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 1.0f);
    tick(0.25);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 1.0f); // its delay again
    tick(0.25);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 3.0f);
    // A killed tween is built anew from the first start values.
    anim->tween()->kill();
    // The object stands at 3 when the tween is rebuilt. Reading the start from there would shift
    // the whole run, so the first start value, 1, is put back instead.
    anim->restartFromStart();
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 1.0f);
    ticks(2);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 3.0f);
    // The rebuilt tween must carry the transform as its target too, or operations by target would
    // miss it.
    EXPECT_TRUE(engine().isTweening(go->transform()));
}

} // namespace
