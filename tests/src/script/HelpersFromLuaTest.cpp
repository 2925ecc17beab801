// The scene, transform and subtree helpers of OrluHelper, OrluExtension and
// Utils called from Lua scripts in the Lua host's environment: static
// functions of the class tables and methods of their first argument.
#include "support/framework/LuaHostFixture.h"

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

using namespace Client::Library;
using vesk::testing::LuaHostTest;

namespace {

// Gives each test a live Lua environment from the start, so a body can call check straight away.
// The layer state is reached through static calls, so it is reset before the host starts and again
// in the destructor; without the second reset a layer change could leak into whatever runs next.
class HelpersFromLuaTest : public LuaHostTest {
protected:
    HelpersFromLuaTest() {
        engine::Layers::reset();
        initHost();
    }
    ~HelpersFromLuaTest() override { engine::Layers::reset(); }
};

} // namespace

TEST_F(HelpersFromLuaTest, SceneGraphAndComponents) {
    check(R"(
        local H = Client.Library.OrluHelper
        root = H.CreateGO("root")
        local a = H.CreateNewUIGameObject("ItemA", root.transform)
        local b = H.CreateNewUIGameObject("b", a.transform)
        local plain = H.CreateDefaultGameObject("plain", 1, 2, 3)
        plain:SetParent(root.transform, true)
        assert(plain.transform.position.z == 3)
        assert(H.FindContain(root, "Item", true) == a)
        assert(H.FindContain(root, "Item", false) == nil)
        assert(root:FindChildGameObject("ItemA/b") == b)
        assert(root.transform:GetGameObjectAtPath("ItemA") == a)
        assert(b:GetParentGameObject() == a and root:GetParentGameObject() == root)
        local img = H.GetOrAddComponent(b, "Engine.UI.Image")
        assert(H.GetOrAddComponentByName(b.transform, "Engine.UI.Image") == img)
        assert(H.GetOrAddComponentByName(b, "Nope") == nil)
        assert(root:GetComponentAtPath("ItemA/b", "Engine.UI.Graphic") == img)
        assert(root.transform:GetComponentAtPath("ItemA/b", "Engine.UI.Text") == nil)
        b:SetSelfActive(false)
        assert(not b.activeSelf)
        local list = root:GetComponentsInChildrenEx("Engine.UI.Image")
        assert(#list == 1 and list[1] == img, "inactive objects included")
        assert(root:GetSkeletonGraphicInChildren() == nil)
        root:SetLayerById(6)
        assert(b.layer == 6)
        H.SetUIVisible(a, false)
        assert(a.transform.localScale.x == 0 and a.activeSelf)
        plain.transform:DetachFromParent(true)
        assert(plain.transform.parent == nil)
        assert(not plain:IsNull() and H.GameObjectIsNull(nil))
        assert(not pcall(H.FindContain, nil, "x", true))
        Engine.Object.Destroy(plain)
        kept = plain
    )");
    // The lookup of "Nope" answered nil to the script instead of raising, so the log is where the
    // bad type name shows.
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, "Can't find typeNope"), 1);
    // Destroy takes effect at the end of the frame, so one tick has to pass before kept reads as
    // null.
    tick();
    check(R"(
        local H = Client.Library.OrluHelper
        assert(kept:IsNull(), "a destroyed object is null")
        assert(H.GameObjectIsNull(kept))
    )");
}

// The Check calls hand out a new wrapper holding a copy: v.x = 5 leaves the transform at 0 until
// ResetLocalPosition writes v back. Setters for one part keep the rest: SetGlobalPositionY(9)
// leaves z at 3, and SetImageHeight(12) leaves the width at 30. SetScale with two numbers has a
// special case: (2, 3) keeps z at 5, but (1, 3) turns z into 1.
TEST_F(HelpersFromLuaTest, TransformsThroughWrappers) {
    check(R"(
        local H = Client.Library.OrluHelper
        local go = H.CreateGO("ui")
        local t = go.transform
        local v = t:CheckLocalPosition()
        local w = t:CheckLocalPosition()
        assert(v ~= w)
        v.x = 5
        assert(t.localPosition.x == 0)
        t:ResetLocalPosition(v)
        assert(t.localPosition.x == 5)
        t:ResetSizeDelta(Client.Library.Vector2ForLua.CreateVector2ForLua(30, 40))
        assert(t:CheckSizeDelta().y == 40)
        t.localScale = Engine.Vector3(2, 3, 5)
        go:SetScale(2, 3)
        assert(t.localScale.z == 5)
        go:SetScale(1, 3)
        assert(t.localScale.z == 1)
        go:SetPosition(1, 2, 3)
        go:SetGlobalPositionY(9)
        assert(t.position.y == 9 and t.position.z == 3)
        H.SetAnchoredPosition(go, 7, 8)
        assert(H.GetAnchoredPosition(t, 1) == 7 and H.GetAnchoredPosition(t, 3) == 0)
        H.SetImageHeight(go, 12)
        assert(t:CheckSizeDelta().x == 30 and t:CheckSizeDelta().y == 12)
        local q = t:CheckRotation()
        assert(q.w == 1)
        local plain = Engine.SceneObject.Create("plain")
        assert(not pcall(function() plain:SetScale(1, 1) end), "a plain transform has no rect")
        assert(not pcall(function() t:ResetLocalPosition(nil) end))
        plain:SetTransformPosition(4, 5, 6)
        assert(H.GetLocalPosition(plain.transform, 3) == 6)
    )");
}

