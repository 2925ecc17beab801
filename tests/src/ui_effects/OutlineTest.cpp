// The outline effects against hand-computed geometry: the screen factor,
// the triangle expansion (edge choice, uv stretch, uv rectangle corners,
// degenerate triangles), the key of the shared materials and its
// tolerances, own materials and the per-frame colour, the render-texture
// variant (no screen factor, the canvas channels, replaced materials).
#include "engine/ui/UiTestSupport.h"

#include "ui/effects/OutlineEx.h"
#include "ui/effects/OutlineMesh.h"
#include "ui/effects/RenderTextureOutline.h"

#include "engine/render/Shader.h"
#include "engine/ui/Text.h"

#include <cmath>

using namespace uitest;
using namespace Client::Library;

namespace {

// Checks the outline effects at three levels: the bare functions for the screen factor and the
// triangle expansion, the comparers that serve as material keys, and whole components on images
// and texts. Components read the screen resolution when they are added, so tests that care set it
// before creating one. Materials come from static caches shared by all components, which is why
// the fixture empties them and why many tests compare material identity and not only values.
class Outline : public UiTest {
protected:
    Outline() {
        // Static state survives from test to test. A leftover material would break the exact cache
        // size checked below, and a remembered shader could stand in for the ones registered next.
        OutlineEx::sharedState().CachedMaterials.clear();
        OutlineEx::sharedState().Shaders.clear();
        RenderTextureOutline::cachedMaterials().clear();
        engine::ShaderRegistry::add(std::make_shared<engine::Shader>("UI/OutlineEx"));
        engine::ShaderRegistry::add(std::make_shared<engine::Shader>("UI/OutlineEx_Grey"));
        engine::ShaderRegistry::add(std::make_shared<engine::Shader>("RenderTexture/OutlineEx"));
    }
    Canvas* canvas = overlayCanvas("Canvas");

    // A 20 x 10 glyph quad, x from -50 to -30, y from 10 to 20, uv rectangle
    // (0.25, 0.5) to (0.5, 0.75), as a text adds it: TL, TR, BR, BL.
    static MeshBuilder glyphQuad() {
        MeshBuilder m;
        // Four shared corners go in; ModifyMesh turns them into a stream of six vertices, three
        // per triangle, in the order TL TR BR, BR BL TL.
        m.addQuad({UiVertex::at({-50, 20, 0}, Color32{255, 255, 255, 255}, {0.25f, 0.75f}),
                   UiVertex::at({-30, 20, 0}, Color32{255, 255, 255, 255}, {0.5f, 0.75f}),
                   UiVertex::at({-30, 10, 0}, Color32{255, 255, 255, 255}, {0.5f, 0.5f}),
                   UiVertex::at({-50, 10, 0}, Color32{255, 255, 255, 255}, {0.25f, 0.5f})});
        return m;
    }
    // The component takes its screen factor during this call, so a resolution set afterwards does
    // not change it.
    template <typename T>
    T* effectOnImage(const std::string& name = "G") {
        Image* img = image(name, canvas->transform(), {100, 50});
        return img->sceneObject()->addComponent<T>();
    }
};

// Expected position and uv0 of one vertex after the expansion.
struct Expanded {
    float x, y, u, v;
};

// The count is asserted first so that the loop never reads past the mesh. A failed ASSERT leaves
// only this helper, and the calling test goes on. The uvs use an absolute tolerance because they
// are sums of rounded steps.
void expectStream(const MeshBuilder& m, const std::vector<Expanded>& want) {
    ASSERT_EQ(m.vertexCount(), static_cast<int>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        const UiVertex& v = m.vertex(static_cast<int>(i));
        EXPECT_FLOAT_EQ(v.position.x, want[i].x) << i;
        EXPECT_FLOAT_EQ(v.position.y, want[i].y) << i;
        EXPECT_NEAR(v.uv0.x, want[i].u, 1e-6) << i;
        EXPECT_NEAR(v.uv0.y, want[i].v, 1e-6) << i;
    }
}

} // namespace

