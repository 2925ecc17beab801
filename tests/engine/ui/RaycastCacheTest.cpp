// Raycasts with the scene changed between them: the geometry a graphic
// raycaster keeps from one raycast to the next must follow every move,
// resize, reparent, activation and raycast-state change. Each case checks the
// hits by hand and against a direct test of every registered graphic.
#include "UiTestSupport.h"

#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicHitCache.h"
#include "engine/ui/RectGeometry.h"

#include <algorithm>
#include <functional>
#include <random>

using namespace uitest;

namespace {

std::vector<std::string> namesOf(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> names;
    for (auto& r : hits) names.push_back(r.object() ? r.object()->name() : "?");
    return names;
}

// One raycaster's raycast worked out graphic by graphic through RectGeometry,
// with nothing kept between calls.
std::vector<std::string> directHits(GraphicRaycaster& caster, glm::vec2 pos) {
    Canvas* c = caster.canvas();
    Camera* cam = caster.eventCamera();
    const glm::vec2 viewport = cam ? glm::vec2(cam->screenToViewportPoint({pos.x, pos.y, 0}))
                                   : pos / glm::vec2(static_cast<float>(Screen::width()),
                                                     static_cast<float>(Screen::height()));
    if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1) return {};
    std::vector<Graphic*> hits;
    for (Graphic* g : GraphicRegistry::getGraphicsForCanvas(c)) {
        if (g->depth() == -1 || !g->raycastTarget() || g->culled()) continue;
        const RectTransform* r = g->rectTransform();
        if (!r || !RectGeometry::rectangleContainsScreenPoint(*r, pos, cam)) continue;
        if (cam && cam->worldToScreenPoint(r->position()).z > cam->farClipPlane()) continue;
        if (!g->raycast(pos, cam)) continue;
        hits.push_back(g);
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Graphic* a, const Graphic* b) { return a->depth() > b->depth(); });
    const Ray ray = RectGeometry::screenPointToRay(cam, pos);
    std::vector<std::string> names;
    for (Graphic* g : hits) {
        const glm::vec3 forward = g->rectTransform()->forward();
        const glm::vec3 view = cam ? cam->transform()->forward() : glm::vec3(0, 0, 1);
        if (caster.ignoreReversedGraphics() && glm::dot(view, forward) <= 0) continue;
        if (cam && c->renderMode() != RenderMode::ScreenSpaceOverlay &&
            glm::dot(forward, g->rectTransform()->position() - ray.origin) / glm::dot(forward, ray.direction) < 0)
            continue;
        names.push_back(g->sceneObject()->name());
    }
    return names;
}

std::vector<std::string> casterHits(GraphicRaycaster& caster, glm::vec2 pos) {
    PointerEventData e;
    e.position = pos;
    std::vector<RaycastResult> out;
    caster.raycast(e, out);
    return namesOf(out);
}

// The raycaster and the direct test agree over a grid of the screen.
::testing::AssertionResult agreesWithDirect(GraphicRaycaster& caster, float step = 23.0f) {
    int hits = 0;
    for (float y = 3.5f; y < 1920; y += step)
        for (float x = 2.5f; x < 1080; x += step) {
            auto got = casterHits(caster, {x, y});
            auto want = directHits(caster, {x, y});
            if (got != want)
                return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << ::testing::PrintToString(got)
                                                     << " instead of " << ::testing::PrintToString(want);
            hits += static_cast<int>(got.size());
        }
    return ::testing::AssertionSuccess() << hits << " hits";
}

using Names = std::vector<std::string>;

// An overlay canvas (1080 x 1920, centre at 540, 960) with a full-screen
// image "Back" and a 400 x 100 row at the centre holding two 100 x 100
// images: "A" centred at 440, 960 and "B" at 640, 960.
class CachedRaycasts : public UiTest {
protected:
    CachedRaycasts() {
        eventSystem();
        canvas = overlayCanvas("C");
        caster = canvas->getComponent<GraphicRaycaster>();
        back = image("Back", canvas->transform());
        row = rt(rectObject("Row", canvas->transform()));
        row->setSizeDelta({400, 100});
        a = image("A", row, {100, 100}, {-100, 0});
        b = image("B", row, {100, 100}, {100, 0});
        tick();
    }
    static RectTransform* rtOf(Graphic* g) { return g->rectTransform(); }

    Canvas* canvas;
    GraphicRaycaster* caster;
    Image *back, *a, *b;
    RectTransform* row;
    const glm::vec2 pA{440, 960}, pB{640, 960}, pMid{540, 960};
};

} // namespace

