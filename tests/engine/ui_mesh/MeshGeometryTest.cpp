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