// The factor is the smaller of width / 1080 and height / 1920, cut to two decimals and not
// rounded: 720 / 1080 = 0.666 gives 0.66, and 1079 / 1080 = 0.999 gives 0.99. In landscape 1920 x
// 1080 the height decides: 1080 / 1920 = 0.5625 gives 0.56. The case 1536 / 1920 = 0.8 also
// catches a truncation that slips to 0.79 through float error.
TEST(OutlineScreen, FactorIsTheSmallerTruncatedRatio) {
    struct Case {
        int w, h;
        float factor;
    };
    for (const Case& c :
         {Case{1080, 1920, 1.0f}, Case{720, 1280, 0.66f}, Case{1440, 2560, 1.33f}, Case{1080, 2400, 1.0f},
          Case{1079, 1920, 0.99f}, Case{1920, 1080, 0.56f}, Case{2048, 1536, 0.8f}})
        EXPECT_FLOAT_EQ(OutlineScreenFactor(c.w, c.h), c.factor) << c.w << "x" << c.h;
}

TEST_F(Outline, AGlyphQuadGrowsByTheWidthAndKeepsItsContentInPlace) {
    // Width 2 at 1080 x 1920: every corner moves 2 away from the quad's
    // centre; uv per unit is 0.25 / 20 = 0.0125 across and 0.25 / 10 = 0.025
    // up, so uv0 moves 0.025 across and 0.05 up.
    auto* outline = effectOnImage<OutlineEx>();
    EXPECT_FLOAT_EQ(outline->screenFactor(), 1.0f);
    MeshBuilder m = glyphQuad();
    outline->ModifyMesh(m);
    // Top left, for example: x = -50 - 2 = -52 and u = 0.25 - 0.025 = 0.225; y = 20 + 2 = 22 and v
    // = 0.75 + 0.05 = 0.8.
    const Expanded tl{-52, 22, 0.225f, 0.8f}, tr{-28, 22, 0.525f, 0.8f}, br{-28, 8, 0.525f, 0.45f},
        bl{-52, 8, 0.225f, 0.45f};
    expectStream(m, {tl, tr, br, br, bl, tl});
    EXPECT_EQ(m.triangleCount(), 2);
    // uv1 and uv2 carry the smallest and largest uv of the glyph before it grew, the same on all
    // six vertices, so the original rectangle stays known although uv0 now reaches beyond it.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.vertex(i).uv1, glm::vec4(0.25f, 0.5f, 0, 0)) << i;
        EXPECT_EQ(m.vertex(i).uv2, glm::vec4(0.5f, 0.75f, 0, 0)) << i;
        EXPECT_EQ(m.vertex(i).color, (Color32{255, 255, 255, 255}));
        EXPECT_EQ(m.vertex(i).position.z, 0.0f);
    }
}

TEST_F(Outline, TheScreenFactorScalesTheWidthWhenCreated) {
    Screen::setResolution(720, 1280);
    auto* outline = effectOnImage<OutlineEx>();
    // The resolution goes back before the mesh is modified, so a factor read at use would be 1 and
    // the test would fail.
    Screen::setResolution(1080, 1920);
    EXPECT_FLOAT_EQ(outline->screenFactor(), 0.66f) << "taken once";
    MeshBuilder m = glyphQuad();
    outline->ModifyMesh(m);
    // w = 2 * 0.66 = 1.32.
    EXPECT_FLOAT_EQ(m.vertex(0).position.x, -51.32f);
    EXPECT_FLOAT_EQ(m.vertex(0).position.y, 21.32f);
    EXPECT_NEAR(m.vertex(0).uv0.x, 0.25f - 1.32f * 0.0125f, 1e-6);
    EXPECT_NEAR(m.vertex(0).uv0.y, 0.75f + 1.32f * 0.025f, 1e-6);
}