TEST_F(CachedRaycasts, MovesOfAGraphicOrOfItsParents) {
    EXPECT_EQ(hitNames(pA), (Names{"A", "Back"}));
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));
    EXPECT_EQ(hitNames(pMid), (Names{"Back"}));

    rtOf(a)->setAnchoredPosition({0, 0}); // A to the centre
    EXPECT_EQ(hitNames(pMid), (Names{"A", "Back"}));
    EXPECT_EQ(hitNames(pA), (Names{"Back"}));

    row->setAnchoredPosition({0, 300}); // the row carries both up by 300
    EXPECT_EQ(hitNames(pMid), (Names{"Back"}));
    EXPECT_EQ(hitNames({540, 1260}), (Names{"A", "Back"}));
    EXPECT_EQ(hitNames({640, 1260}), (Names{"B", "Back"}));

    a->transform()->setLocalPosition({0, -300, 0}); // A back down, by its local position
    EXPECT_EQ(hitNames(pMid), (Names{"A", "Back"}));
    b->transform()->setPosition({100, 100, 0}); // B by its world position
    EXPECT_EQ(hitNames({100, 100}), (Names{"B", "Back"}));
    b->transform()->translate({800, 0, 0});
    EXPECT_EQ(hitNames({100, 100}), (Names{"Back"}));
    EXPECT_EQ(hitNames({900, 100}), (Names{"B", "Back"}));
    EXPECT_TRUE(agreesWithDirect(*caster));
}

TEST_F(CachedRaycasts, ResizesScalesAndTurns) {
    rtOf(a)->setSizeDelta({300, 100}); // A now 290..590 wide
    EXPECT_EQ(hitNames({300, 960}), (Names{"A", "Back"}));
    EXPECT_EQ(hitNames({580, 960}), (Names{"A", "Back"}));
    EXPECT_EQ(hitNames({600, 960}), (Names{"B", "Back"}));

    // B stretched over the row follows the row's size alone: its own values do not change.
    rtOf(b)->setAnchorMin({0, 0});
    rtOf(b)->setAnchorMax({1, 1});
    rtOf(b)->setSizeDelta({0, 0});
    rtOf(b)->setAnchoredPosition({0, 0});
    EXPECT_EQ(hitNames({345, 960}), (Names{"B", "A", "Back"}));
    EXPECT_EQ(hitNames({200, 960}), (Names{"Back"}));
    const glm::vec3 bLocal = b->transform()->localPosition();
    row->setSizeDelta({800, 100});
    EXPECT_EQ(b->transform()->localPosition(), bLocal);
    EXPECT_EQ(hitNames({200, 960}), (Names{"B", "Back"}));
    row->setSizeDelta({800, 40});
    EXPECT_EQ(hitNames({200, 1000}), (Names{"Back"}));
    row->setPivot({0, 0.5f}); // the row grows from its left edge now: 540..1340
    EXPECT_EQ(hitNames({200, 960}), (Names{"Back"}));
    EXPECT_EQ(hitNames({1000, 960}), (Names{"B", "Back"}));
    row->setAnchorMin({0, 0.5f}); // pinned to the canvas's left edge
    row->setAnchorMax({0, 0.5f});
    EXPECT_EQ(hitNames({700, 960}), (Names{"B", "Back"}));
    EXPECT_EQ(hitNames({900, 960}), (Names{"Back"}));
    row->setOffsetMax({1080, 20});
    EXPECT_EQ(hitNames({1000, 960}), (Names{"B", "Back"}));
    EXPECT_TRUE(agreesWithDirect(*caster));

    // Depth: behind the overlay ray's origin (z = -100) nothing is hit.
    rtOf(b)->setAnchoredPosition3D({0, 0, -150});
    EXPECT_EQ(hitNames({1000, 960}), (Names{"Back"}));
    rtOf(b)->setAnchoredPosition3D({0, 0, -50});
    EXPECT_EQ(hitNames({1000, 960}), (Names{"B", "Back"}));

    // Scale and rotation of a graphic.
    RectTransform* ra = rtOf(a);
    ra->setParent(canvas->transform(), false);
    ra->setAnchoredPosition({0, -500}); // 300 x 100 at 540, 460
    EXPECT_EQ(hitNames({400, 460}), (Names{"A", "Back"}));
    ra->setLocalScale({2, 1, 1});
    EXPECT_EQ(hitNames({250, 460}), (Names{"A", "Back"}));
    ra->setLocalEulerAngles({0, 0, 90}); // 100 wide, 600 high
    EXPECT_EQ(hitNames({250, 460}), (Names{"Back"}));
    EXPECT_EQ(hitNames({540, 720}), (Names{"A", "Back"}));
    ra->setLocalRotation(glm::quat(1, 0, 0, 0));
    ra->setLocalScale({1, 1, 1});
    EXPECT_EQ(hitNames({540, 720}), (Names{"Back"}));
    EXPECT_EQ(hitNames({400, 460}), (Names{"A", "Back"}));
    ra->rotate({0, 180, 0}); // facing away
    EXPECT_EQ(hitNames({400, 460}), (Names{"Back"}));
    ra->rotate({0, 180, 0});
    EXPECT_EQ(hitNames({400, 460}), (Names{"A", "Back"}));
    // Behind the overlay ray's origin (z = -100).
    ra->setLocalPosition(ra->localPosition() + glm::vec3(0, 0, -150));
    EXPECT_EQ(hitNames({400, 460}), (Names{"Back"}));
    EXPECT_TRUE(agreesWithDirect(*caster));
}

