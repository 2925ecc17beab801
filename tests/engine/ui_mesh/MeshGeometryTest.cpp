// UI mesh geometry against hand-computed numbers: image quads (simple,
// sliced, filled), raw images, text glyph quads, the text generator's
// visible character count and line starts, and the triangle stream view of
// the mesh builder.
#include "engine/ui/UiTestSupport.h"

#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/mesh/ImageMesh.h"
#include "engine/ui/mesh/TextGenerator.h"

#include <cmath>

using namespace uitest;

namespace {

class MeshGeometry : public UiTest {
protected:
    Canvas* canvas = overlayCanvas("Canvas");

    template <typename T>
    T* graphicOf(glm::vec2 size, glm::vec2 pivot) {
        SceneObject* so = rectObject("G", canvas->transform());
        rt(so)->setSizeDelta(size);
        rt(so)->setPivot(pivot);
        return so->addComponent<T>();
    }
};

struct Corner {
    float x, y, u, v;
};

void expectVertices(const MeshBuilder& mesh, const std::vector<Corner>& want) {
    ASSERT_EQ(mesh.vertexCount(), static_cast<int>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        const UiVertex& v = mesh.vertex(static_cast<int>(i));
        EXPECT_FLOAT_EQ(v.position.x, want[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(v.position.y, want[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(v.uv0.x, want[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(v.uv0.y, want[i].v) << "vertex " << i;
    }
}

std::shared_ptr<Sprite> sprite40(const glm::vec4& border) {
    auto tex = std::make_shared<Texture2D>(40, 40);
    return std::make_shared<Sprite>(tex, Rect(0, 0, 40, 40), glm::vec2(0.5f, 0.5f), 100.0f, border);
}

} // namespace

TEST_F(MeshGeometry, SimpleImageIsOneQuadAroundThePivot) {
    struct Case {
        glm::vec2 pivot;
        float x0, y0, x1, y1;
    };
    // 100 x 50: the rectangle starts at -pivot * size.
    for (const Case& c : {Case{{0.5f, 0.5f}, -50, -25, 50, 25}, Case{{0.25f, 0.8f}, -25, -40, 75, 10},
                          Case{{1.0f, 0.0f}, -100, 0, 0, 50}}) {
        auto* img = graphicOf<Image>({100, 50}, c.pivot);
        img->rebuildNow();
        expectVertices(img->mesh(), {{c.x0, c.y0, 0, 0}, {c.x0, c.y1, 0, 1}, {c.x1, c.y1, 1, 1}, {c.x1, c.y0, 1, 0}});
        EXPECT_EQ(img->mesh().indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    }
}

TEST_F(MeshGeometry, SlicedImageCutsEachBorderAtItsOwnWidth) {
    // 40 x 40 sprite at 100 pixels per unit on a canvas of 100 reference
    // pixels per unit: a pixel is a local unit. Borders left 10, bottom 5,
    // right 15, top 20; rectangle 100 x 50 with pivot (0.25, 0.8): x from
    // -25 to 75, y from -40 to 10.
    auto* img = graphicOf<Image>({100, 50}, {0.25f, 0.8f});
    img->setSprite(sprite40({10, 5, 15, 20}));
    img->setType(Image::Type::Sliced);
    img->rebuildNow();
    const float xs[] = {-25, -15, 60, 75}, ys[] = {-40, -35, -10, 10};
    const float us[] = {0, 0.25f, 0.625f, 1}, vs[] = {0, 0.125f, 0.5f, 1};
    std::vector<Corner> want;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) want.push_back({xs[col], ys[row], us[col], vs[row]});
    expectVertices(img->mesh(), want);
    EXPECT_EQ(img->mesh().triangleCount(), 18);
    img->setFillCenter(false);
    img->rebuildNow();
    EXPECT_EQ(img->mesh().vertexCount(), 16);
    EXPECT_EQ(img->mesh().triangleCount(), 16);
}

TEST_F(MeshGeometry, HorizontalAndVerticalFillsShrinkQuadAndUvs) {
    struct Case {
        ImageFillMethod method;
        int origin;
        std::vector<Corner> want;
    };
    // 100 x 50 with pivot (0.25, 0.8), amount 0.3.
    const std::vector<Case> cases = {
        {ImageFillMethod::Horizontal, 0, {{-25, -40, 0, 0}, {-25, 10, 0, 1}, {5, 10, 0.3f, 1}, {5, -40, 0.3f, 0}}},
        {ImageFillMethod::Horizontal, 1, {{45, -40, 0.7f, 0}, {45, 10, 0.7f, 1}, {75, 10, 1, 1}, {75, -40, 1, 0}}},
        {ImageFillMethod::Vertical, 0, {{-25, -40, 0, 0}, {-25, -25, 0, 0.3f}, {75, -25, 1, 0.3f}, {75, -40, 1, 0}}},
        {ImageFillMethod::Vertical, 1, {{-25, -5, 0, 0.7f}, {-25, 10, 0, 1}, {75, 10, 1, 1}, {75, -5, 1, 0.7f}}},
    };
    for (const Case& c : cases) {
        MeshBuilder mesh;
        ImageMesh::filled(mesh, Rect(-25, -40, 100, 50), {0, 0, 1, 1}, Color32{255, 255, 255, 255}, c.method, 0.3f,
                          c.origin, true);
        expectVertices(mesh, c.want);
    }
    MeshBuilder none;
    ImageMesh::filled(none, Rect(-25, -40, 100, 50), {0, 0, 1, 1}, Color32{}, ImageFillMethod::Radial360, 0.0f, 0,
                      true);
    EXPECT_EQ(none.vertexCount(), 0);
}

TEST_F(MeshGeometry, RawImageTakesItsUvRect) {
    auto* raw = graphicOf<RawImage>({100, 50}, {0.25f, 0.8f});
    raw->setUvRect(Rect(0.1f, 0.2f, 0.5f, 0.25f));
    raw->rebuildNow();
    expectVertices(raw->mesh(),
                   {{-25, -40, 0.1f, 0.2f}, {-25, 10, 0.1f, 0.45f}, {75, 10, 0.6f, 0.45f}, {75, -40, 0.6f, 0.2f}});
}

TEST_F(MeshGeometry, TextMakesFourVerticesPerVisibleGlyph) {
    // Pivot (0, 1): the rectangle's upper-left corner is the origin; each
    // glyph of size 20 is 20 wide and 20 high.
    auto* text = graphicOf<Text>({200, 40}, {0.0f, 1.0f});
    text->setText("abc");
    text->setFontSize(20);
    text->rebuildNow();
    const MeshBuilder& m = text->mesh();
    ASSERT_EQ(m.vertexCount(), 12);
    EXPECT_EQ(m.triangleCount(), 6);
    for (int g = 0; g < 3; ++g) {
        const float x0 = 20.0f * g, x1 = x0 + 20;
        const float want[4][2] = {{x0, 0}, {x1, 0}, {x1, -20}, {x0, -20}}; // TL, TR, BR, BL
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(m.vertex(g * 4 + k).position.x, want[k][0]) << g << "/" << k;
            EXPECT_FLOAT_EQ(m.vertex(g * 4 + k).position.y, want[k][1]) << g << "/" << k;
        }
    }
    // A pivot off the corner moves every glyph: (0.25, 0.75) puts the
    // upper-left corner at (-50, 10); a space makes no quad.
    auto* other = graphicOf<Text>({200, 40}, {0.25f, 0.75f});
    other->setText("a c");
    other->setFontSize(20);
    other->rebuildNow();
    ASSERT_EQ(other->mesh().vertexCount(), 8);
    EXPECT_FLOAT_EQ(other->mesh().vertex(0).position.x, -50);
    EXPECT_FLOAT_EQ(other->mesh().vertex(0).position.y, 10);
    EXPECT_FLOAT_EQ(other->mesh().vertex(4).position.x, -10);
    EXPECT_FLOAT_EQ(other->mesh().vertex(6).position.y, -10);
}

TEST_F(MeshGeometry, TruncationCountsVisibleCharactersAndLineStarts) {
    TextGenerator gen;
    TextGenerationSettings s;
    s.font = Font::defaultFont();
    s.fontSize = 20;
    s.generationExtents = {100, 40};
    s.pivot = {0, 1};
    ASSERT_TRUE(gen.populate("ab\ncd\nef", s));
    // Two lines of 20 fit in 40: "ab\ncd\n" (6 units) stays.
    EXPECT_EQ(gen.characterCountVisible(), 6);
    ASSERT_EQ(gen.lineCount(), 2);
    EXPECT_EQ(gen.lines()[0].startCharIdx, 0);
    EXPECT_EQ(gen.lines()[1].startCharIdx, 3);
    EXPECT_EQ(gen.vertexCount(), 16);
    // Non-ASCII text counts UTF-16 units: "é" is one unit, "😀" two.
    ASSERT_TRUE(gen.populate("é😀\nxy", {s.font,
                                        20,
                                        FontStyle::Normal,
                                        1,
                                        true,
                                        TextAnchor::UpperLeft,
                                        HorizontalWrapMode::Wrap,
                                        VerticalWrapMode::Truncate,
                                        false,
                                        10,
                                        40,
                                        {100, 20},
                                        {0, 1},
                                        1,
                                        Color::white()}));
    EXPECT_EQ(gen.characterCountVisible(), 4);
}

TEST_F(MeshGeometry, TriangleStreamRepeatsSharedCorners) {
    MeshBuilder m;
    std::array<UiVertex, 4> q;
    for (int i = 0; i < 4; ++i) q[static_cast<std::size_t>(i)].position = glm::vec3(static_cast<float>(i), 0, 0);
    m.addQuad(q);
    std::vector<UiVertex> stream;
    m.getTriangleStream(stream);
    ASSERT_EQ(stream.size(), 6u);
    const float order[] = {0, 1, 2, 2, 3, 0};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(stream[i].position.x, order[i]);
    EXPECT_THROW(m.addTriangleStream(std::vector<UiVertex>(4)), std::invalid_argument);
    EXPECT_THROW(m.addTriangle(0, 1, 9), std::out_of_range);
}

TEST_F(MeshGeometry, MovingTheStreamOutLeavesTheMeshEmpty) {
    // An indexed quad gives its six-vertex stream; a mesh that is a stream
    // already hands over its own buffer, without a copy.
    MeshBuilder m;
    std::array<UiVertex, 4> q;
    for (int i = 0; i < 4; ++i) q[static_cast<std::size_t>(i)].position = glm::vec3(static_cast<float>(i), 0, 0);
    m.addQuad(q);
    EXPECT_FALSE(m.isTriangleStream());
    std::vector<UiVertex> stream;
    m.moveTriangleStreamOut(stream);
    ASSERT_EQ(stream.size(), 6u);
    const float order[] = {0, 1, 2, 2, 3, 0};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(stream[i].position.x, order[i]);
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_EQ(m.indexCount(), 0);

    m.takeTriangleStream(stream);
    ASSERT_TRUE(m.isTriangleStream());
    const UiVertex* buffer = m.vertices().data();
    std::vector<UiVertex> out(2);
    m.moveTriangleStreamOut(out);
    EXPECT_EQ(out.data(), buffer);
    ASSERT_EQ(out.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(out[i].position.x, order[i]);
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_EQ(m.indexCount(), 0);
    // Indices out of order, or a vertex left unused, make no stream.
    MeshBuilder shuffled;
    for (int i = 0; i < 3; ++i) shuffled.addVertex(q[static_cast<std::size_t>(i)]);
    shuffled.addTriangle(0, 2, 1);
    EXPECT_FALSE(shuffled.isTriangleStream());
    shuffled.moveTriangleStreamOut(out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].position.x, 2);
    MeshBuilder extra;
    for (int i = 0; i < 4; ++i) extra.addVertex(q[static_cast<std::size_t>(i)]);
    extra.addTriangle(0, 1, 2);
    EXPECT_FALSE(extra.isTriangleStream());
}

TEST_F(MeshGeometry, RadialFillsSweepFromTheirOriginByHand) {
    // A 100 x 50 image with pivot (0.25, 0.8): x from -25 to 75, y from -40
    // to 10, middle (25, -15). The sprite is the part (40, 20, 100, 50) of a
    // 200 x 100 texture: uv from (0.2, 0.2) to (0.7, 0.7), so each vertex has
    // u = 0.2 + 0.5 * (x + 25) / 100 and v = 0.2 + 0.5 * (y + 40) / 50.
    // Angles in degrees, counter-clockwise from the +x axis. A fan goes from
    // the centre through the start ray's border point, every corner strictly
    // inside the sweep in sweep order, and the end ray's border point.
    struct Point {
        float x, y;
    };
    struct Case {
        const char* what;
        ImageFillMethod method;
        int origin;
        bool clockwise;
        float amount;
        std::vector<Point> want; // centre first
    };
    const std::vector<Case> cases = {
        // Centre the lower-left corner (-25, -40); counter-clockwise from 0
        // through 1/3 * 90 = 30 degrees. The corner (75, 10) lies at
        // atan(50 / 100) = 26.565 < 30. The end ray rises 50 to the top edge
        // after 50 / tan 30 = 86.6025: x = -25 + 86.6025 = 61.6025.
        {"radial 90, lower left, counter-clockwise, 1/3",
         ImageFillMethod::Radial90,
         0,
         false,
         1.0f / 3.0f,
         {{-25, -40}, {75, -40}, {75, 10}, {61.6025f, 10}}},
        // Centre the upper-right corner (75, 10); clockwise from 270 (down)
        // through 0.8 * 90 = 72 degrees, to 198. The corner (-25, -40) lies at
        // 180 + 26.565 = 206.565, 63.435 into the sweep. The end ray, 18
        // degrees below the left horizontal, meets the left edge after 100:
        // y = 10 - 100 * tan 18 = 10 - 32.4920 = -22.4920.
        {"radial 90, upper right, clockwise, 0.8",
         ImageFillMethod::Radial90,
         2,
         true,
         0.8f,
         {{75, 10}, {75, -40}, {-25, -40}, {-25, -22.4920f}}},
        // Centre the lower-right corner (75, -40); counter-clockwise from 90
        // (up) through 45 degrees, to 135: the ray meets the top edge 50 up
        // and 50 left, at (25, 10); the corner (-25, 10) at 153.435 is past it.
        {"radial 90, lower right, counter-clockwise, 0.5",
         ImageFillMethod::Radial90,
         3,
         false,
         0.5f,
         {{75, -40}, {75, 10}, {25, 10}}},
        // Centre the middle of the left edge (-25, -15); clockwise from 90
        // (up) through 0.7 * 180 = 126 degrees, to -36. Corners (75, 10) at
        // atan(25 / 100) = 14.036 and (75, -40) at -14.036 are inside. The end
        // ray falls 25 to the bottom edge after 25 / tan 36 = 34.4095:
        // x = -25 + 34.4095 = 9.4095.
        {"radial 180, left, clockwise, 0.7",
         ImageFillMethod::Radial180,
         1,
         true,
         0.7f,
         {{-25, -15}, {-25, 10}, {75, 10}, {75, -40}, {9.4095f, -40}}},
        // Centre the middle of the top edge (25, 10); counter-clockwise from
        // 180 (left) through 0.35 * 180 = 63 degrees, to 243. The corner
        // (-25, -40) at 225 is inside; (75, -40) at 315 is not. The end ray
        // falls 50 to the bottom edge after 50 / tan 63 = 25.4763 to the left:
        // x = 25 - 25.4763 = -0.4763.
        {"radial 180, top, counter-clockwise, 0.35",
         ImageFillMethod::Radial180,
         2,
         false,
         0.35f,
         {{25, 10}, {-25, 10}, {-25, -40}, {-0.4763f, -40}}},
        // Centre the middle (25, -15); origin left: clockwise from 180
        // through 0.55 * 360 = 198 degrees, to -18. Corners (-25, 10) at
        // 153.435 and (75, 10) at 26.565 are inside; (75, -40) at -26.565 is
        // past the end. The end ray meets the right edge after 50:
        // y = -15 - 50 * tan 18 = -15 - 16.2460 = -31.2460.
        {"radial 360, left, clockwise, 0.55",
         ImageFillMethod::Radial360,
         3,
         true,
         0.55f,
         {{25, -15}, {-25, -15}, {-25, 10}, {75, 10}, {75, -31.2460f}}},
        // Origin bottom: counter-clockwise from 270 through 0.9 * 360 = 324
        // degrees, to 594 = 234. All four corners are inside, met at
        // -26.565, 26.565, 153.435 and 206.565. The end ray, 54 degrees below
        // the left horizontal, falls 25 to the bottom edge after
        // 25 / tan 54 = 18.1636: x = 25 - 18.1636 = 6.8364.
        {"radial 360, bottom, counter-clockwise, 0.9",
         ImageFillMethod::Radial360,
         0,
         false,
         0.9f,
         {{25, -15}, {25, -40}, {75, -40}, {75, 10}, {-25, 10}, {-25, -40}, {6.8364f, -40}}},
        // Origin right, the whole turn clockwise: from (75, -15) round the
        // corners in clockwise order and back to (75, -15).
        {"radial 360, right, clockwise, 1",
         ImageFillMethod::Radial360,
         1,
         true,
         1.0f,
         {{25, -15}, {75, -15}, {75, -40}, {-25, -40}, {-25, 10}, {75, 10}, {75, -15}}},
    };
    auto tex = std::make_shared<Texture2D>(200, 100);
    auto part = std::make_shared<Sprite>(tex, Rect(40, 20, 100, 50), glm::vec2(0.5f, 0.5f), 100.0f);
    auto* img = graphicOf<Image>({100, 50}, {0.25f, 0.8f});
    img->setSprite(part);
    img->setType(Image::Type::Filled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img->setFillMethod(c.method);
        img->setFillOrigin(c.origin);
        img->setFillClockwise(c.clockwise);
        img->setFillAmount(c.amount);
        img->rebuildNow();
        const MeshBuilder& m = img->mesh();
        ASSERT_EQ(m.vertexCount(), static_cast<int>(c.want.size()));
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const UiVertex& v = m.vertex(static_cast<int>(i));
            const Point& p = c.want[i];
            EXPECT_NEAR(v.position.x, p.x, 2e-4f) << "vertex " << i;
            EXPECT_NEAR(v.position.y, p.y, 2e-4f) << "vertex " << i;
            EXPECT_NEAR(v.uv0.x, 0.2f + 0.5f * (p.x + 25) / 100, 2e-6f) << "vertex " << i;
            EXPECT_NEAR(v.uv0.y, 0.2f + 0.5f * (p.y + 40) / 50, 2e-6f) << "vertex " << i;
        }
        // A fan from the centre over each neighbouring pair of the ring.
        std::vector<int> fan;
        for (int i = 1; i + 1 < static_cast<int>(c.want.size()); ++i) fan.insert(fan.end(), {0, i, i + 1});
        EXPECT_EQ(m.indices(), fan);
    }
}

TEST_F(MeshGeometry, AFillAmountThatIsNoNumberShowsNothing) {
    // Scripts can compute 0 / 0; the mesh must not carry NaN positions.
    for (ImageFillMethod method : {ImageFillMethod::Horizontal, ImageFillMethod::Vertical, ImageFillMethod::Radial90,
                                   ImageFillMethod::Radial180, ImageFillMethod::Radial360}) {
        MeshBuilder mesh;
        ImageMesh::filled(mesh, Rect(-25, -40, 100, 50), {0, 0, 1, 1}, Color32{}, method, NAN, 1, false);
        EXPECT_EQ(mesh.vertexCount(), 0) << static_cast<int>(method);
    }
    auto* img = graphicOf<Image>({100, 50}, {0.25f, 0.8f});
    img->setType(Image::Type::Filled);
    img->setFillMethod(ImageFillMethod::Radial360);
    img->setFillAmount(NAN);
    EXPECT_EQ(img->fillAmount(), 0.0f);
    img->rebuildNow();
    EXPECT_EQ(img->mesh().vertexCount(), 0);
}