TEST(OutlineTriangles, TheEdgeNearerTheXAxisIsTheXEdgeTiesToTheSecond) {
    // First edge vertical, second horizontal: A(0,0) B(0,10) C(20,10), uv
    // A(0,0) B(0,1) C(1,1). x edge = C - B (20 long, uv +1 across), y edge
    // = B - A (10 long, uv +1 up); centre (10, 5), w = 1: A moves (-1, -1),
    // uv0 by (-1/20, -1/10).
    std::vector<UiVertex> t = {UiVertex::at({0, 0, 0}, {}, {0, 0}), UiVertex::at({0, 10, 0}, {}, {0, 1}),
                               UiVertex::at({20, 10, 0}, {}, {1, 1})};
    // The free function takes the final width; the screen factor is applied by the component, not
    // here.
    ExpandOutlineTriangles(t, 1);
    EXPECT_FLOAT_EQ(t[0].uv0.x, -0.05f);
    EXPECT_FLOAT_EQ(t[0].uv0.y, -0.1f);
    // C lies right of and above the centre, so it moves (+1, +1) and its uv grows by the same 1/20
    // and 1/10.
    EXPECT_FLOAT_EQ(t[2].uv0.x, 1.05f);
    EXPECT_FLOAT_EQ(t[2].uv0.y, 1.1f);
    // Equal angles: A(0,0) B(10,10) C(20,0), uv A(0,0) B(0.5,1) C(1,0). The
    // second pair: x edge C - B = (10,-10), uv (0.5,-1); y edge B - A =
    // (10,10), uv (0.5,1); both 10*sqrt(2) long, signs +1 and +1. A moves
    // (-1, -1): uv0 += -(0.5,-1)/14.142 - (0.5,1)/14.142 = (-0.0707107, 0).
    std::vector<UiVertex> tie = {UiVertex::at({0, 0, 0}, {}, {0, 0}), UiVertex::at({10, 10, 0}, {}, {0.5f, 1}),
                                 UiVertex::at({20, 0, 0}, {}, {1, 0})};
    ExpandOutlineTriangles(tie, 1);
    EXPECT_NEAR(tie[0].uv0.x, -1.0f / std::sqrt(200.0f), 1e-6);
    EXPECT_NEAR(tie[0].uv0.y, 0.0f, 1e-6);
    // The rectangle is taken per axis: u runs from 0 to 1 and v from 0 to 1, so uv2 is (1, 1)
    // although no vertex has that uv.
    EXPECT_EQ(tie[0].uv1, glm::vec4(0, 0, 0, 0));
    EXPECT_EQ(tie[0].uv2, glm::vec4(1, 1, 0, 0));
}

TEST(OutlineTriangles, ShortListsAndTrailingVerticesStayAndDegenerateUvsStayFinite) {
    std::vector<UiVertex> two = {UiVertex::at({1, 2, 0}, {}, {0, 0}), UiVertex::at({3, 4, 0}, {}, {1, 1})};
    const auto before = two;
    // Two vertices make no triangle, so nothing may change, not even uv1 and uv2.
    ExpandOutlineTriangles(two, 2);
    EXPECT_EQ(two, before);
    // A triangle with a zero-length edge has no area: it still grows, and
    // its uvs stay numbers.
    std::vector<UiVertex> flat = {UiVertex::at({0, 0, 0}, {}, {0, 0}), UiVertex::at({0, 0, 0}, {}, {0, 0}),
                                  UiVertex::at({10, 0, 0}, {}, {1, 0}), UiVertex::at({7, 7, 0}, {}, {0.5f, 0.5f})};
    // The first two vertices coincide, so one edge has length 0 and dividing by it unguarded would
    // give infinities or NaN. The box centre is at x = 5, so the vertex at 10 still moves outward
    // to 12.
    ExpandOutlineTriangles(flat, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(flat[static_cast<std::size_t>(i)].uv0.x)) << i;
        EXPECT_TRUE(std::isfinite(flat[static_cast<std::size_t>(i)].uv0.y)) << i;
    }
    EXPECT_FLOAT_EQ(flat[2].position.x, 12);
    EXPECT_EQ(flat[3].position, glm::vec3(7, 7, 0)) << "the trailing vertex is no triangle";
}