TEST_F(CachedRaycasts, ReparentingAndSiblingOrder) {
    // Into the canvas itself, keeping local values: A at the centre.
    a->transform()->setParent(canvas->transform(), false);
    rtOf(a)->setAnchoredPosition({0, 0});
    EXPECT_EQ(hitNames(pMid), (Names{"A", "Back"}));
    // Into the other row of a second row object, keeping its world place.
    RectTransform* row2 = rt(rectObject("Row2", canvas->transform()));
    row2->setSizeDelta({400, 100});
    row2->setAnchoredPosition({0, -400});
    b->transform()->setParent(row2, true);
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));
    row2->setAnchoredPosition({0, -300});
    EXPECT_EQ(hitNames(pB), (Names{"Back"}));
    EXPECT_EQ(hitNames({640, 1060}), (Names{"B", "Back"}));
    b->transform()->setParent(row, false); // local values kept: 400 above its old place
    EXPECT_EQ(hitNames({640, 1360}), (Names{"B", "Back"}));
    rtOf(b)->setAnchoredPosition({100, 0});
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));

    // Draw order comes from the canvas update: A last drawn, then first sibling.
    tick();
    rtOf(b)->setAnchoredPosition({0, 0});
    EXPECT_EQ(hitNames(pMid), (Names{"A", "B", "Back"}));
    a->transform()->setAsFirstSibling();
    EXPECT_EQ(hitNames(pMid), (Names{"A", "B", "Back"}));
    tick();
    EXPECT_EQ(hitNames(pMid), (Names{"B", "Back", "A"}));
    row->setSiblingIndex(0);
    tick();
    EXPECT_EQ(hitNames(pMid), (Names{"Back", "A", "B"}));
    EXPECT_TRUE(agreesWithDirect(*caster));
}

TEST_F(CachedRaycasts, AGraphicMovedToAnotherCanvasIsFoundThereAfterTheCanvasUpdate) {
    Canvas* other = overlayCanvas("Other", 1);
    auto* otherCaster = other->getComponent<GraphicRaycaster>();
    image("OtherBack", other->transform());
    tick();
    EXPECT_EQ(casterHits(*otherCaster, pA), (Names{"OtherBack"}));
    a->transform()->setParent(other->transform(), true);
    EXPECT_EQ(casterHits(*otherCaster, pA), (Names{"OtherBack"})); // registered with C until the update
    EXPECT_EQ(casterHits(*caster, pA), (Names{"A", "Back"}));
    const int depthInC = a->depth();
    tick();
    EXPECT_EQ(a->depth(), depthInC); // the same place in its new canvas's draw order
    EXPECT_EQ(casterHits(*otherCaster, pA), (Names{"A", "OtherBack"}));
    EXPECT_EQ(casterHits(*caster, pA), (Names{"Back"}));
    EXPECT_TRUE(agreesWithDirect(*otherCaster));
}

TEST_F(CachedRaycasts, AGraphicTakenOutOfItsCanvasFollowsItsNewParentUntilTheCanvasUpdate) {
    SceneObject* outside = rectObject("Outside"); // a root at world 0, 0
    a->transform()->setParent(outside->transform(), false);
    rtOf(a)->setAnchoredPosition({0, 0});
    // Still registered with the canvas until its update: found where it is now.
    EXPECT_EQ(hitNames({10, 10}), (Names{"A", "Back"}));
    outside->transform()->setPosition({540, 960, 0});
    EXPECT_EQ(hitNames({10, 10}), (Names{"Back"}));
    EXPECT_EQ(hitNames(pMid), (Names{"A", "Back"}));
    rt(outside)->setSizeDelta({10, 10}); // its own rect transform is outside the canvas too
    rtOf(a)->setAnchorMin({0, 0});
    rtOf(a)->setAnchorMax({1, 1});
    rtOf(a)->setSizeDelta({0, 0});
    rtOf(a)->setAnchoredPosition({0, 0});
    EXPECT_EQ(hitNames({560, 960}), (Names{"Back"}));
    rt(outside)->setSizeDelta({100, 10});
    EXPECT_EQ(hitNames({560, 960}), (Names{"A", "Back"}));
    EXPECT_TRUE(agreesWithDirect(*caster));
    tick();
    EXPECT_EQ(GraphicRegistry::getGraphicsForCanvas(canvas).size(), 2u);
    EXPECT_EQ(hitNames(pMid), (Names{"Back"}));
}

