// The effects as scripts see them: every member offered to Lua, driven
// from a script and checked on the C++ side.
#include "engine/ui/UiTestSupport.h"

#include "support/engine/LuaScripts.h"

#include "ui/effects/Gradient.h"
#include "ui/effects/Gradient3.h"
#include "ui/effects/OutlineEx.h"
#include "ui/effects/RenderTextureOutline.h"
#include "ui/effects/ShrinkText.h"

#include "engine/lua/Lua.h"
#include "engine/render/Shader.h"

using namespace uitest;

namespace {
// Lets scripts reach live effect components: each test adds the components under one overlay
// canvas, publishes them as Lua globals and runs one script that sets fields, calls methods and
// asserts on the results. The C++ lines after the script then read the same objects, so a value
// that only the Lua side saw would be caught. Meshes are built inside the script and passed to
// ModifyMesh directly, so the geometry checks need no frame.
class LuaEffects : public UiTest, public vesk::testing::LuaStateScripts {
protected:
    LuaEffects() {
        // The material caches are static and outlive a test, so both are emptied here; otherwise a
        // material made by an earlier test could be handed out again.
        Client::Library::OutlineEx::sharedState().CachedMaterials.clear();
        UI::Extension::Gradient3::sharedState().CachedMaterials.clear();
        // Both shaders must be registered before an outline is added, because a material whose
        // shader is not found reports an empty shaderName and the script compares the names.
        engine::ShaderRegistry::add(std::make_shared<engine::Shader>("UI/OutlineEx"));
        engine::ShaderRegistry::add(std::make_shared<engine::Shader>("UI/OutlineEx_Grey"));
    }
    Canvas* canvas = overlayCanvas("Canvas");
    // Puts the effect on a 100 x 50 image, which gives it the graphic whose material and mesh it
    // changes.
    template <typename T>
    T* on(const std::string& name) {
        return image(name, canvas->transform(), {100, 50})->sceneObject()->addComponent<T>();
    }
};
} // namespace

TEST_F(LuaEffects, OutlineAndItsKey) {
    auto* outline = on<Client::Library::OutlineEx>("O");
    lua().setGlobal("outline", outline);
    // The material is read again after SetGrey because the grey variant is a different shader. For
    // the mesh, the triangle's box runs from 0 to 10 both ways with its centre at (5, 5), so with
    // width 1 the vertex (0, 10) moves left and up to (-1, 11), and uv2.x is the largest u of the
    // triangle, 1. For the keys, widths 2 and 2.0005 count as equal and must hash alike, while
    // 2.002 is a different key.
    check(R"(
        outline:SetOutline("#FF0000", 3)
        assert(outline.OutlineWidth == 3 and outline.OutlineColor.r == 1 and outline.OutlineColor.g == 0)
        local m = outline.graphic.material
        assert(m.shaderName == "UI/OutlineEx" and m:GetFloat("_OutlineWidth") == 3)
        outline:SetGrey(true)
        assert(outline.graphic.material.shaderName == "UI/OutlineEx_Grey")
        outline.EnableUpdate = true
        outline.OutlineColor = Engine.Color(0, 1, 0, 1)
        outline.OutlineWidth = 1
        local mesh = Engine.UI.MeshBuilder()
        local function v(x, y, u, w)
            local p = Engine.UI.UiVertex()
            p.position = Engine.Vector3(x, y, 0)
            p.uv0 = Engine.Vector4(u, w, 0, 0)
            return p
        end
        mesh:AddTriangleStream({v(0, 10, 0, 1), v(10, 10, 1, 1), v(10, 0, 1, 0)})
        outline:ModifyMesh(mesh)
        local a = mesh:GetVertex(0)
        assert(a.position.x == -1 and a.position.y == 11 and a.uv2.x == 1)
        local K = Client.Library.OutlineExData
        local x, y = K(), K()
        x.OutlineColor = Engine.Color(1, 0, 0, 1); x.OutlineWidth = 2; x.IsGrey = false
        y.OutlineColor = Engine.Color(1, 0, 0, 1); y.OutlineWidth = 2.0005; y.IsGrey = false
        assert(x:Equals(x, y) and x:GetHashCode(x) == x:GetHashCode(y))
        y.OutlineWidth = 2.002
        assert(not x:Equals(x, y))
        y.IsGrey = true
        assert(x:GetHashCode(y) ~= x:GetHashCode(x))
    )");
    // The script wrote these fields last as plain assignments, so this shows that the binding
    // writes through to the component itself.
    EXPECT_TRUE(outline->EnableUpdate);
    EXPECT_EQ(outline->OutlineColor, Color(0, 1, 0, 1));
}

