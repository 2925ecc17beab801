// Rect clips and stencil masks: nested clips give the intersection in
// canvas units (scaled canvas, pivots off the centre), graphics outside are
// culled and those that leave are restored, clippables get the rectangle,
// raycasts outside a clip miss what is below it, stencil depths follow the
// nesting; every member reached from Lua.
#include "engine/ui/UiTestSupport.h"

#include "support/engine/LuaScripts.h"
#include "support/engine/LuaSurface.h"

#include "engine/lua/Lua.h"
#include "engine/ui/mask/Clippable.h"
#include "engine/ui/mask/RectClip.h"
#include "engine/ui/mask/StencilMask.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

using namespace uitest;

namespace {

// Places clips and masks on an overlay canvas, runs a canvas update and reads the outcome from the
// graphics' draw records, a recording clippable, raycast hits and Lua. Rects are given pivots off
// the centre, so a clip computed from the position alone would come out wrong. Expected numbers
// are in canvas units with the origin at the canvas centre, except in the raycasts, which use
// screen pixels. Hierarchy and enabled changes are followed by another update before the draw
// records are read again. The update registry is shared static state, so the fixture resets it
// before and after a test.
class MaskTest : public UiTest, public vesk::testing::LuaStateScripts {
protected:
    MaskTest() { CanvasUpdateRegistry::reset(); }
    ~MaskTest() override { CanvasUpdateRegistry::reset(); }
    // Pivot and size are set along with the position, because the position places the pivot: a
    // rect's left edge is the anchor's x + position x - pivot x * width. With the anchor at the
    // parent's centre, a 300 wide rect with pivot 0.2 at 40 starts at 40 - 60 = -20.
    static RectTransform* place(SceneObject* so, glm::vec2 size, glm::vec2 pivot, glm::vec2 pos) {
        RectTransform* r = rt(so);
        r->setPivot(pivot);
        r->setSizeDelta(size);
        r->setAnchoredPosition(pos);
        return r;
    }
};

// Keeps the last values a clip passed to it, so a test can see what a clippable that is not a
// graphic receives. It has to be added to a clip by hand and taken out again before it goes out of
// scope.
class Recorder : public Clippable {
public:
    void recalculateClipping() override { ++recalculations; }
    void setClipRect(const Rect& r, bool v) override {
        rect = r;
        valid = v;
    }
    // The flag says whether the clip rect has any area, so it is inverted here: no valid rect
    // means culled.
    void cull(const Rect&, bool v) override { culledFor = !v; }
    void setClipSoftness(const glm::vec2& s) override { softness = s; }
    Rect rect;
    bool valid = false, culledFor = false;
    // Starts at -1, a value no test sets, so a softness that was never delivered cannot pass for a
    // real one.
    glm::vec2 softness{-1};
    int recalculations = 0;
};

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3);
    EXPECT_NEAR(r.y, y, 1e-3);
    EXPECT_NEAR(r.width, w, 1e-3);
    EXPECT_NEAR(r.height, h, 1e-3);
}

