// The three-colour gradient on glyph quads (bands, split, SplitValue, the
// text colour multiply and its mirrored centre sample, Multiply's >> 8),
// its outline step before it, the ten-frame refresh, the two-colour
// gradient, and the shrinking text's fit loop.
#include "engine/ui/UiTestSupport.h"

#include "ui/effects/Gradient.h"
#include "ui/effects/Gradient3.h"
#include "ui/effects/ShrinkText.h"

#include "engine/ui/Text.h"

using namespace uitest;
using UI::Extension::Gradient;
using UI::Extension::Gradient3;

namespace {

constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kOrange{255, 120, 0, 255};
constexpr Color32 kYellow{255, 232, 34, 255};

class GradientTest : public UiTest {
protected:
    GradientTest() { Gradient3::sharedState().CachedMaterials.clear(); }
    Canvas* canvas = overlayCanvas("Canvas");

    Gradient3* gradient(float outlineWidth = 0) {
        Image* img = image("G", canvas->transform(), {100, 50});
        auto* g = img->sceneObject()->addComponent<Gradient3>();
        g->OutlineWidth = outlineWidth;
        return g;
    }
    // A glyph quad, x from -50 to -30, y from 10 to 30, top and bottom colours given.
    static MeshBuilder quad(Color32 top = kWhite, Color32 bottom = kWhite) {
        MeshBuilder m;
        m.addQuad({UiVertex::at({-50, 30, 0}, top, {0, 1}), UiVertex::at({-30, 30, 0}, top, {1, 1}),
                   UiVertex::at({-30, 10, 0}, bottom, {1, 0}), UiVertex::at({-50, 10, 0}, bottom, {0, 0})});
        return m;
    }
};

// The twelve vertices of one glyph, in order: TL TR CR CR CL TL LL LR BR BR BL LL.
void expectBands(const MeshBuilder& m, Color32 top, Color32 centre, Color32 lower, Color32 bottom, float centreY) {
    ASSERT_EQ(m.vertexCount(), 12);
    const Color32 colours[] = {top, top, centre, centre, centre, top, lower, lower, bottom, bottom, bottom, lower};
    const float ys[] = {30, 30, centreY, centreY, centreY, 30, centreY, centreY, 10, 10, 10, centreY};
    const float xs[] = {-50, -30, -30, -30, -50, -50, -50, -30, -30, -30, -50, -50};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(m.vertex(i).color, colours[i]) << i;
        EXPECT_FLOAT_EQ(m.vertex(i).position.y, ys[i]) << i;
        EXPECT_FLOAT_EQ(m.vertex(i).position.x, xs[i]) << i;
    }
    const std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(m.indices(), want);
}

} // namespace

TEST(Gradient3Multiply, BytesTimesBytesShiftedBy8) {
    struct Case {
        Color32 a, b, want;
    };
    for (const Case& c : {Case{kWhite, kWhite, {254, 254, 254, 254}}, Case{kWhite, kOrange, {254, 119, 0, 254}},
                          Case{{128, 128, 0, 1}, {128, 2, 255, 255}, {64, 1, 0, 0}}})
        EXPECT_EQ(Gradient3::Multiply(c.a, c.b), c.want);
}

TEST_F(GradientTest, BandsOfANewComponent) {
    auto* g = gradient();
    MeshBuilder m = quad();
    g->ModifyMesh(m);
    expectBands(m, kOrange, kOrange, kOrange, kYellow, 20);
    EXPECT_EQ(m.triangleCount(), 4);
    g->Split = true;
    MeshBuilder s = quad();
    g->ModifyMesh(s);
    expectBands(s, kOrange, kOrange, kYellow, kYellow, 20);
}

TEST_F(GradientTest, SplitValuePlacesTheCentreRowFromTheBottomUnclamped) {
    auto* g = gradient();
    struct Case {
        float split, y;
    };
    for (const Case& c : {Case{0.25f, 15}, Case{1, 30}, Case{0, 10}, Case{1.5f, 40}}) {
        g->SplitValue = c.split;
        MeshBuilder m = quad();
        g->ModifyMesh(m);
        expectBands(m, kOrange, kOrange, kOrange, kYellow, c.y);
    }
}

