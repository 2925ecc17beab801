// The mesh types as scripts see them: vertices, the mesh builder, a
// graphic's mesh, draw record and rebuild counters, the mesh-effect base.
#include "engine/ui/UiTestSupport.h"

#include "support/engine/LuaScripts.h"

#include "engine/lua/Lua.h"
#include "engine/ui/MeshEffect.h"

using namespace uitest;

namespace {
// Runs one Lua script of assertions against a live UI scene, so a failed assert in the script is
// what fails the test. The C++ side sets up the canvas, a 100 x 50 image and an effect on it, and
// forces a canvas update before it publishes both as globals, so the script finds a mesh already
// built and drawn. The script then rebuilds the image itself and compares counters, vertices and
// the draw record.
class LuaMesh : public UiTest, public vesk::testing::LuaStateScripts {};

// Moves every vertex 1 unit right.
class Shift : public MeshEffect {
public:
    // A vertex is changed in a copy and takes effect only through setVertex. The vertex count
    // stays the same, and an empty mesh passes through untouched, which the script relies on when
    // it calls ModifyMesh after Clear.
    void modifyMesh(MeshBuilder& mesh) override {
        for (int i = 0; i < mesh.vertexCount(); ++i) {
            UiVertex v = mesh.vertex(i);
            v.position.x += 1;
            mesh.setVertex(i, v);
        }
    }
};
} // namespace

TEST_F(LuaMesh, ScriptsBuildMeshesAndReadDrawRecords) {
    Canvas* c = overlayCanvas("Canvas");
    c->setAdditionalShaderChannels(VertexChannel::TexCoord1);
    Image* img = image("Img", c->transform(), {100, 50});
    auto* shift = img->sceneObject()->addComponent<Shift>();
    Canvas::forceUpdateCanvases();
    lua().setGlobal("img", img);
    lua().setGlobal("shift", static_cast<MeshEffect*>(shift));
    // Lua tables count from 1 but mesh indices from 0, so s[2] is vertex 1, the one moved to x =
    // 5. The centred image spans x from -50 to 50 and Shift adds 1, giving -49 and 51. Those
    // values also hold after the second rebuild, so the effect starts from a fresh quad and does
    // not add up.
    check(R"(
        local z = Engine.UI.UiVertex.Zero()
        assert(z.normal.z == 0 and z.tangent.w == 0)
        local v = Engine.UI.UiVertex()
        assert(v.normal.z == -1 and v.tangent.x == 1 and v.tangent.w == -1)
        v.uv1 = Engine.Vector4(1, 2, 0, 0)
        v.uv3 = Engine.Vector4(0, 0, 3, 0)
        local m = Engine.UI.MeshBuilder()
        m:AddVertex(v); m:AddVertex(v); m:AddVertex(v)
        m:AddTriangle(0, 1, 2)
        assert(m.vertexCount == 3 and m.indexCount == 3 and m.triangleCount == 1 and m:GetIndex(2) == 2)
        v.position = Engine.Vector3(5, 0, 0)
        m:SetVertex(1, v)
        local s = m:GetTriangleStream()
        assert(#s == 3 and s[2].position.x == 5 and s[1].uv1.y == 2 and s[3].uv3.z == 3)
        assert(not pcall(function() m:AddTriangle(0, 1, 7) end))
        m:Clear()
        assert(m.vertexCount == 0)
        shift:ModifyMesh(m)
        assert(shift.graphic == img)
        local before = img.geometryRebuilds
        local mats = img.materialRebuilds
        img:SetVerticesDirty()
        img:Rebuild()
        assert(img.geometryRebuilds == before + 1 and img.materialRebuilds == mats)
        local mesh = img.mesh
        assert(mesh.vertexCount == 4 and mesh:GetVertex(0).position.x == -49)
        local r = img.drawRecord
        assert(r.vertexCount == 4 and r.indexCount == 6 and r.channels == 1 and r.materialCount == 1)
        assert(r:GetMaterial(0) ~= nil and r:GetVertex(2).position.x == 51)
        assert(r.texture == nil and not r.cull and not r.hasRectClipping and r.clipRect.width == 0)
        assert(r.meshUpdates >= 1 and r.materialUpdates >= 1)
    )");
}