TEST(OutlineKey, ToleranceEqualityAndAHashThatAgreesWithIt) {
    // The key type is also its own comparer: Equals and GetHashCode work on their arguments, so a
    // default object will do.
    const OutlineExData cmp;
    const OutlineExData a{Color(1, 0, 0, 1), 2.0f, false};
    struct Case {
        OutlineExData b;
        bool equal;
    };
    // These cases bracket the tolerances: a width difference of 0.0005 is equal and 0.002 is not;
    // a colour difference of 0.000001 is equal and 0.0001 is not. IsGrey must match exactly.
    const Case cases[] = {
        {{Color(1, 0, 0, 1), 2.0005f, false}, true},     {{Color(1, 0, 0, 1), 2.002f, false}, false},
        {{Color(1, 0, 0, 1), 2.0f, true}, false},        {{Color(1, 0.000001f, 0, 1), 2.0f, false}, true},
        {{Color(1, 0.0001f, 0, 1), 2.0f, false}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cmp.Equals(a, c.b), c.equal) << c.b.OutlineWidth << " " << c.b.OutlineColor.g << " " << c.b.IsGrey;
        EXPECT_EQ(cmp.Equals(c.b, a), c.equal);
        // Only equal keys are held to equal hashes, which a hash lookup relies on to find the
        // entry. Unequal keys may collide, so the loop does not forbid it.
        if (c.equal) {
            EXPECT_EQ(cmp.GetHashCode(a), cmp.GetHashCode(c.b)) << "equal keys hash alike";
        }
    }
    EXPECT_NE(cmp.GetHashCode(a), cmp.GetHashCode({Color(1, 0, 0, 1), 2.0f, true}));
    const RenderTextureOutlineData rcmp;
    const RenderTextureOutlineData ra{Color(1, 1, 1, 1), 2.0f};
    const RenderTextureOutlineData rb{Color(1, 1, 1, 1), 2.0005f};
    EXPECT_TRUE(rcmp.Equals(ra, rb));
    EXPECT_EQ(rcmp.GetHashCode(ra), rcmp.GetHashCode(rb)) << "the width is compared with a tolerance";
    EXPECT_FALSE(rcmp.Equals(ra, {Color(1, 1, 1, 1), 2.002f}));
}

TEST_F(Outline, EqualSettingsShareOneMaterialMadeOnce) {
    // The two components get different screen factors, 0.66 and 1, but the same OutlineWidth of 2.
    // They still share a material, so the key holds the unscaled width.
    Screen::setResolution(720, 1280);
    auto* first = effectOnImage<OutlineEx>("A");
    Screen::setResolution(1080, 1920);
    auto* second = effectOnImage<OutlineEx>("B");
    auto shared = first->graphic()->customMaterial();
    ASSERT_TRUE(shared);
    EXPECT_EQ(second->graphic()->customMaterial(), shared);
    EXPECT_EQ(shared->shaderName(), "UI/OutlineEx");
    // 2 * 0.66 = 1.32, the scaled width of the first component; the second one finds the material
    // in the cache and does not write its own 2 into it.
    EXPECT_FLOAT_EQ(shared->getFloat("_OutlineWidth"), 1.32f) << "the width of the component that made it";
    EXPECT_EQ(shared->getColor("_OutlineColor"), Color(0, 0, 0, 1));
    // Black is the colour the component already had, so only the width differs: 2.0005 still finds
    // the old entry and 2.002 makes a new one.
    second->SetOutline("#000000", 2.0005f);
    EXPECT_EQ(second->graphic()->customMaterial(), shared);
    second->SetOutline("#000000", 2.002f);
    EXPECT_NE(second->graphic()->customMaterial(), shared);
    EXPECT_FLOAT_EQ(second->graphic()->customMaterial()->getFloat("_OutlineWidth"), 2.002f);
    second->SetGrey(true);
    EXPECT_EQ(second->graphic()->customMaterial()->shaderName(), "UI/OutlineEx_Grey");
    // One material each for width 2, for width 2.002 and for the grey shader.
    EXPECT_EQ(OutlineEx::sharedState().CachedMaterials.size(), 3u);
}

