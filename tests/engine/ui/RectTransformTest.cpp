// Rect transform layout: anchors pinned and stretched, pivots, offsets,
// nested parents following a resize, corners and screen points.
#include "UiTestSupport.h"

#include "engine/ui/RectGeometry.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace uitest;

namespace {
void expectVec(glm::vec2 a, glm::vec2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}
void expectRect(const Rect& a, const Rect& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.width, b.width, 1e-3) << what;
    EXPECT_NEAR(a.height, b.height, 1e-3) << what;
}

class RectLayout : public UiTest {
protected:
    RectLayout() {
        parent = rt(rectObject("Parent"));
        parent->setSizeDelta({400, 300}); // rect (-200, -150, 400, 300)
    }
    RectTransform* parent;
};
} // namespace

TEST_F(RectLayout, TableOfAnchorsPivotsAndPositions) {
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        Rect rect;          // own local space
        glm::vec2 localPos; // in the parent
    };
    // Worked by hand against the parent rectangle (-200, -150, 400, 300).
    const Case cases[] = {
        {"pinned centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {10, 20}, {-50, -25, 100, 50}, {10, 20}},
        {"stretched full", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {-200, -150, 400, 300}, {0, 0}},
        {"pinned top left, pivot top left", {0, 1}, {0, 1}, {0, 1}, {80, 40}, {5, -5}, {0, -40, 80, 40}, {-195, 145}},
        {"stretched across, pinned to bottom",
         {0, 0},
         {1, 0},
         {.5f, 0},
         {-20, 60},
         {0, 10},
         {-190, 0, 380, 60},
         {0, -140}},
        {"pinned centre, pivot lower right",
         {.5f, .5f},
         {.5f, .5f},
         {1, 0},
         {100, 50},
         {0, 0},
         {-100, 0, 100, 50},
         {0, 0}},
        {"stretched, pivot lower left", {.25f, .5f}, {.75f, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 200, 150}, {-100, 0}},
    };
    for (const Case& c : cases) {
        RectTransform* r = rt(rectObject(c.what, parent));
        r->setAnchorMin(c.anchorMin);
        r->setAnchorMax(c.anchorMax);
        r->setPivot(c.pivot);
        r->setSizeDelta(c.sizeDelta);
        r->setAnchoredPosition(c.anchored);
        expectRect(r->rect(), c.rect, c.what);
        expectVec(glm::vec2(r->localPosition()), c.localPos, c.what);
        expectVec(r->anchoredPosition(), c.anchored, c.what);
    }
}

TEST_F(RectLayout, OffsetsOfAStretchedRectangle) {
    RectTransform* r = rt(rectObject("Margins", parent));
    r->setAnchorMin({0, 0});
    r->setAnchorMax({1, 1});
    r->setOffsetMin({10, 20});
    r->setOffsetMax({-30, -40});
    // size (360, 240); anchored = offsetMin + sizeDelta * pivot = (10, 20) + (-20, -30)
    expectVec(r->sizeDelta(), {-40, -60}, "sizeDelta");
    expectVec(r->anchoredPosition(), {-10, -10}, "anchored");
    expectRect(r->rect(), {-180, -120, 360, 240}, "rect");
    expectVec(r->offsetMin(), {10, 20}, "offsetMin");
    expectVec(r->offsetMax(), {-30, -40}, "offsetMax");
    auto corners = r->worldCorners();
    expectVec(glm::vec2(corners[0]), {-190, -130}, "bottom left");
    expectVec(glm::vec2(corners[2]), {170, 110}, "top right");
}

TEST_F(RectLayout, NestedChildrenFollowAResizedParent) {
    RectTransform* mid = rt(rectObject("Mid", parent));
    mid->setAnchorMin({0, 0});
    mid->setAnchorMax({1, 1});
    mid->setOffsetMin({10, 20});
    mid->setOffsetMax({-30, -40});
    RectTransform* child = rt(rectObject("Child", mid->transform()));
    child->setAnchorMin({0.5f, 0});
    child->setAnchorMax({1, 1});
    child->setPivot({0, 0});
    child->setSizeDelta({0, 0});
    child->setAnchoredPosition({0, 0});
    RectTransform* pinned = rt(rectObject("Pinned", mid->transform()));
    pinned->setAnchorMin({1, 1});
    pinned->setAnchorMax({1, 1});
    pinned->setSizeDelta({20, 20});
    pinned->setAnchoredPosition({-10, -10});
    // Mid is (360, 240) at (-10, -10); child: (180, 240) from the middle of mid's bottom edge.
    expectRect(child->rect(), {0, 0, 180, 240}, "child");
    expectVec(glm::vec2(child->localPosition()), {0, -120}, "child position");
    expectVec(glm::vec2(child->position()), {-10, -130}, "child world");
    expectVec(glm::vec2(pinned->localPosition()), {170, 110}, "pinned position");

    parent->setSizeDelta({800, 600});
    // Mid keeps its margins: (760, 540); its anchored position stays (-10, -10).
    expectRect(mid->rect(), {-380, -270, 760, 540}, "mid after");
    expectVec(mid->anchoredPosition(), {-10, -10}, "mid anchored after");
    expectRect(child->rect(), {0, 0, 380, 540}, "child after");
    expectVec(glm::vec2(child->localPosition()), {0, -270}, "child position after");
    expectVec(pinned->anchoredPosition(), {-10, -10}, "pinned anchored after");
    expectVec(glm::vec2(pinned->localPosition()), {370, 260}, "pinned position after");

    // A pivot change of the parent moves its rectangle; children keep their anchored values.
    parent->setPivot({0, 0});
    expectVec(child->anchoredPosition(), {0, 0}, "child anchored after pivot");
    expectVec(glm::vec2(mid->localPosition()), {390, 290}, "mid after parent pivot");
}

