// Graphic raycasts and the event system's ranking across canvases.
#include "UiTestSupport.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/render/Sprite.h"

using namespace uitest;

namespace {
class Raycasts : public UiTest {
protected:
    Raycasts() { eventSystem(); }
};
} // namespace

TEST_F(Raycasts, WithinACanvasTheLaterDrawnGraphicComesFirst) {
    Canvas* c = overlayCanvas("C");
    image("Back", c->transform());
    image("Front", c->transform(), {200, 200});
    Image* hidden = image("Hidden", c->transform(), {200, 200});
    hidden->setRaycastTarget(false);
    tick();
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"Front", "Back"}));
    EXPECT_EQ(hitNames({100, 100}), (std::vector<std::string>{"Back"}));
    auto hits = hitsAt({540, 960});
    EXPECT_GT(hits[0].depth, hits[1].depth);
    EXPECT_EQ(hits[0].distance, 0.0f); // overlay
    EXPECT_EQ(hits[0].module.get(), c->getComponent<GraphicRaycaster>());
}

TEST_F(Raycasts, GraphicsNotDrawnCulledOrFilteredAreSkipped) {
    Canvas* c = overlayCanvas("C");
    Image* back = image("Back", c->transform());
    tick();
    // Added after the canvas update of this frame: not drawn yet (depth -1).
    Image* late = image("Late", c->transform());
    EXPECT_EQ(late->depth(), -1);
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"Back"}));
    tick();
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"Late", "Back"}));
    late->setCulled(true);
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"Back"}));
    late->setCulled(false);
    // A canvas group that does not block raycasts hides everything below it...
    auto* group = late->sceneObject()->addComponent<CanvasGroup>();
    group->setBlocksRaycasts(false);
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"Back"}));
    // ...unless a group below ignores its parents.
    SceneObject* inner = rectObject("Inner", late->transform());
    auto* innerGroup = inner->addComponent<CanvasGroup>();
    innerGroup->setIgnoreParentGroups(true);
    Image* deep = image("Deep", inner->transform(), {10, 10});
    tick();
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"Deep", "Back"}));
    (void)back;
    (void)deep;
}

TEST_F(Raycasts, OverlayCanvasesRankBySortingOrder) {
    Canvas* a = overlayCanvas("A", 0);
    Canvas* b = overlayCanvas("B", 5);
    image("ImgA", a->transform());
    image("ImgB", b->transform());
    tick();
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"ImgB", "ImgA"}));
    a->setSortingOrder(10);
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"ImgA", "ImgB"}));
    // Between overlays the sorting order decides before the sorting layer.
    SortingLayer::add("Top");
    b->setSortingLayerName("Top");
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"ImgA", "ImgB"}));
}

TEST_F(Raycasts, CameraCanvasesRankByCameraDepthThenLayerThenOrder) {
    SortingLayer::add("Top");
    SceneObject* camObj = SceneObject::create("UICamera");
    camObj->transform()->setPosition({0, 0, -100});
    auto* cam = camObj->addComponent<Camera>();
    cam->setOrthographic(true);
    auto camCanvas = [&](const std::string& name, Camera* camera, int order, const std::string& layer) {
        Canvas* c = overlayCanvas(name, order);
        c->setRenderMode(RenderMode::ScreenSpaceCamera);
        c->setWorldCamera(camera);
        c->setSortingLayerName(layer);
        image("Img" + name, c->transform());
        return c;
    };
    Canvas* a = camCanvas("A", cam, 50, "Default");
    Canvas* b = camCanvas("B", cam, 0, "Top");
    tick();
    // Same camera: the higher sorting layer wins over the higher order.
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"ImgB", "ImgA"}));
    b->setSortingLayerName("Default");
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"ImgA", "ImgB"}));
    // Distances are measured along the camera's ray: plane distance 100, near plane 0.3.
    auto hits = hitsAt({540, 960});
    EXPECT_NEAR(hits[0].distance, 99.7f, 1e-3);
    // A camera of greater depth wins whatever the canvases say.
    SceneObject* cam2Obj = SceneObject::create("Top camera");
    cam2Obj->transform()->setPosition({0, 0, -100});
    auto* cam2 = cam2Obj->addComponent<Camera>();
    cam2->setOrthographic(true);
    cam2->setDepth(5);
    b->setWorldCamera(cam2);
    tick();
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"ImgB", "ImgA"}));
    // An overlay ranks before every camera canvas.
    Canvas* o = overlayCanvas("O", -3);
    image("ImgO", o->transform());
    tick();
    EXPECT_EQ(hitNames({540, 960}).front(), "ImgO");
    (void)a;
}