TEST_F(LuaEffects, GradientsRenderTextureOutlineAndShrinkText) {
    auto* g3 = on<UI::Extension::Gradient3>("G3");
    auto* g2 = on<UI::Extension::Gradient>("G2");
    auto* rto = on<RenderTextureOutline>("R");
    // ShrinkText is itself the text component, so it goes on a bare rect object instead of an
    // image.
    auto* shrink = rectObject("S", canvas->transform())->addComponent<ShrinkText>();
    lua().setGlobal("g3", g3);
    lua().setGlobal("g2", g2);
    lua().setGlobal("rto", rto);
    lua().setGlobal("shrink", shrink);
    // Multiply gives 255 * 120 >> 8 = 119. The gradient quad runs from y = 0 to 20 and its outline
    // width is 0, so SplitValue 0.25 puts the centre row at 5; with Split on, vertex 6 starts the
    // lower band and takes the yellow colorCenterEx. In the two-colour mesh, vertex 1 at the top
    // takes the green assigned after SetColor, and vertex 0 keeps the blue bottom. The
    // render-texture outline gets its material values from Reactive, and width 2 moves x = 0 to
    // -2.
    check(R"(
        local function c32(r, g, b, a)
            local c = Engine.Color32(); c.r = r; c.g = g; c.b = b; c.a = a
            return c
        end
        local G3 = UI.Extension.Gradient3
        local m = G3.Multiply(c32(255, 255, 255, 255), c32(255, 120, 0, 255))
        assert(m.r == 254 and m.g == 119 and m.b == 0 and m.a == 254)
        assert(g3.SplitValue == 0.5 and not g3.Split and not g3.MultiplyTextColor and g3.OutlineWidth == 2)
        g3.colorTop = Engine.Color(0, 0, 1, 1)
        g3.colorCenter = Engine.Color(0, 1, 0, 1)
        g3.colorBottom = Engine.Color(1, 0, 0, 1)
        g3.colorCenterEx = Engine.Color(1, 1, 0, 1)
        g3.Split = true
        g3.SplitValue = 0.25
        g3.MultiplyTextColor = false
        g3.OutlineWidth = 0
        g3.EnableUpdate = false
        g3.OutlineColor = Engine.Color(1, 1, 1, 1)
        g3:SetOutline("#0000FF", 0)
        g3:SetGrey(false)
        g3:Reactive()
        local mesh = Engine.UI.MeshBuilder()
        local function v(x, y)
            local p = Engine.UI.UiVertex(); p.position = Engine.Vector3(x, y, 0); return p
        end
        mesh:AddTriangleStream({v(0, 20, 0), v(10, 20), v(10, 0), v(10, 0), v(0, 0), v(0, 20)})
        g3:ModifyMesh(mesh)
        assert(mesh.vertexCount == 12 and mesh.triangleCount == 4)
        assert(mesh:GetVertex(0).color.b == 255 and mesh:GetVertex(6).color.r == 255 and mesh:GetVertex(6).color.g == 255)
        assert(mesh:GetVertex(2).position.y == 5)
        g2:SetColor(Engine.Color(1, 0, 0, 1), Engine.Color(0, 0, 1, 1))
        assert(g2.topColor.r == 255 and g2.bottomColor.b == 255)
        g2.topColor = c32(0, 255, 0, 255)
        local two = Engine.UI.MeshBuilder()
        two:AddTriangleStream({v(0, 0), v(0, 10), v(10, 10)})
        g2:ModifyMesh(two)
        assert(two:GetVertex(1).color.g == 255 and two:GetVertex(0).color.b == 255)
        assert(rto.OutlineWidth == 0 and rto.OutlineColor.r == 1 and not rto.EnableUpdate)
        rto.OutlineWidth = 2
        rto.OutlineColor = Engine.Color(1, 0, 0, 1)
        rto.EnableUpdate = true
        rto:Reactive()
        assert(rto.graphic.material:GetColor("_OutlineColor").r == 1 and rto.graphic.material:GetFloat("_OutlineWidth") == 2)
        local quad = Engine.UI.MeshBuilder()
        quad:AddTriangleStream({v(0, 20), v(10, 20), v(10, 0)})
        rto:ModifyMesh(quad)
        assert(quad:GetVertex(0).position.x == -2)
        local R = RenderTextureOutlineData
        local a, b = R(), R()
        a.OutlineColor = Engine.Color(1, 1, 1, 1); a.OutlineWidth = 2
        b.OutlineColor = Engine.Color(1, 1, 1, 1); b.OutlineWidth = 2.0005
        assert(a:Equals(a, b) and a:GetHashCode(a) == a:GetHashCode(b))
        shrink.VisibleLines = 3
        assert(shrink.VisibleLines == 3)
        shrink.text = "abc"
        assert(shrink.text == "abc")
    )");
    // Fields of each kind are read back here: a colour, a flag, an integer and a width.
    EXPECT_EQ(g3->colorTop, Color(0, 0, 1, 1));
    EXPECT_TRUE(g3->Split);
    EXPECT_EQ(shrink->VisibleLines, 3);
    EXPECT_EQ(rto->OutlineWidth, 2);
}