TEST_F(Outline, AMissingShaderIsLookedUpOnceAndTheMaterialHasNone) {
    auto* outline = effectOnImage<OutlineEx>();
    // Creating the component already looked up its own shader, so the count is taken afterwards
    // and only the difference is checked.
    const int lookups = OutlineEx::sharedState().Shaders.lookups();
    outline->m_shaderName = "UI/Absent";
    // Red and green are different keys and need two materials, yet the shader is searched for
    // once: a failed lookup is remembered too. The material is still made and takes its colour.
    outline->SetOutline("#FF0000", 3);
    outline->SetOutline("#00FF00", 3);
    EXPECT_EQ(OutlineEx::sharedState().Shaders.lookups(), lookups + 1);
    EXPECT_EQ(outline->graphic()->customMaterial()->shaderName(), "");
    EXPECT_EQ(outline->graphic()->customMaterial()->getColor("_OutlineColor"), Color(0, 1, 0, 1));
}

TEST_F(Outline, OwnMaterialsTakeTheColourEveryFrameSharedOnesNever) {
    auto* shy = effectOnImage<OutlineEx>("Shared");
    auto* other = effectOnImage<OutlineEx>("Other");
    auto shared = shy->graphic()->customMaterial();
    ASSERT_EQ(other->graphic()->customMaterial(), shared);
    // EnableUpdate written directly: the graphic still shows the shared
    // material, which must not take this component's colour.
    shy->EnableUpdate = true;
    // A change to the shared material here would recolour every other component that shows it,
    // such as the one on "Other".
    shy->OutlineColor = Color(1, 0, 0, 1);
    tick();
    EXPECT_EQ(shared->getColor("_OutlineColor"), Color(0, 0, 0, 1));
    // Own material after the next selection; colour pushed each frame, width not.
    shy->SetGrey(false);
    auto own = shy->graphic()->customMaterial();
    ASSERT_NE(own, shared);
    ASSERT_EQ(shy->ownMaterials().size(), 1u);
    shy->OutlineColor = Color(0, 0, 1, 1);
    shy->OutlineWidth = 5;
    tick();
    EXPECT_EQ(own->getColor("_OutlineColor"), Color(0, 0, 1, 1));
    // The width was set to 5 above, but the material keeps the 2 it was made with.
    EXPECT_FLOAT_EQ(own->getFloat("_OutlineWidth"), 2.0f);
    // Own materials are kept per shader, so switching to grey adds a second and switching back
    // returns the first instead of making a third.
    shy->SetGrey(true);
    EXPECT_EQ(shy->ownMaterials().size(), 2u) << "one per shader";
    shy->SetGrey(false);
    EXPECT_EQ(shy->graphic()->customMaterial(), own);
    // Destroyed: its own materials go, the graphic back to the default.
    destroy(shy);
    tick();
    // Only materials the component owns are destroyed with it; the shared one is still in use by
    // the other image.
    EXPECT_TRUE(own->isDestroyed());
    EXPECT_FALSE(shared->isDestroyed());
}

TEST_F(Outline, AMovedObjectRebuildsItsText) {
    auto* text = rectObject("T", canvas->transform())->addComponent<Text>();
    text->setText("ab");
    auto* outline = text->sceneObject()->addComponent<OutlineEx>();
    outline->EnableUpdate = true;
    outline->SetOutline("#FFFFFF", 2);
    // The first frame absorbs the rebuilds caused by creating the text and setting the outline, so
    // that the count taken next is a stable base.
    tick();
    const int rebuilds = text->geometryRebuilds();
    tick();
    EXPECT_EQ(text->geometryRebuilds(), rebuilds) << "nothing moved";
    // With EnableUpdate on, a change of position must cause exactly one rebuild, and the text must
    // be left enabled.
    text->transform()->setPosition({5, 0, 0});
    tick();
    EXPECT_EQ(text->geometryRebuilds(), rebuilds + 1);
    EXPECT_TRUE(text->enabled());
}

