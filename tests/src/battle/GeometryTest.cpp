// Battle geometry of OrluHelper, called from Lua: formation centres, face
// directions, midpoints and distances, the UI right angle, the two span
// conversions (OrluHelper's with the screen's height / width, the
// follower's without), and the circle overlap on the layer "RodGameRod".
// Expected values are worked by hand from the formulas.
#include "BattleFixture.h"

#include "battle/OrluHelperBattle.h"
#include "battle/SyncSceneObjectState.h"
#include "core/ProjectLayers.h"
#include "core/VESKBaseComponent.h"

#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider.h"
#include "engine/runtime/Application.h"

#include <stdexcept>

using namespace battletest;
using engine::SceneObject;
using engine::Transform;

namespace {

// Places transforms in the world under names that Lua chunks can use, evaluates a Lua expression
// to a vector, and compares vectors by component. Most checks go through the Lua binding, while a
// few call the C++ functions directly where an exception or an output argument is the point.
class Geometry : public BattleTest {
protected:
    Geometry() { engine::Screen::setResolution(1080, 1920); }
    // The circle test has the project's layers named in the global layer table; this clears them
    // for the next test.
    ~Geometry() override { engine::Layers::reset(); }

    // A transform named name at a world position, published to Lua under its name.
    Transform* at(const std::string& name, glm::vec3 p, Transform* parent = nullptr) {
        SceneObject* so = SceneObject::create(name);
        // The parent is set first and the world position after it, so p is always a world position
        // and the local one follows from the parent: (13, 4, 0) under a parent at (10, 0, 0) is
        // local (3, 4, 0).
        if (parent) so->transform()->setParent(parent, false);
        so->transform()->setPosition(p);
        // Using a name again makes a new object and points the global at it; the old object is not
        // destroyed here.
        lua().setGlobal(name, so->transform());
        return so->transform();
    }
    glm::vec3 vec(const std::string& expression) {
        // The local makes the expression run once, not once per component.
        auto r = check("local v = " + expression + "\nreturn v.x, v.y, v.z");
        return {static_cast<float>(r[0].toNumber()), static_cast<float>(r[1].toNumber()),
                static_cast<float>(r[2].toNumber())};
    }
    static void expectVec(glm::vec3 a, glm::vec3 b, const std::string& what) {
        EXPECT_NEAR(a.x, b.x, 1e-5) << what;
        EXPECT_NEAR(a.y, b.y, 1e-5) << what;
        EXPECT_NEAR(a.z, b.z, 1e-5) << what;
    }
};

} // namespace

TEST_F(Geometry, TrapezoidCentresMidpointsAndDistances) {
    struct Case {
        glm::vec3 lt, rt, lb, rb, centre;
    };
    // top = midpoint(lt, rt), bottom = midpoint(lb, rb), centre = midpoint(top, bottom).
    const Case cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}, {1, 0, 1}},
        {{0, 0, 0}, {4, 0, 0}, {1, 0, 2}, {3, 0, 2}, {2, 0, 1}},
        {{1, 2, 0}, {5, 2, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}},
    };
    // Third case: top (3, 2, 0) and bottom (1, 0, 0) give (2, 1, 0).
    for (const Case& c : cases) {
        at("lt", c.lt);
        at("rt", c.rt);
        at("lb", c.lb);
        at("rb", c.rb);
        expectVec(vec("Client.Library.OrluHelper.CalcTrapezoidsCenterWithTransforms(lt, rt, lb, rb)"), c.centre,
                  "centre");
        // Called as a method, the receiver takes the place of the first argument, lt.
        expectVec(vec("lt:CalcTrapezoidsCenterWithTransforms(rt, lb, rb)"), c.centre, "as a method");
    }
    at("a", {1, 2, 3});
    at("b", {5, -2, 7});
    expectVec(vec("a:CalcCenterPosByTransform(b)"), {3, 0, 5}, "midpoint");
    // Distances of local positions: equal ones under different parents are 0 apart.
    Transform* p1 = at("p1", {10, 0, 0});
    Transform* p2 = at("p2", {-4, 7, 0});
    at("c1", {13, 4, 0}, p1);  // local (3, 4, 0)
    at("c2", {-4, 7, 0}, p2);  // local (0, 0, 0)
    at("c3", {-1, 11, 0}, p2); // local (3, 4, 0)
    // In world space these two are about 17.3 apart; the 5 comes from the local positions.
    EXPECT_NEAR(std::stod(text("Client.Library.OrluHelper.GetDistance(c1, c2)")), 5, 1e-6);
    // About 15.7 apart in the world, but both are at local (3, 4, 0).
    EXPECT_NEAR(std::stod(text("c1:GetDistance(c3)")), 0, 1e-6);
    EXPECT_NE(errorOf("Client.Library.OrluHelper.GetDistance(c1, nil)").find("t2 is absent"), std::string::npos);
}