// The same margins with an off-centre pivot (0.2, 0.7): the edges land where
// they did, the anchored position is offsetMin + sizeDelta * pivot =
// (10 - 40 * 0.2, 20 - 60 * 0.7) = (2, -22), and the local position adds the
// anchor point (-200 + 400 * 0.2, -150 + 300 * 0.7) = (-120, 60).
TEST_F(RectLayout, OffsetsWithAnOffCentrePivot) {
    RectTransform* r = rt(rectObject("Margins", parent));
    r->setPivot({0.2f, 0.7f});
    r->setAnchorMin({0, 0});
    r->setAnchorMax({1, 1});
    r->setOffsetMin({10, 20});
    r->setOffsetMax({-30, -40});
    expectVec(r->sizeDelta(), {-40, -60}, "sizeDelta");
    expectVec(r->anchoredPosition(), {2, -22}, "anchored");
    expectVec(glm::vec2(r->localPosition()), {-118, 38}, "local");
    expectRect(r->rect(), {-72, -168, 360, 240}, "rect");
    auto corners = r->worldCorners();
    expectVec(glm::vec2(corners[0]), {-190, -130}, "bottom left");
    expectVec(glm::vec2(corners[2]), {170, 110}, "top right");
    // Moving one corner keeps the other: offsetMin (30, 50) from (10, 20).
    r->setOffsetMin({30, 50});
    expectVec(r->offsetMax(), {-30, -40}, "offsetMax kept");
    expectVec(r->sizeDelta(), {-60, -90}, "sizeDelta after");
    expectVec(r->anchoredPosition(), {30 - 60 * 0.2f, 50 - 90 * 0.7f}, "anchored after");
}

// Insets from the left and top edges with pivot (0.2, 0.7): anchored x =
// inset + size * pivot = 10 + 50 * 0.2 = 20; anchored y = -inset - size *
// (1 - pivot) = -20 - 30 * 0.3 = -29; the corners do not depend on the pivot.
TEST_F(RectLayout, InsetsWithAnOffCentrePivot) {
    RectTransform* r = rt(rectObject("Cell", parent));
    r->setPivot({0.2f, 0.7f});
    r->setInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 50);
    r->setInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 30);
    expectVec(r->anchoredPosition(), {20, -29}, "anchored");
    auto c = r->worldCorners();
    expectVec(glm::vec2(c[1]), {-190, 130}, "top left at the insets");
    expectVec(glm::vec2(c[3]), {-140, 100}, "bottom right");
    // From the right and bottom: x = -inset - 50 * 0.8, y = inset + 30 * 0.7.
    r->setInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10, 50);
    r->setInsetAndSizeFromParentEdge(RectTransform::Edge::Bottom, 20, 30);
    expectVec(r->anchoredPosition(), {-50, 41}, "anchored from the far edges");
    c = r->worldCorners();
    expectVec(glm::vec2(c[3]), {190, -130}, "bottom right at the insets");
}

TEST_F(RectLayout, InsetFromParentEdgesAndSizeWithAnchors) {
    RectTransform* r = rt(rectObject("Cell", parent));
    r->setInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 50);
    r->setInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 30);
    auto c = r->worldCorners();
    expectVec(glm::vec2(c[1]), {-190, 130}, "top left at the insets");
    expectVec(glm::vec2(c[3]), {-140, 100}, "bottom right");
    RectTransform* s = rt(rectObject("Stretch", parent));
    s->setAnchorMin({0, 0});
    s->setAnchorMax({0.5f, 1});
    s->setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 250);
    EXPECT_NEAR(s->rect().width, 250, 1e-3);
    EXPECT_NEAR(s->sizeDelta().x, 50, 1e-3);
}