TEST_F(CachedRaycasts, LeavingTheCanvasForAnUnchangedParentAfterARaycast) {
    // "Outside" is placed before the geometry is built, so only A leaving the
    // canvas's subtree tells the canvas that its geometry is out of date.
    SceneObject* outside = rectObject("Outside");
    outside->transform()->setPosition({100, 100, 0});
    EXPECT_EQ(hitNames(pA), (Names{"A", "Back"}));
    a->transform()->setParent(outside->transform(), false);
    EXPECT_EQ(hitNames(pA), (Names{"Back"}));
    EXPECT_EQ(hitNames({0, 100}), (Names{"A", "Back"})); // A's old local place, now from 100, 100
    EXPECT_TRUE(agreesWithDirect(*caster));
}

TEST_F(CachedRaycasts, DeactivatingAndEnablingAgain) {
    a->sceneObject()->setActive(false);
    EXPECT_EQ(hitNames(pA), (Names{"Back"}));
    a->sceneObject()->setActive(true);
    EXPECT_EQ(hitNames(pA), (Names{"Back"})); // not drawn before the canvas update
    tick();
    EXPECT_EQ(hitNames(pA), (Names{"A", "Back"}));

    row->sceneObject()->setActive(false);
    EXPECT_EQ(hitNames(pA), (Names{"Back"}));
    EXPECT_EQ(hitNames(pB), (Names{"Back"}));
    row->sceneObject()->setActive(true);
    tick();
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));

    b->setEnabled(false);
    EXPECT_EQ(hitNames(pB), (Names{"Back"}));
    b->setEnabled(true);
    tick();
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));

    // The canvas's own object.
    canvas->sceneObject()->setActive(false);
    EXPECT_TRUE(hitNames(pB).empty());
    canvas->sceneObject()->setActive(true);
    tick();
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));

    // A graphic added and one destroyed between raycasts.
    Image* c = image("New", row, {100, 100}, {100, 0});
    tick();
    EXPECT_EQ(hitNames(pB), (Names{"New", "B", "Back"}));
    destroyImmediate(b->sceneObject());
    EXPECT_EQ(hitNames(pB), (Names{"New", "Back"}));
    destroyImmediate(c);
    EXPECT_EQ(hitNames(pB), (Names{"Back"}));
    EXPECT_TRUE(agreesWithDirect(*caster));
}

TEST_F(CachedRaycasts, RaycastTargetCulledGroupsAndAlphaBetweenRaycasts) {
    b->setRaycastTarget(false);
    EXPECT_EQ(hitNames(pB), (Names{"Back"}));
    b->setRaycastTarget(true);
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));
    b->setCulled(true);
    EXPECT_EQ(hitNames(pB), (Names{"Back"}));
    b->setCulled(false);
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));

    auto* group = row->sceneObject()->addComponent<CanvasGroup>();
    group->setBlocksRaycasts(false);
    EXPECT_EQ(hitNames(pA), (Names{"Back"}));
    EXPECT_EQ(hitNames(pB), (Names{"Back"}));
    group->setEnabled(false);
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));
    group->setEnabled(true);
    group->setBlocksRaycasts(true);
    EXPECT_EQ(hitNames(pB), (Names{"B", "Back"}));

    // Left half of B transparent.
    auto tex = std::make_shared<Texture2D>(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) tex->setPixel(x, y, Color(1, 1, 1, x < 2 ? 0.0f : 1.0f));
    b->setSprite(Sprite::fromTexture(tex));
    b->setAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_EQ(hitNames({620, 960}), (Names{"Back"}));
    EXPECT_EQ(hitNames({660, 960}), (Names{"B", "Back"}));
    rtOf(b)->setAnchoredPosition({140, 0}); // the opaque half moves on with it
    EXPECT_EQ(hitNames({660, 960}), (Names{"Back"}));
    EXPECT_EQ(hitNames({700, 960}), (Names{"B", "Back"}));
    EXPECT_TRUE(agreesWithDirect(*caster));
}

TEST_F(CachedRaycasts, CanvasScaleAndScreenSize) {
    canvas->setScaleFactor(2); // canvas units now two pixels: the row and its images double
    tick();
    EXPECT_EQ(hitNames({440, 960}), (Names{"Back"}));
    EXPECT_EQ(hitNames({340, 960}), (Names{"A", "Back"}));
    EXPECT_EQ(hitNames({740, 960}), (Names{"B", "Back"}));
    Screen::setResolution(1080, 1000); // centre now at 540, 500
    tick();
    EXPECT_EQ(hitNames({340, 960}), (Names{"Back"}));
    EXPECT_EQ(hitNames({340, 500}), (Names{"A", "Back"}));
    EXPECT_TRUE(agreesWithDirect(*caster));
}