TEST_F(GradientTest, MultiplyTextColorOnWhiteTextAndTheMirroredCentreSample) {
    auto* g = gradient();
    g->MultiplyTextColor = true;
    MeshBuilder m = quad();
    g->ModifyMesh(m);
    expectBands(m, {254, 119, 0, 254}, {254, 119, 0, 254}, {254, 119, 0, 254}, {254, 231, 33, 254}, 20);
    // White top, black bottom, SplitValue 0.25: the row sits a quarter up,
    // its text sample is 0.75 white (191) + 0.25 black: 191 * 255 >> 8 = 190,
    // 191 * 120 >> 8 = 89; alpha 255 * 255 >> 8 = 254.
    g->SplitValue = 0.25f;
    MeshBuilder bw = quad(kWhite, {0, 0, 0, 255});
    g->ModifyMesh(bw);
    expectBands(bw, {254, 119, 0, 254}, {190, 89, 0, 254}, {190, 89, 0, 254}, {0, 0, 0, 254}, 15);
    // SplitValue 1.5: the sample is clamped to the bottom colour.
    g->SplitValue = 1.5f;
    MeshBuilder over = quad(kWhite, {0, 0, 0, 255});
    g->ModifyMesh(over);
    EXPECT_EQ(over.vertex(2).color, (Color32{0, 0, 0, 254}));
}

TEST_F(GradientTest, TheOutlineGrowsTheQuadFirst) {
    // Width 2 at 1080 x 1920: the quad runs from y = 8 to 32, the centre row at 20.
    auto* g = gradient(2);
    MeshBuilder m = quad();
    g->ModifyMesh(m);
    ASSERT_EQ(m.vertexCount(), 12);
    EXPECT_FLOAT_EQ(m.vertex(0).position.y, 32);
    EXPECT_FLOAT_EQ(m.vertex(0).position.x, -52);
    EXPECT_FLOAT_EQ(m.vertex(8).position.y, 8);
    EXPECT_FLOAT_EQ(m.vertex(2).position.y, 20);
    // uv 1/20 per unit: the top-left uv0 is (-0.1, 1.1), the centre-right's (1.1, 0.5).
    EXPECT_FLOAT_EQ(m.vertex(0).uv0.x, -0.1f);
    EXPECT_FLOAT_EQ(m.vertex(0).uv0.y, 1.1f);
    EXPECT_FLOAT_EQ(m.vertex(2).uv0.x, 1.1f);
    EXPECT_FLOAT_EQ(m.vertex(2).uv0.y, 0.5f);
    EXPECT_EQ(m.vertex(2).uv2, glm::vec4(1, 1, 0, 0));
    EXPECT_EQ(m.vertex(2).uv3, glm::vec4(0.0f)) << "centre vertices start from zero";
}

TEST_F(GradientTest, InactiveLeavesTheMeshAndATrailingPartStays) {
    auto* g = gradient();
    g->setEnabled(false);
    MeshBuilder m = quad();
    g->ModifyMesh(m);
    EXPECT_EQ(m.vertexCount(), 4);
    g->setEnabled(true);
    // One quad and one lone triangle: 12 + 3 vertices, the triangle as it came.
    MeshBuilder odd = quad();
    odd.addVertex({-10, 0, 0}, kWhite, {0, 0});
    odd.addVertex({0, 10, 0}, kWhite, {0, 1});
    odd.addVertex({10, 0, 0}, kWhite, {1, 0});
    odd.addTriangle(4, 5, 6);
    g->ModifyMesh(odd);
    ASSERT_EQ(odd.vertexCount(), 15);
    EXPECT_EQ(odd.triangleCount(), 5);
    EXPECT_EQ(odd.vertex(12).position, glm::vec3(-10, 0, 0));
    EXPECT_EQ(odd.vertex(13).color, kWhite);
    MeshBuilder empty;
    g->ModifyMesh(empty);
    EXPECT_EQ(empty.vertexCount(), 0);
    EXPECT_EQ(empty.triangleCount(), 0);
}