TEST_F(Geometry, FaceCentresAreTheMeanOfTheExtremeDirections) {
    at("p", {1, 0, 1});
    at("q", {4, 0, 5});
    // The offset (3, 0, 4) has length 5.
    expectVec(vec("p:CalcFaceCenterOfTransforms1(q)"), {0.6f, 0, 0.8f}, "one target: the unit direction");
    at("o", {0, 0, 0});
    at("l", {1, 0, 1});
    at("r", {-1, 0, 1});
    // The mean of (0.7071, 0, 0.7071) and (-0.7071, 0, 0.7071) is not normalized again, hence a
    // length of 0.7071 and not 1.
    expectVec(vec("o:CalcFaceCenterOfTransforms2(l, r)"), {0, 0, 0.70710677f}, "two targets");
    // Axis (0.707, 0, 0.707) for o facing +z: (1,0,0) and (0,0,1) tie at 0.7071, (-1,0,0) is the low end.
    at("x", {1, 0, 0});
    at("z", {0, 0, 1});
    at("w", {-1, 0, 0});
    // z comes first and takes the high end: ((0, 0, 1) + (-1, 0, 0)) / 2.
    expectVec(vec("o:CalcFaceCenterOfTransforms3(z, x, w)"), {-0.5f, 0, 0.5f}, "the earlier of a tie wins");
    // Now x takes the high end, and (1, 0, 0) cancels (-1, 0, 0).
    expectVec(vec("o:CalcFaceCenterOfTransforms3(x, z, w)"), {0, 0, 0}, "the earlier of a tie wins, other order");
    expectVec(vec("Client.Library.OrluHelper.CalcFaceCenterOfTransforms(o, {x, z, w})"), {0, 0, 0}, "an array");
    at("far", {0, 0, 7});
    // Targets count by unit direction: far at distance 7 is the same as z, ties with x and loses
    // as the later one.
    expectVec(vec("o:CalcFaceCenterOfTransforms4(x, z, w, far)"), {0, 0, 0}, "four");
    expectVec(vec("o:CalcFaceCenterOfTransforms5(x, z, w, far, far)"), {0, 0, 0}, "five");
    // z and x tie on the axis for +z (both ends stay z); facing -z the axis is
    // (0.707, 0, -0.707): z lowest (-0.7071), x highest (0.7071).
    expectVec(vec("o:CalcFaceCenterOfTransforms2(z, x)"), {0, 0, 1}, "facing +z");
    // The axis turns with o, so the same targets in the same order now have distinct ends.
    lua().globals().get<engine::lua::LuaRef>("o").as<Transform*>()->setEulerAngles({0, 180, 0});
    expectVec(vec("o:CalcFaceCenterOfTransforms2(z, x)"), {0.5f, 0, 0.5f}, "facing -z");
    // With no targets there are no extremes to average, so an empty list raises an error.
    EXPECT_NE(errorOf("Client.Library.OrluHelper.CalcFaceCenterOfTransforms(o, {})").find("no transforms"),
              std::string::npos);
}