TEST_F(CachedRaycasts, NestedCanvasesEachKeepTheirOwnGeometry) {
    // B gets a canvas of its own (and a raycaster): both casters keep geometry over one subtree.
    SceneObject* inner = rectObject("Inner", row);
    inner->addComponent<Canvas>();
    auto* innerCaster = inner->addComponent<GraphicRaycaster>();
    b->transform()->setParent(inner->transform(), false);
    tick();
    ASSERT_EQ(b->canvas(), inner->getComponent<Canvas>());
    EXPECT_EQ(casterHits(*innerCaster, pB), (Names{"B"}));
    EXPECT_EQ(casterHits(*caster, pA), (Names{"A", "Back"}));
    // A change inside the inner canvas reaches both, whichever raycasts first.
    rtOf(b)->setAnchoredPosition({-100, 0});
    EXPECT_EQ(casterHits(*caster, pA), (Names{"A", "Back"}));
    EXPECT_EQ(casterHits(*innerCaster, pA), (Names{"B"}));
    EXPECT_EQ(casterHits(*innerCaster, pB), (Names{}));
    rtOf(b)->setAnchoredPosition({100, 0});
    EXPECT_EQ(casterHits(*innerCaster, pB), (Names{"B"}));
    EXPECT_EQ(casterHits(*caster, pB), (Names{"Back"}));
    row->setAnchoredPosition({0, 100});
    EXPECT_EQ(casterHits(*caster, pB), (Names{"Back"}));
    EXPECT_EQ(casterHits(*innerCaster, pB), (Names{}));
    EXPECT_EQ(casterHits(*innerCaster, {640, 1060}), (Names{"B"}));
    EXPECT_TRUE(agreesWithDirect(*caster));
    EXPECT_TRUE(agreesWithDirect(*innerCaster));
}