TEST_F(GradientTest, ATextOfThreeGlyphsBecomesThirtySixVertices) {
    auto* text = rectObject("T", canvas->transform())->addComponent<Text>();
    rt(text->sceneObject())->setSizeDelta({200, 40});
    text->setText("abc");
    text->setFontSize(20);
    auto* g = text->sceneObject()->addComponent<Gradient3>();
    tick();
    EXPECT_EQ(text->mesh().vertexCount(), 36);
    EXPECT_EQ(text->mesh().triangleCount(), 12);
    EXPECT_EQ(text->mesh().vertex(0).color, kOrange);
    g->colorTop = Color(0, 0, 1, 1);
    tick();
    EXPECT_EQ(text->mesh().vertex(0).color, kOrange) << "not before the next rebuild";
    g->Reactive();
    tick();
    EXPECT_EQ(text->mesh().vertex(0).color, (Color32{0, 0, 255, 255}));
}

TEST_F(GradientTest, OwnMaterialsRefreshOnEverySecondOfTheFirstTenFrames) {
    auto* g = gradient();
    g->EnableUpdate = true;
    g->Reactive();
    Graphic* graphic = g->graphic();
    ASSERT_EQ(g->ownMaterials().size(), 1u);
    graphic->rebuildNow();
    std::vector<int> refreshed;
    for (int frame = 1; frame <= 14; ++frame) {
        g->update();
        if (graphic->isVerticesDirty()) refreshed.push_back(frame);
        graphic->rebuildNow();
    }
    EXPECT_EQ(refreshed, (std::vector<int>{2, 4, 6, 8, 10}));
    g->OutlineColor = Color(0, 1, 0, 1);
    g->update();
    EXPECT_EQ(graphic->customMaterial()->getColor("_OutlineColor"), Color(0, 1, 0, 1));
}

TEST_F(GradientTest, TwoColourGradientFromBottomToTop) {
    Image* img = image("Two", canvas->transform(), {100, 50});
    auto* g = img->sceneObject()->addComponent<Gradient>();
    tick();
    g->SetColor(Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f));
    EXPECT_EQ(g->topColor, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(g->bottomColor, (Color32{0, 0, 255, 128}));
    EXPECT_TRUE(img->isVerticesDirty());
    MeshBuilder m;
    m.addVertex({0, -10, 0}, kWhite, {0, 0});
    m.addVertex({0, 30, 0}, kWhite, {0, 0});
    m.addVertex({0, 0, 0}, kWhite, {0, 0});
    g->ModifyMesh(m);
    EXPECT_EQ(m.vertex(0).color, (Color32{0, 0, 255, 128}));
    EXPECT_EQ(m.vertex(1).color, (Color32{255, 0, 0, 255}));
    // A quarter up: 0.25 * 255 = 63.75 -> 64; 255 - 63.75 = 191.25 -> 191; 128 + 31.75 -> 160.
    EXPECT_EQ(m.vertex(2).color, (Color32{64, 0, 191, 160}));
}

TEST_F(GradientTest, ShrinkTextTakesTheLargestSizeThatShowsEveryCharacter) {
    // "abcdefghij" in 100 x 20: at size s a line holds floor(100 / s)
    // glyphs and floor(20 / s) lines fit; size 10 is the largest that shows
    // all ten.
    auto* t = rectObject("S", canvas->transform())->addComponent<ShrinkText>();
    rt(t->sceneObject())->setSizeDelta({100, 20});
    rt(t->sceneObject())->setPivot({0, 1});
    t->setText("abcdefghij");
    t->setResizeTextForBestFit(true);
    t->setResizeTextMinSize(4);
    t->setResizeTextMaxSize(40);
    t->rebuildNow();
    ASSERT_EQ(t->mesh().vertexCount(), 40);
    EXPECT_FLOAT_EQ(t->mesh().vertex(37).position.x, 100) << "the last glyph ends at 10 x 10";
    EXPECT_FLOAT_EQ(t->mesh().vertex(38).position.y, -10);
    EXPECT_EQ(t->cachedTextGenerator().characterCountVisible(), 10);
    // Never fits from 12 up: generated at 12, 8 glyphs on the one line that fits.
    t->setResizeTextMinSize(12);
    t->rebuildNow();
    EXPECT_EQ(t->mesh().vertexCount(), 32);
    EXPECT_EQ(t->cachedTextGenerator().characterCountVisible(), 8);
    // Best fit off: generated once at its own size.
    t->setResizeTextForBestFit(false);
    t->setFontSize(5);
    const int before = t->cachedTextGenerator().populateCount();
    t->rebuildNow();
    EXPECT_EQ(t->cachedTextGenerator().populateCount(), before + 1);
    EXPECT_EQ(t->mesh().vertexCount(), 40);
}