TEST_F(Outline, RenderTextureOutlineUsesTheWidthAloneAndAsksForItsChannels) {
    // At this resolution OutlineEx would scale the width to 1.32 and give x = -51.32; the expected
    // -52 shows that this effect does not.
    Screen::setResolution(720, 1280);
    auto* rto = effectOnImage<RenderTextureOutline>();
    // The channels are already on the canvas once the component has been added, without a call to
    // Reactive.
    EXPECT_EQ(canvas->additionalShaderChannels(),
              VertexChannel::Tangent | VertexChannel::TexCoord1 | VertexChannel::TexCoord2);
    rto->OutlineWidth = 2;
    MeshBuilder m = glyphQuad();
    rto->ModifyMesh(m);
    EXPECT_FLOAT_EQ(m.vertex(0).position.x, -52) << "no screen factor";
    EXPECT_FLOAT_EQ(m.vertex(0).position.y, 22);
    MeshBuilder zero = glyphQuad();
    // With width 0 the corners stay where they are, but uv1 and uv2 must still be filled with the
    // uv rectangle.
    rto->OutlineWidth = 0;
    rto->ModifyMesh(zero);
    EXPECT_FLOAT_EQ(zero.vertex(0).position.x, -50);
    EXPECT_EQ(zero.vertex(0).uv1, glm::vec4(0.25f, 0.5f, 0, 0));
    EXPECT_EQ(zero.vertex(0).uv2, glm::vec4(0.5f, 0.75f, 0, 0));
    // A canvas with other channels keeps them.
    canvas->setAdditionalShaderChannels(VertexChannel::Normal);
    rto->Reactive();
    EXPECT_EQ(canvas->additionalShaderChannels(),
              VertexChannel::Normal | VertexChannel::Tangent | VertexChannel::TexCoord1 | VertexChannel::TexCoord2);
}

TEST_F(Outline, RenderTextureOutlineMaterialsSharedByKeyOwnOnesReleasedWhenReplaced) {
    auto* a = effectOnImage<RenderTextureOutline>("A");
    auto* b = effectOnImage<RenderTextureOutline>("B");
    auto shared = a->material();
    EXPECT_EQ(b->material(), shared);
    EXPECT_EQ(shared->shaderName(), "RenderTexture/OutlineEx");
    EXPECT_EQ(shared->getColor("_OutlineColor"), Color(1, 1, 1, 1));
    // Writing the field alone must not reach the material, since the other component shows the
    // same one. Reactive then picks a material by the new key.
    a->OutlineColor = Color(1, 0, 0, 1);
    EXPECT_EQ(shared->getColor("_OutlineColor"), Color(1, 1, 1, 1)) << "no effect before Reactive";
    a->Reactive();
    EXPECT_NE(a->material(), shared);
    EXPECT_EQ(a->material()->getColor("_OutlineColor"), Color(1, 0, 0, 1));
    // From here each Reactive makes a fresh own material and destroys the one before, unlike
    // OutlineEx, which keeps one per shader.
    a->EnableUpdate = true;
    a->Reactive();
    auto own = a->material();
    EXPECT_EQ(a->graphic()->customMaterial(), own);
    a->Reactive();
    EXPECT_NE(a->material(), own) << "a new material each time";
    EXPECT_TRUE(own->isDestroyed()) << "the replaced own material is released";
    EXPECT_FALSE(shared->isDestroyed());
    a->EnableUpdate = false;
    // Taken before Reactive, because afterwards the component refers to the shared material for
    // its key. Leaving the own mode must release the last own material, and only that one.
    auto last = a->material();
    a->Reactive();
    EXPECT_TRUE(last->isDestroyed());
    EXPECT_FALSE(a->material()->isDestroyed()) << "shared materials stay";
}