TEST_F(Geometry, TheUIRightAngleIsSignedByTheVerticalDirection) {
    struct Case {
        glm::vec3 from, to;
        float degrees;
    };
    // The angle is that of from - to against the right-hand direction: (3, 5) - (2, 4) = (1, 1)
    // gives 45. It is positive only when the vertical part is above 0, so straight left gives -180
    // and not 180. Two equal points give 0.
    const Case cases[] = {
        {{0, 1, 0}, {0, 0, 0}, 90},    {{0, -1, 0}, {0, 0, 0}, -90}, {{1, 0, 0}, {0, 0, 0}, 0},
        {{-1, 0, 0}, {0, 0, 0}, -180}, {{3, 5, 0}, {2, 4, 0}, 45},   {{2, 3, 0}, {1, 4, 0}, -45},
        {{0, 0, 0}, {0, 0, 0}, 0},     {{-1, 1, 0}, {0, 0, 0}, 135},
    };
    for (const Case& c : cases) {
        char code[400];
        std::snprintf(
            code, sizeof code,
            "return Client.Library.OrluHelper.GetUIRightAngle(Client.Library.Vector3ForLua.CreateVector3ForLua(%g, %g, "
            "%g), "
            "Client.Library.Vector3ForLua.CreateVector3ForLua(%g, %g, %g))",
            c.from.x, c.from.y, c.from.z, c.to.x, c.to.y, c.to.z);
        EXPECT_NEAR(check(code)[0].toNumber(), c.degrees, 1e-4) << code;
    }
    EXPECT_NE(errorOf("Client.Library.OrluHelper.GetUIRightAngle(nil, nil)").find("fromVect is absent"),
              std::string::npos);
}

TEST_F(Geometry, OrluHelpersSpanConversionAppliesTheScreensHeightOverWidth) {
    struct Case {
        glm::vec3 from, end;
        double length;
        float rotateZ, scaleY;
    };
    const float ratio = 1920.0f / 1080.0f; // 1.7777778
    // rotateZ is the angle from straight up, negative when the target is to the right or level in
    // x; scaleY is distance / length x ratio. Depth is left out: for (3, 4, 9) the distance is 5,
    // so the scale is 5 / 2 x ratio and the angle is acos(4 / 5) = 36.87.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 1, -90, ratio},
        {{0, 0, 0}, {-1, 0, 0}, 1, 90, ratio},
        {{0, 0, 0}, {0, -1, 0}, 1, -180, ratio}, // n.x = 0 counts as non-negative
        {{0, 0, 0}, {0, 0, 0}, 1, -90, 0},       // the same point
        {{0, 0, 0}, {3, 4, 9}, 2, -36.869898f, ratio * 2.5f},
        {{1, 1, 0}, {-2, 5, 0}, 10, 36.869898f, ratio * 0.5f},
    };
    for (const Case& c : cases) {
        char code[500];
        // r and s start with six different values, and the call writes into them, so the sums
        // below show which components were left alone.
        std::snprintf(
            code, sizeof code,
            "local r, s = Engine.Vector3(7, 8, 9), Engine.Vector3(4, 5, 6)\n"
            "Client.Library.OrluHelper.ConvertGoRS(Engine.Vector3(%g, %g, %g), Engine.Vector3(%g, %g, %g), %g, r, s)\n"
            "return r.x, r.y, r.z, s.x, s.y, s.z",
            c.from.x, c.from.y, c.from.z, c.end.x, c.end.y, c.end.z, c.length);
        auto r = check(code);
        EXPECT_NEAR(r[2].toNumber(), c.rotateZ, 1e-4) << code;
        EXPECT_NEAR(r[4].toNumber(), c.scaleY, 1e-5) << code;
        EXPECT_EQ(r[0].toNumber() + r[1].toNumber(), 15) << "rotate x and y kept";
        EXPECT_EQ(r[3].toNumber() + r[5].toNumber(), 10) << "scale x and z kept";
    }
    engine::Screen::setResolution(1000, 500); // height / width 0.5
    glm::vec3 rotate(0), scale(1);
    Client::Library::OrluHelperBattle::ConvertGoRS({0, 0, 0}, {0, 4, 0}, 2, rotate, scale);
    // 4 / 2 x 0.5 = 1; the target is straight up, so there is no rotation.
    EXPECT_NEAR(scale.y, 1, 1e-6);
    EXPECT_NEAR(rotate.z, 0, 1e-6);
    // A design length of 0 is refused before anything changes.
    rotate = glm::vec3(1, 2, 3);
    scale = glm::vec3(4, 5, 6);
    // The scale divides by the design length; the two checks below show that the throw comes
    // before either output is written.
    EXPECT_THROW(Client::Library::OrluHelperBattle::ConvertGoRS({0, 0, 0}, {1, 0, 0}, 0, rotate, scale),
                 std::invalid_argument);
    EXPECT_EQ(rotate, glm::vec3(1, 2, 3));
    EXPECT_EQ(scale, glm::vec3(4, 5, 6));
}