TEST_F(GradientTest, EveryGlyphOfALongStreamKeepsItsOwnCorners) {
    // Three glyph quads 100 apart (glyph g: x from -50 + 100 g to -30 + 100 g,
    // y from 10 to 30) and a lone triangle after them, with an outline of
    // width 2 at a screen factor of 1. Both triangles of a glyph have the
    // glyph's box as bounding box, so each corner moves 2 outward: x from
    // -52 + 100 g to -28 + 100 g, y from 8 to 32, the centre row at
    // 8 + 0.5 * 24 = 20. Each glyph's twelve vertices come from its own six;
    // with Split the lower row takes colorCenterEx. The lone triangle (500, 0),
    // (510, 10), (520, 0) has its box centre at (510, 5): (498, -2),
    // (508, 12) (510 is not right of the centre), (522, -2).
    auto* g = gradient(2);
    ASSERT_EQ(g->screenFactor(), 1.0f);
    g->Split = true;
    g->colorCenterEx = Color(0, 1, 0, 1);
    MeshBuilder m;
    for (int glyph = 0; glyph < 3; ++glyph) {
        const float dx = 100.0f * glyph;
        m.addQuad({UiVertex::at({-50 + dx, 30, 0}, kWhite, {0, 1}), UiVertex::at({-30 + dx, 30, 0}, kWhite, {1, 1}),
                   UiVertex::at({-30 + dx, 10, 0}, kWhite, {1, 0}), UiVertex::at({-50 + dx, 10, 0}, kWhite, {0, 0})});
    }
    const int first = m.vertexCount();
    m.addVertex({500, 0, 0}, kWhite, {0, 0});
    m.addVertex({510, 10, 0}, kWhite, {0, 1});
    m.addVertex({520, 0, 0}, kWhite, {1, 0});
    m.addTriangle(first, first + 1, first + 2);
    g->ModifyMesh(m);
    ASSERT_EQ(m.vertexCount(), 3 * 12 + 3);
    const Color32 green{0, 255, 0, 255};
    const Color32 colours[] = {kOrange, kOrange, kOrange, kOrange, kOrange, kOrange,
                               green,   green,   kYellow, kYellow, kYellow, green};
    const float ys[] = {32, 32, 20, 20, 20, 32, 20, 20, 8, 8, 8, 20};
    const float xs[] = {-52, -28, -28, -28, -52, -52, -52, -28, -28, -28, -52, -52};
    for (int glyph = 0; glyph < 3; ++glyph)
        for (int i = 0; i < 12; ++i) {
            const UiVertex& v = m.vertex(glyph * 12 + i);
            EXPECT_EQ(v.color, colours[i]) << glyph << "/" << i;
            EXPECT_FLOAT_EQ(v.position.x, xs[i] + 100.0f * glyph) << glyph << "/" << i;
            EXPECT_FLOAT_EQ(v.position.y, ys[i]) << glyph << "/" << i;
        }
    EXPECT_EQ(m.vertex(36).position, glm::vec3(498, -2, 0));
    EXPECT_EQ(m.vertex(37).position, glm::vec3(508, 12, 0));
    EXPECT_EQ(m.vertex(38).position, glm::vec3(522, -2, 0));
    EXPECT_EQ(m.vertex(36).color, kWhite);
}