TEST_F(RectLayout, ScreenPointsThroughOverlayAndOrthographicCamera) {
    // Overlay canvas: world = screen pixels.
    Canvas* canvas = overlayCanvas("Overlay");
    Canvas::forceUpdateCanvases();
    RectTransform* crt = canvas->rectTransform();
    expectRect(crt->rect(), {-540, -960, 1080, 1920}, "canvas rect");
    auto local = RectGeometry::screenPointToLocalPointInRectangle(*crt, {100, 200}, nullptr);
    ASSERT_TRUE(local);
    expectVec(*local, {-440, -760}, "overlay local");

    // A world-space rectangle seen by an orthographic camera 10 in front of it.
    SceneObject* camObj = SceneObject::create("Cam");
    camObj->transform()->setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->setOrthographic(true);
    cam->setOrthographicSize(5); // 10 high, 5.625 wide on 1080 x 1920
    RectTransform* world = rt(rectObject("World"));
    world->setSizeDelta({100, 100});
    world->setLocalScale({0.01f, 0.01f, 0.01f}); // 1 x 1 world units
    // 54 px right of the centre: 0.05 of the width = 0.28125 world units = 28.125 local.
    local = RectGeometry::screenPointToLocalPointInRectangle(*world, {594, 960}, cam);
    ASSERT_TRUE(local);
    expectVec(*local, {28.125f, 0}, "camera local");
    EXPECT_TRUE(RectGeometry::rectangleContainsScreenPoint(*world, {594, 960}, cam));
    EXPECT_FALSE(RectGeometry::rectangleContainsScreenPoint(*world, {594 + 54, 960}, cam)); // 56.25 > 50
    glm::vec2 back = RectGeometry::worldToScreenPoint(cam, world->transformPoint({28.125f, 0, 0}));
    expectVec(back, {594, 960}, "back to the screen");

    // Behind the camera the plane is not met.
    world->setPosition({0, 0, -20});
    EXPECT_FALSE(RectGeometry::screenPointToLocalPointInRectangle(*world, {540, 960}, cam));
}

TEST_F(RectLayout, ProbeAgreesWithTheDirectComputation) {
    // A rotated, scaled nest seen through a perspective camera.
    SceneObject* camObj = SceneObject::create("Cam");
    camObj->transform()->setPosition({0, 0, -500});
    auto* cam = camObj->addComponent<Camera>();
    RectTransform* a = rt(rectObject("A"));
    a->setSizeDelta({600, 600});
    a->setLocalEulerAngles({0, 20, 10});
    RectTransform* b = rt(rectObject("B", a->transform()));
    b->setAnchorMin({0, 0});
    b->setAnchorMax({0.5f, 1});
    b->setSizeDelta({-20, -20});
    b->setLocalScale({1.5f, 0.8f, 1});
    RectTransform* c = rt(rectObject("C", b->transform()));
    c->setSizeDelta({40, 300});
    c->setLocalEulerAngles({0, 0, 45});
    int inside = 0;
    for (int y = 0; y < 1920; y += 37)
        for (int x = 0; x < 1080; x += 29) {
            RectProbe probe({x, y}, cam);
            for (RectTransform* r : {c, b, a}) {
                bool direct = RectGeometry::rectangleContainsScreenPoint(*r, {x, y}, cam);
                ASSERT_EQ(probe.contains(*r), direct) << r->sceneObject()->name() << " at " << x << "," << y;
                inside += direct;
            }
        }
    EXPECT_GT(inside, 50);
}

namespace {
// Counts the dimension changes it is told of; the first one may destroy another component.
class DimensionProbe : public engine::ui::UIBehaviour {
public:
    void onRectTransformDimensionsChange() override {
        ++*calls;
        if (victim) {
            Component* v = victim;
            victim = nullptr;
            destroyImmediate(v);
        }
    }
    int* calls = nullptr; // kept by the test, so it can be read after the probe is gone
    Component* victim = nullptr;
};
} // namespace

// A resize reaches every child and every UI component of the object, more of
// each than fit the lists kept on the stack; a component destroyed by an
// earlier one's callback is not called.
TEST_F(RectLayout, AResizeReachesEveryChildAndUiComponent) {
    constexpr int kChildren = 11, kProbes = 10;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < kChildren; ++i) {
        RectTransform* k = rt(rectObject("Pinned" + std::to_string(i), parent));
        k->setAnchorMin({1, 1});
        k->setAnchorMax({1, 1});
        k->setSizeDelta({20, 20});
        k->setAnchoredPosition({-10.0f * (i + 1), -10});
        kids.push_back(k);
    }
    std::vector<DimensionProbe*> probes;
    int calls[kProbes] = {};
    for (int i = 0; i < kProbes; ++i) {
        probes.push_back(parent->sceneObject()->addComponent<DimensionProbe>());
        probes.back()->calls = &calls[i];
    }
    probes[0]->victim = probes[kProbes - 1];
    const DimensionProbe* last = probes[kProbes - 1];

    parent->setSizeDelta({800, 600}); // the top right corner moves from (200, 150) to (400, 300)
    for (int i = 0; i < kChildren; ++i)
        expectVec(glm::vec2(kids[static_cast<std::size_t>(i)]->localPosition()), {400 - 10.0f * (i + 1), 290},
                  "child " + std::to_string(i));
    for (int i = 0; i < kProbes - 1; ++i) EXPECT_EQ(calls[i], 1) << "probe " << i;
    EXPECT_EQ(calls[kProbes - 1], 0) << "the probe destroyed before its turn";
    EXPECT_EQ(std::count_if(parent->sceneObject()->components().begin(), parent->sceneObject()->components().end(),
                            [&](const auto& c) { return c.get() == last; }),
              0)
        << "destroyed by the first probe";
}