// Draw depths count within one canvas tree only. Two camera canvases with
// the same camera, plane distance, layer and order: B's single graphic has
// depth 0, A's topmost of three has depth 2; depth does not compare them, so
// the order the raycasters answered in decides (B's first). Inside A, depth
// still ranks its own graphics.
TEST_F(Raycasts, DepthRanksOnlyGraphicsOfOneCanvasTree) {
    SceneObject* camObj = SceneObject::create("UICamera");
    camObj->transform()->setPosition({0, 0, -100});
    auto* cam = camObj->addComponent<Camera>();
    cam->setOrthographic(true);
    auto camCanvas = [&](const std::string& name) {
        Canvas* c = overlayCanvas(name, 0);
        c->setRenderMode(RenderMode::ScreenSpaceCamera);
        c->setWorldCamera(cam);
        return c;
    };
    Canvas* b = camCanvas("B");
    image("B0", b->transform());
    Canvas* a = camCanvas("A");
    image("A0", a->transform());
    image("A1", a->transform());
    image("A2", a->transform());
    tick();
    auto hits = hitsAt({540, 960});
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].depth, 0);
    EXPECT_EQ(hits[1].depth, 2);
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"B0", "A2", "A1", "A0"}));
}

// A nested canvas that overrides sorting starts its own depth count: its
// graphic is drawn by its own order, not after the parent's graphics. The
// parent's graphics after it count on from where they were.
TEST_F(Raycasts, AnOverrideSortingCanvasCountsDepthsOfItsOwn) {
    Canvas* root = overlayCanvas("Root", 0);
    image("R0", root->transform());
    SceneObject* nested = rectObject("Nested", root->transform());
    auto* inner = nested->addComponent<Canvas>();
    inner->setOverrideSorting(true);
    inner->setSortingOrder(0);
    Image* n0 = image("N0", nested->transform());
    Image* n1 = image("N1", nested->transform());
    Image* r1 = image("R1", root->transform());
    tick();
    EXPECT_EQ(n0->depth(), 0);
    EXPECT_EQ(n1->depth(), 1);
    EXPECT_EQ(r1->depth(), 1) << "the nested canvas's graphics are not counted in the root's order";
    // Without the override the nested graphics take the root's count: R0 0, N0 1, N1 2, R1 3.
    inner->setOverrideSorting(false);
    tick();
    EXPECT_EQ(n0->depth(), 1);
    EXPECT_EQ(n1->depth(), 2);
    EXPECT_EQ(r1->depth(), 3);
}

TEST_F(Raycasts, ReversedGraphicsAndAlphaHitTest) {
    Canvas* c = overlayCanvas("C");
    Image* img = image("Img", c->transform(), {200, 100});
    tick();
    img->transform()->setLocalEulerAngles({0, 180, 0});
    EXPECT_TRUE(hitNames({540, 960}).empty());
    c->getComponent<GraphicRaycaster>()->setIgnoreReversedGraphics(false);
    EXPECT_EQ(hitNames({540, 960}).size(), 1u);
    img->transform()->setLocalEulerAngles({0, 0, 0});

    // Left half transparent, right half opaque.
    auto tex = std::make_shared<Texture2D>(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) tex->setPixel(x, y, Color(1, 1, 1, x < 2 ? 0.05f : 1.0f));
    img->setSprite(Sprite::fromTexture(tex));
    img->setAlphaHitTestMinimumThreshold(0.1f);
    EXPECT_TRUE(hitNames({540 - 50, 960}).empty());
    EXPECT_EQ(hitNames({540 + 50, 960}).size(), 1u);
    img->setAlphaHitTestMinimumThreshold(0.0f);
    EXPECT_EQ(hitNames({540 - 50, 960}).size(), 1u);
}

TEST_F(Raycasts, GraphicsFollowTheirCanvasAndLeaveWithIt) {
    Canvas* a = overlayCanvas("A");
    Canvas* b = overlayCanvas("B", 1);
    Image* img = image("Img", a->transform());
    tick();
    EXPECT_EQ(GraphicRegistry::getGraphicsForCanvas(a).size(), 1u);
    img->transform()->setParent(b->transform(), false);
    tick();
    EXPECT_TRUE(GraphicRegistry::getGraphicsForCanvas(a).empty());
    ASSERT_EQ(GraphicRegistry::getGraphicsForCanvas(b).size(), 1u);
    EXPECT_EQ(img->canvas(), b);
    destroy(b->sceneObject());
    tick();
    EXPECT_TRUE(GraphicRegistry::getGraphicsForCanvas(b).empty());
    EXPECT_TRUE(hitNames({540, 960}).empty());
}