TEST_F(MaskTest, NestedClipsGiveTheIntersectionInCanvasUnits) {
    Canvas* canvas = overlayCanvas("Canvas");
    // With scale 2 the canvas is 540 x 960 units, half the screen's pixels each way. Clip rects
    // that came out in pixels would be twice the numbers expected below.
    canvas->setScaleFactor(2);
    Canvas::forceUpdateCanvases();
    ASSERT_EQ(canvas->rectTransform()->rect().size(), glm::vec2(540, 960));
    SceneObject* outerSo = rectObject("Outer", canvas->transform());
    place(outerSo, {300, 200}, {0.2f, 0.7f}, {40, -30});
    auto* outer = outerSo->addComponent<RectClip>();
    SceneObject* innerSo = rectObject("Inner", outerSo->transform());
    place(innerSo, {200, 400}, {0.9f, 0.1f}, {50, 20});
    auto* inner = innerSo->addComponent<RectClip>();
    inner->setSoftness({3, 4});
    // The inner rect's centre is (100, 110), so this image is centred at (100, -40) and lies
    // within the shared area; the next one lands at x 1100, far outside it.
    Image* inside = image("Inside", innerSo->transform(), {50, 50}, {0, -150});
    Image* away = image("Away", innerSo->transform(), {50, 50}, {1000, 0});
    Image* outerOnly = image("OuterOnly", outerSo->transform(), {20, 20}, {-100, 0});
    Recorder rec;
    inner->addClippable(&rec);
    Canvas::forceUpdateCanvases();

    // Outer: x -20..280, y -170..30; inner: x 0..200, y -90..310.
    expectRect(outer->canvasRect(), -20, -170, 300, 200);
    expectRect(inner->canvasRect(), 0, -90, 200, 400);
    // Both clips cover x 0..200; in y the inner starts at -90 and the outer ends at 30, which
    // leaves a height of 120.
    expectRect(inner->clipRect(), 0, -90, 200, 120);
    ASSERT_TRUE(inside->drawRecord().hasRectClipping());
    expectRect(inside->drawRecord().clipRect(), 0, -90, 200, 120);
    EXPECT_EQ(inside->drawRecord().clipSoftness(), glm::vec2(3, 4));
    EXPECT_FALSE(inside->culled());
    EXPECT_TRUE(away->culled());
    expectRect(outerOnly->drawRecord().clipRect(), -20, -170, 300, 200);
    EXPECT_FALSE(outerOnly->culled());
    expectRect(rec.rect, 0, -90, 200, 120);
    EXPECT_TRUE(rec.valid);
    EXPECT_FALSE(rec.culledFor);
    EXPECT_EQ(rec.softness, glm::vec2(3, 4));
    EXPECT_EQ(RectClip::nearestFor(inside->transform()), inner);
    EXPECT_EQ(RectClip::nearestFor(outerOnly->transform()), outer);

    // Apart: no area left, everything under the inner clip is culled.
    rt(innerSo)->setAnchoredPosition({500, 20});
    Canvas::forceUpdateCanvases();
    EXPECT_FALSE(rec.valid);
    EXPECT_TRUE(inside->culled());

    // Out from under every clip: clipping removed, shown again.
    away->transform()->setParent(canvas->transform(), false);
    Canvas::forceUpdateCanvases();
    EXPECT_FALSE(away->drawRecord().hasRectClipping());
    EXPECT_FALSE(away->culled());
    EXPECT_EQ(RectClip::nearestFor(away->transform()), nullptr);
    // Disabling a clip tells its clippables to look again.
    inner->setEnabled(false);
    // Read before the next update: the call comes straight from disabling the clip.
    EXPECT_EQ(rec.recalculations, 1);
    Canvas::forceUpdateCanvases();
    // With the inner clip off, the nearest enabled clip above is the outer one, and its full rect
    // applies.
    expectRect(inside->drawRecord().clipRect(), -20, -170, 300, 200);
    // The clip was given the address of a local, so it is taken out before that local dies.
    inner->removeClippable(&rec);
}

TEST_F(MaskTest, TheInnerClipDecidesWhateverTheOrderClipsWereEnabledIn) {
    Canvas* canvas = overlayCanvas("Canvas");
    SceneObject* outerSo = rectObject("Outer", canvas->transform());
    place(outerSo, {300, 200}, {0.6f, 0.3f}, {0, 0});
    auto* outer = outerSo->addComponent<RectClip>();
    SceneObject* innerSo = rectObject("Inner", outerSo->transform());
    place(innerSo, {100, 100}, {0.5f, 0.5f}, {0, 0});
    innerSo->addComponent<RectClip>();
    Image* inside = image("Inside", innerSo->transform(), {10, 10});
    // The outer clip enabled again comes after the inner one.
    outer->setEnabled(false);
    outer->setEnabled(true);
    Canvas::forceUpdateCanvases();
    // Outer: x -180..120, y -60..140; its centre (-30, 40) holds the inner -80..20, -10..90.
    expectRect(inside->drawRecord().clipRect(), -80, -10, 100, 100);
}

TEST_F(MaskTest, ARaycastOutsideTheClipMissesItsChildren) {
    eventSystem();
    Canvas* canvas = overlayCanvas("Canvas");
    SceneObject* clipSo = rectObject("Clip", canvas->transform());
    place(clipSo, {200, 200}, {0.3f, 0.8f}, {0, 0});
    clipSo->addComponent<RectClip>();
    image("Wide", clipSo->transform(), {400, 100});
    Canvas::forceUpdateCanvases();
    // The clip spans x 480..680 and y 800..1000 on the screen (pivot at 540, 960);
    // the child's centre is the clip's (580, 900) and it is 400 wide.
    EXPECT_EQ(hitNames({600, 900}), std::vector<std::string>{"Wide"});
    // The image spans x 380..780, so 720 and 420 are both on it but outside the clip's 480..680:
    // these misses are due to the clip and not to the image's size.
    EXPECT_TRUE(hitNames({720, 900}).empty());
    EXPECT_TRUE(hitNames({420, 900}).empty());
    clipSo->getComponent<RectClip>()->setEnabled(false);
    // The same point hits once the clip is off, with no canvas update run by the test in between.
    EXPECT_EQ(hitNames({720, 900}), std::vector<std::string>{"Wide"});
}

