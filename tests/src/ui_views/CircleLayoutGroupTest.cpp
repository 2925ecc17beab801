// The circle layout group: positions r·sin(sθ), r·cos(sθ) by hand in both
// directions and with an offset, one child, no child, inactive and ignored
// children, and the properties from Lua re-laying the ring at the next pass.
#include "support/engine/EngineFixture.h"
#include "support/engine/LuaScripts.h"

#include "ui/views/CircleLayoutGroup.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Client::UI;
using engine::SceneObject;
using engine::ui::RectTransform;

namespace {

// Each layout test builds a ring of children under a canvas, forces a canvas update and compares
// the children's anchored positions with values worked out by hand. The ring builder records its
// children in creation order in a list, and the position check looks them up there by index.
// Nothing is compared until a pass has run, except where a test shows that a property change alone
// moves nothing. The last test skips the layout and checks only that template fields reach the
// component.
class CircleLayoutTest : public vesk::testing::EngineTest, public vesk::testing::LuaStateScripts {
protected:
    // The registry is reached through static calls and so outlives a fixture; resetting it on both
    // sides keeps queued rebuilds from crossing into another test.
    CircleLayoutTest() { engine::ui::CanvasUpdateRegistry::reset(); }
    ~CircleLayoutTest() override { engine::ui::CanvasUpdateRegistry::reset(); }

    // A ring object under a canvas, pivot off the centre, with n children.
    CircleLayoutGroup* ring(int n, int radius, bool clockwise, float offset) {
        auto* canvas = SceneObject::create<RectTransform>("Canvas");
        canvas->addComponent<engine::ui::Canvas>();
        auto* so = SceneObject::create<RectTransform>("Ring");
        so->transform()->setParent(canvas->transform(), false);
        auto* r = engine::ui::asRect(so->transform());
        // The expected positions contain no pivot term, so a layout that let this pivot shift the
        // children would fail.
        r->setPivot({0.25f, 0.6f});
        auto* g = so->addComponent<CircleLayoutGroup>();
        g->radius = radius;
        g->clockwise = clockwise;
        g->rotateOffset = offset;
        for (int i = 0; i < n; ++i) {
            auto* c = SceneObject::create<RectTransform>("c" + std::to_string(i));
            c->transform()->setParent(so->transform(), false);
            // The list is never cleared, so the children of a second ring() call are numbered
            // after those of the first.
            kids.push_back(engine::ui::asRect(c->transform()));
        }
        return g;
    }
    static void pass() { engine::ui::Canvas::forceUpdateCanvases(); }
    void expectAt(std::size_t i, float x, float y) {
        SCOPED_TRACE(i);
        // The tolerance absorbs float rounding: 100 cos 90° comes out near zero, not exactly zero.
        EXPECT_NEAR(kids[i]->anchoredPosition().x, x, 1e-3);
        EXPECT_NEAR(kids[i]->anchoredPosition().y, y, 1e-3);
    }
    std::vector<RectTransform*> kids;
};

TEST_F(CircleLayoutTest, FourChildrenClockwiseStartAtTheTopAndTurnRight) {
    ring(4, 100, true, 0);
    pass();
    expectAt(0, 0, 100);
    // Four children stand 360 / 4 = 90° apart, so child 1 is at (100 sin 90°, 100 cos 90°).
    expectAt(1, 100, 0);
    expectAt(2, 0, -100);
    expectAt(3, -100, 0);
    // Sizes are not touched.
    EXPECT_EQ(kids[2]->sizeDelta(), glm::vec2(100, 100));
}

TEST_F(CircleLayoutTest, CounterClockwiseIsTheDefaultAndTurnsLeft) {
    // The direction is read from a freshly constructed group, so a changed default fails here.
    ring(4, 100, CircleLayoutGroup().clockwise, 0);
    pass();
    expectAt(0, 0, 100);
    expectAt(1, -100, 0);
    expectAt(2, 0, -100);
    expectAt(3, 100, 0);
}

TEST_F(CircleLayoutTest, OffsetTurnsTheFirstChild) {
    CircleLayoutGroup* g = ring(3, 60, true, 90);
    pass();
    // θ = 90°, 210°, 330°: (60 sin θ, 60 cos θ).
    expectAt(0, 60, 0);
    expectAt(1, -30, -60 * std::sqrt(3.0f) / 2);
    expectAt(2, -30, 60 * std::sqrt(3.0f) / 2);
    g->SetClockwise(false);
    pass();
    // The direction's sign applies to the offset too: 60 sin(-90°) = -60.
    expectAt(0, -60, 0);
}

TEST_F(CircleLayoutTest, OneChildSitsAtTheRadiusTurnedByTheOffset) {
    ring(1, 80, false, 30);
    pass();
    // s = -1: (80 sin(-30°), 80 cos(-30°)).
    expectAt(0, -40, 80 * std::sqrt(3.0f) / 2);
}

TEST_F(CircleLayoutTest, NoLaidOutChildrenPlacesNothing) {
    CircleLayoutGroup* g = ring(0, 100, true, 0);
    pass();
    EXPECT_TRUE(g->rectChildren().empty());
    // Inactive and ignored children are not laid out and keep their place.
    ring(2, 100, true, 0);
    kids[0]->sceneObject()->setActive(false);
    kids[1]->sceneObject()->addComponent<engine::ui::LayoutElement>()->setIgnoreLayout(true);
    // (7, 8) is neither the starting place nor a point on the ring, so an overwrite would show.
    kids[1]->setAnchoredPosition({7, 8});
    pass();
    expectAt(0, 0, 0);
    expectAt(1, 7, 8);
}

TEST_F(CircleLayoutTest, PropertiesFromLuaReLayTheRingAtTheNextPass) {
    CircleLayoutGroup* g = ring(4, 100, true, 0);
    pass();
    globals().set("ring", g);
    check(R"(
        assert(ring.Radius == 100 and ring.Clockwise == true and ring.RotateOffset == 0)
        ring.Radius = 50
        ring.RotateOffset = 180
        ring.Clockwise = false
    )");
    // Still the old top position: the setters move no child before the pass.
    expectAt(0, 0, 100);
    pass();
    // θ = 180°, 270°, 360°, 450°, s = -1.
    expectAt(0, 0, -50);
    // 50 sin(-270°) = 50 and 50 cos(-270°) = 0.
    expectAt(1, 50, 0);
    expectAt(2, 0, 50);
    expectAt(3, -50, 0);
    EXPECT_EQ(g->radius, 50);
}

TEST_F(CircleLayoutTest, TemplateFieldsArriveByName) {
    const char* json = R"({"version": 1, "root": {"name": "Ring",
        "transform": {"type": "Engine.UI.RectTransform"},
        "components": [{"type": "Client.UI.CircleLayoutGroup",
                        "fields": {"radius": 30, "clockwise": true, "rotateOffset": 45}}]}})";
    auto t = engine::ObjectTemplate::read(json, {}, "ring");
    SceneObject* so = t->instantiate(nullptr);
    auto* g = so->getComponent<CircleLayoutGroup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->radius, 30);
    // True differs from the default, so a field that failed to load would be noticed.
    EXPECT_TRUE(g->clockwise);
    EXPECT_FLOAT_EQ(g->rotateOffset, 45);
}

} // namespace