TEST_F(CachedRaycasts, TheGeometryIsBuiltAgainOnlyAfterAChange) {
    GraphicHitCache cache;
    cache.refresh(*canvas);
    EXPECT_EQ(cache.builds(), 1u);
    EXPECT_EQ(cache.size(), 3u);
    cache.refresh(*canvas);
    ticks(3); // canvas updates that change nothing
    cache.refresh(*canvas);
    EXPECT_EQ(cache.builds(), 1u);
    // Changes elsewhere, and values set to what they are.
    SceneObject* elsewhere = SceneObject::create("Elsewhere");
    elsewhere->transform()->setPosition({5, 5, 5});
    Canvas* second = overlayCanvas("Second");
    Image* s = image("S", second->transform(), {10, 10});
    tick();
    rtOf(s)->setAnchoredPosition({30, 30});
    s->setRaycastTarget(false);
    rtOf(a)->setAnchoredPosition(rtOf(a)->anchoredPosition());
    row->setSizeDelta(row->sizeDelta());
    a->transform()->setLocalScale({1, 1, 1});
    b->setRaycastTarget(true);
    cache.refresh(*canvas);
    EXPECT_EQ(cache.builds(), 1u);
    // Changes that count.
    rtOf(a)->setAnchoredPosition({0, 0});
    cache.refresh(*canvas);
    EXPECT_EQ(cache.builds(), 2u);
    b->setCulled(true);
    cache.refresh(*canvas);
    EXPECT_EQ(cache.builds(), 3u);
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(CachedRaycasts, OnlyTheGraphicsAtOrBelowAChangedTransformAreComputedAgain) {
    GraphicHitCache cache;
    auto hitsAt = [&](glm::vec2 p) {
        RectProbe probe(p, nullptr);
        std::vector<Graphic*> found;
        cache.collect(probe, found);
        return found;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        std::uint64_t fullBuilds;
        std::size_t computed;
    };
    const std::vector<Step> steps = {
        {"first build", [] {}, 1, 3},
        {"one image moved",
         [&] {
             rtOf(a)->setAnchoredPosition({-120, 0});
         },
         1, 1},
        {"the row moved: both of its images",
         [&] {
             row->setAnchoredPosition({0, 40});
         },
         1, 2},
        {"the back image resized",
         [&] {
             rtOf(back)->setSizeDelta({-20, -20});
         },
         1, 1},
        {"two images turned and scaled",
         [&] {
             rtOf(a)->setLocalEulerAngles({0, 0, 30});
             rtOf(b)->setLocalScale({2, 2, 1});
         },
         1, 2},
        {"an image leaves the row for the canvas", [&] { rtOf(a)->setParent(canvas->transform(), true); }, 2, 3},
        {"an image no longer takes raycasts", [&] { b->setRaycastTarget(false); }, 3, 2},
        {"the canvas itself moved",
         [&] {
             canvas->transform()->setPosition({545, 960, 0});
         },
         4, 2},
    };
    for (const auto& st : steps) {
        st.change();
        cache.refresh(*canvas);
        EXPECT_EQ(cache.fullBuilds(), st.fullBuilds) << st.what;
        EXPECT_EQ(cache.lastComputed(), st.computed) << st.what;
    }
    // The row moved up 40 and the canvas right 5: A (turned, now under the
    // canvas) is centred at 425, 1000, Back covers the screen less 10 on each side.
    EXPECT_EQ(hitsAt({425, 1000}), (std::vector<Graphic*>{back, a}));
    EXPECT_EQ(hitsAt({12, 960}), (std::vector<Graphic*>{}));
    EXPECT_TRUE(agreesWithDirect(*caster));
}

TEST_F(CachedRaycasts, TheCacheGivesHitsInRegistryOrder) {
    // A turned (kept as a plane) and reaching over B (kept as a box).
    rtOf(a)->setSizeDelta({400, 400});
    rtOf(a)->setLocalEulerAngles({0, 0, 30});
    GraphicHitCache cache;
    cache.refresh(*canvas);
    RectProbe probe(pB, nullptr);
    std::vector<Graphic*> found;
    cache.collect(probe, found);
    EXPECT_EQ(found, (std::vector<Graphic*>{back, a, b}));
}

TEST_F(UiTest, TheCacheLeavesOutRectanglesBehindTheRaysOrigin) {
    // A perspective camera canvas 100 in front of the camera; "Behind" lies 140 behind the camera.
    SceneObject* camObj = SceneObject::create("Cam");
    camObj->transform()->setPosition({0, 0, -100});
    auto* cam = camObj->addComponent<Camera>();
    Canvas* canvas = overlayCanvas("C");
    canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(cam);
    Image* behind = image("Behind", canvas->transform(), {200, 200});
    behind->rectTransform()->setAnchoredPosition3D({0, 0, -4000});
    Image* front = image("Front", canvas->transform(), {200, 200});
    tick();
    ASSERT_LT(behind->rectTransform()->position().z, -200.0f);
    GraphicHitCache cache;
    cache.refresh(*canvas);
    RectProbe probe({560, 960}, cam); // a slanted ray: the one backwards would meet "Behind"
    std::vector<Graphic*> found;
    cache.collect(probe, found);
    EXPECT_EQ(found, (std::vector<Graphic*>{front}));
}

TEST_F(UiTest, TransformStampsGoUpToEveryParent) {
    Transform* top = SceneObject::create("Top")->transform();
    Transform* mid = SceneObject::create("Mid")->transform();
    Transform* leaf = SceneObject::create("Leaf")->transform();
    mid->setParent(top);
    leaf->setParent(mid);
    std::uint64_t seen = Transform::observeChanges();
    leaf->setLocalPosition(leaf->localPosition());
    EXPECT_LE(top->subtreeStamp(), seen);
    leaf->setLocalPosition({1, 2, 3});
    EXPECT_GT(leaf->changeStamp(), seen);
    EXPECT_GT(mid->subtreeStamp(), seen);
    EXPECT_GT(top->subtreeStamp(), seen);
    EXPECT_LE(mid->changeStamp(), seen);
    EXPECT_LE(top->changeStamp(), seen);
    // A second change before anyone looks stops at the first parent stamped already.
    const std::uint64_t topStamp = top->subtreeStamp();
    leaf->setLocalScale({2, 2, 2});
    EXPECT_EQ(top->subtreeStamp(), topStamp);

    seen = Transform::observeChanges();
    mid->setLocalEulerAngles({0, 0, 30});
    EXPECT_GT(top->subtreeStamp(), seen);
    EXPECT_LE(leaf->subtreeStamp(), seen);
    // A transform stamped since the last look, moved under parents that were not.
    Transform* other = SceneObject::create("Other")->transform();
    seen = Transform::observeChanges();
    other->setLocalPosition({4, 4, 4});
    Transform* top2 = SceneObject::create("Top2")->transform();
    EXPECT_LE(top2->subtreeStamp(), seen);
    other->setParent(top2);
    EXPECT_GT(top2->subtreeStamp(), seen);
    // Leaving a parent stamps it; so does a new sibling order.
    seen = Transform::observeChanges();
    other->setParent(nullptr);
    EXPECT_GT(top2->subtreeStamp(), seen);
    EXPECT_LE(top2->changeStamp(), seen);
    seen = Transform::observeChanges();
    leaf->setParent(top);
    seen = Transform::observeChanges();
    leaf->setAsFirstSibling();
    EXPECT_GT(top->subtreeStamp(), seen);
    // A parent that goes away leaves its children roots: they are stamped.
    auto lone = std::make_unique<Transform>();
    Transform child;
    child.setParent(lone.get());
    seen = Transform::observeChanges();
    lone.reset();
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_GT(child.changeStamp(), seen);
}

namespace {
// A world-space canvas under two plain transforms, seen by a perspective
// camera 500 in front of it: the 200 x 200 panel spans x 207..873 on screen.
class WorldCanvasRaycasts : public UiTest {
protected:
    WorldCanvasRaycasts() {
        eventSystem();
        SceneObject* camObj = SceneObject::create("Cam");
        camObj->transform()->setPosition({0, 0, -500});
        cam = camObj->addComponent<Camera>();
        holder = SceneObject::create("Holder")->transform();
        mid = SceneObject::create("Mid")->transform();
        mid->setParent(holder, false);
        SceneObject* so = rectObject("World", mid);
        canvas = so->addComponent<Canvas>();
        canvas->setRenderMode(RenderMode::WorldSpace);
        canvas->setWorldCamera(cam);
        caster = so->addComponent<GraphicRaycaster>();
        rt(so)->setSizeDelta({200, 200});
        so->transform()->setLocalPosition({0, 0, 0}); // placed as an overlay when it was enabled
        image("Panel", so->transform());
        tick();
    }
    Camera* cam;
    Transform *holder, *mid;
    Canvas* canvas;
    GraphicRaycaster* caster;
};
} // namespace

TEST_F(WorldCanvasRaycasts, FollowsThePlainTransformsAboveTheCanvas) {
    EXPECT_EQ(casterHits(*caster, {540, 960}), (Names{"Panel"}));
    EXPECT_EQ(casterHits(*caster, {700, 960}), (Names{"Panel"}));
    EXPECT_TRUE(casterHits(*caster, {900, 960}).empty());
    holder->setPosition({1000, 0, 0});
    EXPECT_TRUE(casterHits(*caster, {540, 960}).empty());
    holder->setPosition({0, 0, 0});
    EXPECT_EQ(casterHits(*caster, {540, 960}), (Names{"Panel"}));
    mid->setLocalScale({0.1f, 0.1f, 1}); // 20 x 20 now
    EXPECT_EQ(casterHits(*caster, {540, 960}), (Names{"Panel"}));
    EXPECT_TRUE(casterHits(*caster, {700, 960}).empty());
    mid->setLocalScale({1, 1, 1});
    holder->setLocalEulerAngles({0, 180, 0}); // facing away
    EXPECT_TRUE(casterHits(*caster, {540, 960}).empty());
    holder->setLocalEulerAngles({0, 30, 0});
    EXPECT_EQ(casterHits(*caster, {540, 960}), (Names{"Panel"}));
    EXPECT_TRUE(agreesWithDirect(*caster, 31.0f));
    // The canvas moved to another parent, one placed before the geometry was
    // last built: only the move itself tells the raycaster.
    Transform* away = SceneObject::create("Away")->transform();
    away->setPosition({0, 2000, 0});
    holder->setPosition({1, 0, 0});
    EXPECT_EQ(casterHits(*caster, {540, 960}), (Names{"Panel"}));
    mid->setParent(away, false);
    EXPECT_TRUE(casterHits(*caster, {540, 960}).empty());
    away->setPosition({0, 0, 0});
    EXPECT_EQ(casterHits(*caster, {540, 960}), (Names{"Panel"}));
    EXPECT_TRUE(agreesWithDirect(*caster, 31.0f));
}

namespace {
enum class View { Overlay, OrthoCamera, PerspectiveCamera, TurnedOrthoCamera };

// Random changes to a canvas of 8 rows of 8 images, each followed by
// raycasts at random points checked against the direct test.
class CachedRaycastsAgainstDirect : public UiTest, public ::testing::WithParamInterface<View> {};
std::string viewName(View v) {
    const char* names[] = {"Overlay", "OrthoCamera", "PerspectiveCamera", "TurnedOrthoCamera"};
    return names[static_cast<int>(v)];
}
} // namespace

TEST_P(CachedRaycastsAgainstDirect, AfterEveryRandomChange) {
    eventSystem();
    Canvas* canvas = overlayCanvas("C");
    auto* caster = canvas->getComponent<GraphicRaycaster>();
    if (GetParam() != View::Overlay) {
        SceneObject* camObj = SceneObject::create("Cam");
        camObj->transform()->setPosition({0, 0, -100});
        auto* cam = camObj->addComponent<Camera>();
        cam->setOrthographic(GetParam() != View::PerspectiveCamera);
        if (GetParam() == View::TurnedOrthoCamera) camObj->transform()->setLocalEulerAngles({0, 10, 0});
        canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->setWorldCamera(cam);
    }
    std::mt19937 rng(20240 + static_cast<int>(GetParam()));
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](const auto& v) { return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)]; };
    std::vector<RectTransform*> rows;
    std::vector<Image*> cells;
    for (int r = 0; r < 8; ++r) {
        RectTransform* row = rt(rectObject("Row" + std::to_string(r), canvas->transform()));
        row->setAnchorMin({0, 0.5f});
        row->setAnchorMax({1, 0.5f});
        row->setSizeDelta({0, 200});
        row->setAnchoredPosition({0, 900.0f - 240.0f * r});
        rows.push_back(row);
        for (int i = 0; i < 8; ++i)
            cells.push_back(image("Cell" + std::to_string(r) + "_" + std::to_string(i), row,
                                  {uni(40, 200), uni(40, 200)}, {uni(-500, 500), uni(-80, 80)}));
    }
    RectTransform* outside = rt(rectObject("Outside"));
    std::vector<Transform*> parents(rows.begin(), rows.end());
    parents.push_back(canvas->transform());
    tick();

    int hits = 0;
    for (int step = 0; step < 500; ++step) {
        Image* cell = pick(cells);
        RectTransform* crt = cell->rectTransform();
        RectTransform* row = pick(rows);
        const int op = std::uniform_int_distribution<int>(0, 18)(rng);
        switch (op) {
        case 0: crt->setAnchoredPosition({uni(-500, 500), uni(-150, 150)}); break;
        case 1: crt->setSizeDelta({uni(10, 300), uni(10, 300)}); break;
        case 2: row->setAnchoredPosition({uni(-100, 100), uni(-900, 900)}); break;
        case 3: row->setSizeDelta({uni(-400, 200), uni(50, 300)}); break;
        case 4: crt->setParent(pick(parents), std::uniform_int_distribution<int>(0, 1)(rng) == 1); break;
        case 5:
            if (step % 4 == 0) crt->setParent(outside, false);
            break;
        case 6: outside->setPosition({uni(0, 1080), uni(0, 1920), uni(-50, 50)}); break;
        case 7: cell->sceneObject()->setActive(!cell->sceneObject()->activeSelf()); break;
        case 8: row->sceneObject()->setActive(!row->sceneObject()->activeSelf()); break;
        case 9: cell->setEnabled(!cell->enabled()); break;
        case 10: cell->setRaycastTarget(!cell->raycastTarget()); break;
        case 11: cell->setCulled(!cell->culled()); break;
        case 12: crt->setLocalEulerAngles({0, 0, pick(std::vector<float>{0, 90, 30, 180})}); break;
        case 13:
            crt->setLocalScale(pick(std::vector<glm::vec3>{{1, 1, 1}, {0.5f, 2, 1}, {-1, 1, 1}, {2, 2, 2}}));
            break;
        case 14: crt->setSiblingIndex(std::uniform_int_distribution<int>(0, 8)(rng)); break;
        case 15:
            crt->setPivot({uni(0, 1), uni(0, 1)});
            crt->setAnchorMin({uni(0, 0.5f), uni(0, 0.5f)});
            break;
        case 16: tick(); break;
        case 18: { // in front of or behind the ray's origin, near or beyond the far plane
            const float z = pick(std::vector<float>{0, -150, 150, -50000, 50000, -250000, 250000});
            crt->setAnchoredPosition3D({crt->anchoredPosition().x, crt->anchoredPosition().y, z});
            break;
        }
        case 17: {
            auto* group = row->getComponent<CanvasGroup>();
            if (!group) group = row->sceneObject()->addComponent<CanvasGroup>();
            group->setBlocksRaycasts(!group->blocksRaycasts());
            break;
        }
        }
        if (step % 10 == 9) tick();
        for (int k = 0; k < 12; ++k) {
            const glm::vec2 p{uni(0, 1080), uni(0, 1920)};
            auto got = casterHits(*caster, p);
            ASSERT_EQ(got, directHits(*caster, p))
                << "step " << step << " (change " << op << ") at " << p.x << "," << p.y;
            hits += static_cast<int>(got.size());
        }
    }
    EXPECT_GT(hits, 400);
}

INSTANTIATE_TEST_SUITE_P(Views, CachedRaycastsAgainstDirect,
                         ::testing::Values(View::Overlay, View::OrthoCamera, View::PerspectiveCamera,
                                           View::TurnedOrthoCamera),
                         [](const ::testing::TestParamInfo<View>& i) { return viewName(i.param); });