TEST_F(MaskTest, StencilDepthsFollowTheNestingOfMasks) {
    Canvas* canvas = overlayCanvas("Canvas");
    Image* outerShape = image("Outer", canvas->transform(), {300, 300});
    auto* outer = outerShape->sceneObject()->addComponent<StencilMask>();
    Image* a = image("A", outerShape->transform(), {10, 10});
    Image* innerShape = image("Inner", outerShape->transform(), {100, 100});
    auto* inner = innerShape->sceneObject()->addComponent<StencilMask>();
    // Hides the shape but keeps it masking: its record still counts as a mask shape at depth 2,
    // and only its visible flag drops.
    inner->setShowMaskGraphic(false);
    Image* b = image("B", innerShape->transform(), {10, 10});
    Image* free = image("Free", innerShape->transform(), {10, 10});
    // Opts out of masking, so it stays at depth 0 although two masks lie above it.
    free->setMaskable(false);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(outer->depth(), 1);
    EXPECT_EQ(inner->depth(), 2);
    EXPECT_EQ(outerShape->drawRecord().stencilDepth(), 1);
    EXPECT_TRUE(outerShape->drawRecord().maskShape());
    EXPECT_TRUE(outerShape->drawRecord().shapeVisible());
    EXPECT_EQ(a->drawRecord().stencilDepth(), 1);
    EXPECT_FALSE(a->drawRecord().maskShape());
    EXPECT_EQ(innerShape->drawRecord().stencilDepth(), 2);
    EXPECT_TRUE(innerShape->drawRecord().maskShape());
    EXPECT_FALSE(innerShape->drawRecord().shapeVisible());
    EXPECT_EQ(b->drawRecord().stencilDepth(), 2);
    EXPECT_EQ(free->drawRecord().stencilDepth(), 0);
    // Without the outer mask the inner one is the first level; A is unmasked.
    outer->setEnabled(false);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(a->drawRecord().stencilDepth(), 0);
    EXPECT_EQ(innerShape->drawRecord().stencilDepth(), 1);
    EXPECT_EQ(b->drawRecord().stencilDepth(), 1);
    EXPECT_FALSE(outerShape->drawRecord().maskShape());
}

TEST_F(MaskTest, ClipsAndMasksFromLua) {
    run(vesk::testing::kLuaMembersCheck);
    Canvas* canvas = overlayCanvas("Canvas");
    SceneObject* clipSo = rectObject("Clip", canvas->transform());
    place(clipSo, {100, 60}, {0.25f, 0.5f}, {10, 0});
    auto* clip = clipSo->addComponent<RectClip>();
    Image* shape = image("Shape", canvas->transform(), {40, 40});
    auto* mask = shape->sceneObject()->addComponent<StencilMask>();
    Image* child = image("Child", clipSo->transform(), {20, 20});
    Canvas::forceUpdateCanvases();
    lua().setGlobal("clip", clip);
    lua().setGlobal("mask", mask);
    // Passed as the base type, as the script uses members common to graphics: maskable,
    // rectTransform and drawRecord.
    lua().setGlobal("child", static_cast<Graphic*>(child));
    // The clip's left edge is 10 - 0.25 * 100 = -15 and its bottom -30. At scale 1 the canvas
    // centre is (540, 960) on the screen, so the clip covers x 525..625, y 930..990: the first
    // raycast point is inside, the second outside. The clippable count stays 0 although an image
    // lies under the clip.
    check(R"(
        members(clip, {'softness', 'canvasRect', 'clipRect', 'clippableCount', 'IsRaycastLocationValid'}, 'RectClip')
        clip.softness = Engine.Vector2(2, 5)
        assert(clip.softness.y == 5 and clip.clippableCount == 0)
        local r = clip.clipRect
        assert(r.x == -15 and r.y == -30 and r.width == 100 and r.height == 60, r.x .. ' ' .. r.y)
        assert(clip.canvasRect.width == 100)
        local near = Engine.UI.RectClip.NearestFor(child.rectTransform)
        assert(near ~= nil and near.canvasRect.x == -15)
        assert(clip:IsRaycastLocationValid(Engine.Vector2(540, 960), nil))
        assert(not clip:IsRaycastLocationValid(Engine.Vector2(100, 100), nil))
        members(mask, {'showMaskGraphic', 'graphic', 'maskEnabled', 'depth'}, 'StencilMask')
        mask.showMaskGraphic = false
        assert(mask.maskEnabled and mask.depth == 1 and mask.graphic ~= nil)
        assert(child.maskable)
        child.maskable = false
    )");
    EXPECT_FALSE(child->maskable());
    EXPECT_FALSE(mask->showMaskGraphic());
    // The script changed the mask and the child; the draw records are read after this update has
    // carried the changes over.
    Canvas::forceUpdateCanvases();
    check(R"(
        local rec = mask.graphic.drawRecord
        assert(rec.stencilDepth == 1 and rec.maskShape and not rec.shapeVisible)
        child.maskable = true
    )");
    Canvas::forceUpdateCanvases();
    // Globals last from one chunk to the next but locals do not, so the record is fetched afresh
    // here.
    check(R"(
        local rec = child.drawRecord
        assert(rec.hasRectClipping and rec.clipSoftness.x == 2 and rec.cull == false)
    )");
}

} // namespace