TEST_F(Geometry, TheFollowersSpanConversionUsesTheDesignLengthAlone) {
    using Client::Library::SyncSceneObjectState;
    // If the screen ratio were applied, the first case would scale by 2.5 x 2.2222 = 5.56.
    engine::Screen::setResolution(1080, 2400); // no effect on this variant
    struct Case {
        glm::vec3 from, end;
        float length, rotateZ, scaleY;
    };
    // Third case: the depths 5 and -5 do not count, so the distance is 2 and the scale 2 / 4 =
    // 0.5; straight down is -180, as in the other variant.
    const Case cases[] = {
        {{0, 0, 0}, {3, 4, 0}, 2, -36.869898f, 2.5f},
        {{0, 0, 0}, {-3, 4, 0}, 2, 36.869898f, 2.5f},
        {{2, 2, 5}, {2, 0, -5}, 4, -180, 0.5f},
        {{0, 0, 0}, {-1, 0, 0}, 0.5f, 90, 2},
    };
    for (const Case& c : cases) {
        glm::vec3 rotate(11, 12, 13), scale(14, 15, 16);
        SyncSceneObjectState::ConvertGoRS(c.from, c.end, c.length, rotate, scale);
        EXPECT_NEAR(rotate.z, c.rotateZ, 1e-4);
        EXPECT_NEAR(scale.y, c.scaleY, 1e-6);
        // Small whole numbers add up exactly in float, so this can compare for equality.
        EXPECT_EQ(rotate.x + rotate.y + scale.x + scale.z, 11 + 12 + 14 + 16);
    }
    glm::vec3 rotate(1), scale(1);
    EXPECT_THROW(SyncSceneObjectState::ConvertGoRS({0, 0, 0}, {1, 0, 0}, 0, rotate, scale), std::invalid_argument);
    EXPECT_EQ(scale, glm::vec3(1));
}

TEST_F(Geometry, CircleOverlapOnTheLayerRodGameRod) {
    // The root component names the project's layers when it is created.
    SceneObject::create("Root")->addComponent<Client::Library::Base::VESKBaseComponent>();
    // An assertion that stops the test, because the circles below are placed on the layer found by
    // this name.
    ASSERT_EQ(engine::Layers::nameToLayer("RodGameRod"), Client::Library::ProjectLayers::RodGameRod);
    // Circles have radius 1 and share one height, so two of them overlap when their x values are
    // less than 2 apart.
    auto circle = [&](const std::string& name, float x, int layer) {
        Transform* t = at(name, {x, 0.5f, 0});
        t->sceneObject()->setLayer(layer);
        t->sceneObject()->addComponent<engine::physics2d::CircleCollider>()->setRadius(1);
        return t;
    };
    circle("probe", 0, 0);
    Transform* near = circle("near", 1.99f, engine::Layers::nameToLayer("RodGameRod"));
    EXPECT_TRUE(luaTrue("Client.Library.OrluHelper.CircleColliderIntersects(probe)"));
    // A gap of 0.01 is enough, and the new position counts without a frame in between.
    near->setPosition({2.01f, 0.5f, 0});
    EXPECT_TRUE(luaTrue("not probe:CircleColliderIntersects()"));
    circle("other", -1.99f, 0); // overlapping, on another layer
    EXPECT_TRUE(luaTrue("not probe:CircleColliderIntersects()"));
    at("bare", {0, 0.5f, 0});
    // A transform without a collider gives false, not an error.
    EXPECT_TRUE(luaTrue("not bare:CircleColliderIntersects()"));
    // near is the one circle on the layer, so a true here would mean it had found itself.
    EXPECT_TRUE(luaTrue("near:CircleColliderIntersects() == false"));
    near->setPosition({1.0f, 0.5f, 0});
    // True again with near back in range, so the false results above came from distance and layer,
    // not from a query that had stopped working.
    EXPECT_TRUE(luaTrue("probe:CircleColliderIntersects()"));
}