TEST_F(HelpersFromLuaTest, SubtreeExtensions) {
    auto* root = engine::SceneObject::create("root");
    auto* kid = engine::SceneObject::create("kid");
    // kid has to hang under root before the script runs, since the script calls the helpers on
    // root alone and expects them to reach downwards.
    kid->transform()->setParent(root->transform());
    auto* r = kid->addComponent<engine::Renderer>();
    lua().setGlobal("root", root);
    check(R"(
        root:ChangeAllChildrenLayer("UI")
        assert(root.layer == 5)
        assert(not pcall(function() root:ChangeAllChildrenLayer("NoSuchLayer") end))
        root:ChangeAllChildrenSorting(12)
        root:ChangeAllChildrenSorting("Default", 3)
        root:MoveToFarAwayPos()
        assert(root.transform.position.z == -90000)
        root:MoveBackFromFarAwayPos()
        assert(root.transform.position.z == 0)
        root.transform:DestroyAllChildren()
        assert(root.transform.childCount == 1, "gone at the end of the frame")
    )");
    // Read kid and r before the tick: DestroyAllChildren has only queued the child, which goes at
    // the end of the frame. The sorting order is 3 because the call with a sorting layer name came
    // after the one that set 12.
    EXPECT_EQ(kid->layer(), 5);
    EXPECT_EQ(r->sortingOrder(), 3);
    tick();
    EXPECT_EQ(root->transform()->childCount(), 0);
}

// The tree is A with children B and D, and C under B. Traverse visits a parent before its children
// and goes deep first, giving "ABCD"; it answers true when a callback returned true. MakeRelation
// keeps the local offset: A at x = 1 under P at x = 10 ends at world x = 11. SetActive on A leaves
// the inactive C as it was, while SetChildrenActive on B turns C on.
TEST_F(HelpersFromLuaTest, UtilsSceneHelpers) {
    auto* cam = engine::SceneObject::create("cam")->addComponent<engine::Camera>();
    // Bit 5 alone is set. Layer 37 still finds this camera because layer numbers wrap at 32 (37 -
    // 32 = 5), whereas layer 4 matches no camera and gives nil.
    cam->setCullingMask(1 << 5);
    check(R"(
        local U = Client.Library.Utils
        local S = Engine.SceneObject
        local A, B, C, D = S.Create("A"), S.Create("B"), S.Create("C"), S.Create("D")
        B.transform:SetParent(A.transform, false)
        C.transform:SetParent(B.transform, false)
        D.transform:SetParent(A.transform, false)
        assert(U.Find(A.transform, "C") == C.transform)
        assert(U.Find(A.transform, function(n) return n == "D" end) == D.transform)
        local names = {}
        assert(U.Traverse(A.transform, function(t) names[#names + 1] = t.gameObject.name end) == false)
        assert(table.concat(names) == "ABCD")
        assert(U.Traverse(A.transform, function(t) return t.gameObject.name == "C" end) == true)
        assert(U.FindRoot(C.transform) == A.transform)
        assert(U.FindCameraForLayer(37).gameObject.name == "cam")
        assert(U.FindCameraForLayer(4) == nil)
        local P = S.Create("P")
        P.layer = 3
        P.transform.position = Engine.Vector3(10, 0, 0)
        A.transform.position = Engine.Vector3(1, 2, 3)
        U.MakeRelation(A.transform, P.transform)
        assert(math.abs(A.transform.position.x - 11) < 1e-4)
        U.MakeRelation(D, P, false)
        assert(D.layer == 3 and D.transform.localPosition.x == 0)
        U.SetLayer(A, 7)
        assert(C.layer == 7)
        A:SetActive(false)
        C:SetActive(false)
        U.SetActive(A, true)
        assert(A.activeSelf and not C.activeSelf)
        U.SetChildrenActive(B, true)
        assert(C.activeSelf)
        U.Zero(B.transform)
        U.SetScale(B.transform, 2, 2, 2)
        U.PrintTransform(A.transform)
        U.Free(C)
        assert(not C.activeSelf)
        assert(not pcall(U.SetLayer, nil, 1))
    )");
}
