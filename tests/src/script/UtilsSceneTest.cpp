// Scene-graph helpers of Utils and ViewUtility.AttachComponent.
#include "support/engine/EngineFixture.h"

#include "script/Utils.h"
#include "script/ViewUtility.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

using Client::Library::Utils;
using Client::Library::ViewUtility;
using engine::SceneObject;
using engine::Transform;
using engine::ui::RectTransform;

namespace {

// Counts onDisable calls, so a test can tell that a switch-off reached the component and that it
// happened once rather than twice.
class Probe : public engine::Component {
public:
    int disables = 0;
    void onDisable() override { ++disables; }
};

class UtilsSceneTest : public vesk::testing::EngineTest {
protected:
    // TT picks the transform type, so the same helper builds plain nodes and RectTransform nodes.
    // The parent is attached with false, before a test sets any pose, so the child starts from its
    // own local values instead of having them recomputed from a world pose.
    template <typename TT = Transform>
    SceneObject* make(const std::string& name, SceneObject* parent = nullptr) {
        auto* go = SceneObject::create<TT>(name);
        if (parent) go->transform()->setParent(parent->transform(), false);
        return go;
    }
    // A(B(C), D)
    void abcd() {
        // B is attached before D, and C hangs below B, so a pre-order walk gives A, B, C, D. The
        // outline, search and traversal tests depend on this order of creation.
        A = make("A");
        B = make("B", A);
        C = make("C", B);
        D = make("D", A);
    }
    static void expectVec(const glm::vec3& a, const glm::vec3& b, const std::string& what = {}) {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
    }
    // A quaternion and its negation describe the same rotation, so the absolute dot product is
    // compared with 1. Comparing the components one by one would reject equal rotations of
    // opposite sign. Both inputs must be of unit length.
    static void expectQuat(const glm::quat& a, const glm::quat& b, const std::string& what = {}) {
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << what;
    }
    // Null until abcd() has run; tests that build their own nodes leave them unused.
    SceneObject *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
};

} // namespace

// MakeRelation reads the world pose before it re-parents and then writes it back as the local
// pose. The node therefore moves: a son at world (1,2,3) under a parent at (10,0,0) keeps (1,2,3)
// as its local position and ends at world (11,2,3).
TEST_F(UtilsSceneTest, MakeRelationMakesTheFormerWorldPoseLocal) {
    auto* parent = make("parent");
    parent->transform()->setPosition({10, 0, 0});
    auto* son = make("son");
    son->transform()->setPosition({1, 2, 3});
    Utils::MakeRelation(son->transform(), parent->transform());
    EXPECT_EQ(son->transform()->parent(), parent->transform());
    expectVec(son->transform()->localPosition(), {1, 2, 3});
    expectVec(son->transform()->position(), {11, 2, 3});

    // Under a turned, scaled parent: rotation and scale taken over as they were.
    auto* turned = make("turned");
    turned->transform()->setLocalEulerAngles({0, 0, 90});
    turned->transform()->setLocalScale({2, 2, 2});
    // s2 starts below a scaled parent so that its world scale differs from its local one;
    // otherwise the test could not tell which of the two is taken over.
    auto* big = make("big");
    big->transform()->setLocalScale({2, 2, 2});
    auto* s2 = make("s2", big);
    s2->transform()->setLocalEulerAngles({0, 30, 0});
    s2->transform()->setLocalScale({3, 1, 1});
    // Taken before the call, because MakeRelation changes the world rotation once s2 hangs under
    // the turned parent.
    const glm::quat r = s2->transform()->rotation();
    Utils::MakeRelation(s2->transform(), turned->transform(), true);
    expectQuat(s2->transform()->localRotation(), r);
    // The parent's 2 times the local (3,1,1) gives (6,2,2), which becomes the new local scale. The
    // new parent's own scale of 2 is not divided out.
    expectVec(s2->transform()->localScale(), {6, 2, 2}, "its former world scale");
    auto* s3 = make("s3");
    s3->transform()->setLocalScale({4, 4, 4});
    Utils::MakeRelation(s3->transform(), turned->transform(), false);
    // With false the scale is not written back. Re-parenting kept the world size of 4 under a
    // parent scaled by 2, which leaves a local scale of 4 / 2 = 2.
    expectVec(s3->transform()->localScale(), {2, 2, 2}, "without scale: as the re-parenting left it");

    // No parent: a root, placed by its own pose.
    Utils::MakeRelation(son->transform(), nullptr);
    EXPECT_EQ(son->transform()->parent(), nullptr);
    expectVec(son->transform()->position(), {11, 2, 3});
}

// The SceneObject forms differ in what they carry over: MakeParent takes the pose but not the
// layer, while MakeRelation also gives the parent's layer to the moved subtree. The last argument
// of MakeRelation decides between keeping the former world pose and resetting the local one.
TEST_F(UtilsSceneTest, SceneObjectFormsOfTheRelation) {
    auto* parent = make("parent");
    parent->setLayer(8);
    parent->transform()->setPosition({5, 0, 0});
    auto* son = make("son");
    auto* kid = make("kid", son);
    // An inactive child checks that the layer change further down does not skip nodes that are
    // switched off.
    kid->setActive(false);
    son->transform()->setPosition({1, 1, 1});
    Utils::MakeParent(son, parent);
    EXPECT_EQ(son->layer(), 0) << "MakeParent leaves layers";
    expectVec(son->transform()->localPosition(), {1, 1, 1});

    auto* other = make("other");
    other->transform()->setPosition({7, 7, 7});
    other->transform()->setLocalScale({2, 2, 2});
    // With false the old pose is dropped: position (7,7,7) and scale 2 become local zero and one,
    // so the node sits exactly on its parent.
    Utils::MakeRelation(other, parent, false);
    EXPECT_EQ(other->layer(), 8);
    expectVec(other->transform()->localPosition(), {0, 0, 0});
    expectVec(other->transform()->localScale(), {1, 1, 1});
    // The son already hangs under this parent, at world (5,0,0) + (1,1,1) = (6,1,1). Making the
    // relation again turns that world position into the local one, so repeating the call shifts
    // the node each time the parent is away from the origin.
    Utils::MakeRelation(son, parent);
    EXPECT_EQ(son->layer(), 8);
    EXPECT_EQ(kid->layer(), 8) << "the whole subtree";
    expectVec(son->transform()->localPosition(), {6, 1, 1}, "the world position it had");
}

// The size mixes both rectangles: width 100 from the son and height 200 from the parent. Position
// and rotation are reset to local zero and identity, so the world pose set beforehand does not
// survive.
TEST_F(UtilsSceneTest, MakeDirectRelationKeepsTheWidthAndTakesTheParentsHeight) {
    auto* parent = make<RectTransform>("parent");
    auto* son = make<RectTransform>("son");
    static_cast<RectTransform*>(parent->transform())->setSizeDelta({300, 200});
    static_cast<RectTransform*>(son->transform())->setSizeDelta({100, 50});
    son->transform()->setPosition({4, 4, 4});
    son->transform()->setLocalEulerAngles({0, 0, 45});
    Utils::MakeDirectRelation(son->transform(), parent->transform());
    EXPECT_EQ(static_cast<RectTransform*>(son->transform())->sizeDelta(), glm::vec2(100, 200));
    expectVec(son->transform()->localPosition(), {0, 0, 0});
    expectQuat(son->transform()->localRotation(), glm::quat(1, 0, 0, 0));
    // A node with a plain Transform has no size to set, so it is rejected with an exception rather
    // than being placed without one.
    EXPECT_THROW(Utils::MakeDirectRelation(make("plain")->transform(), parent->transform()), std::invalid_argument);
}

// Zero works in world space. The parent stands at (3,3,3) and is turned by 90 degrees, so clearing
// only the local values would leave the child at the parent's pose; the world checks would then
// fail. The scale is not part of the reset.
TEST_F(UtilsSceneTest, ZeroAndScale) {
    auto* p = make("p");
    p->transform()->setPosition({3, 3, 3});
    p->transform()->setLocalEulerAngles({0, 90, 0});
    auto* t = make("t", p);
    t->transform()->setLocalScale({2, 3, 4});
    Utils::Zero(t->transform());
    expectVec(t->transform()->position(), {0, 0, 0});
    expectQuat(t->transform()->rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(t->transform()->localScale(), glm::vec3(2, 3, 4));
    Utils::SetScale(t->transform(), 1, 2, 3);
    EXPECT_EQ(t->transform()->localScale(), glm::vec3(1, 2, 3));
}

// SetChildLayer leaves the given node alone but reaches all levels below it, including the
// switched-off B and its child C. SetLayer covers the same nodes plus the root.
TEST_F(UtilsSceneTest, Layers) {
    abcd();
    B->setActive(false);
    Utils::SetChildLayer(A, 4);
    EXPECT_EQ(A->layer(), 0);
    EXPECT_EQ(B->layer(), 4);
    EXPECT_EQ(C->layer(), 4);
    EXPECT_EQ(D->layer(), 4);
    Utils::SetLayer(A, 6);
    for (SceneObject* o : {A, B, C, D}) EXPECT_EQ(o->layer(), 6);
}

TEST_F(UtilsSceneTest, FindAndTraverseInPreOrder) {
    abcd();
    // C and D now share a name, so the result shows the search order: C lies deeper but is reached
    // first, through B, while D comes after the whole of B's subtree.
    C->setName("X");
    D->setName("X");
    EXPECT_EQ(Utils::Find(A->transform(), "A"), A->transform()) << "root itself";
    EXPECT_EQ(Utils::Find(A->transform(), "X"), C->transform()) << "a subtree before the next sibling";
    EXPECT_EQ(Utils::Find(A->transform(), "x"), nullptr) << "ordinal";
    EXPECT_EQ(Utils::Find(A->transform(), [](const std::string& n) { return n == "B"; }), B->transform());
    EXPECT_EQ(Utils::Find(nullptr, "A"), nullptr);

    std::vector<std::string> seen;
    // Returning true ends the walk and becomes the result of Traverse. D is the last node in
    // pre-order, so all four names are collected before the stop.
    bool found = Utils::Traverse(A->transform(), [&](Transform* t) {
        seen.push_back(t->sceneObject()->name());
        return t == D->transform();
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "X", "X"}));
    seen.clear();
    // The explicit std::function selects the overload whose callback returns nothing; that form
    // has no way to stop and visits the whole tree.
    Utils::Traverse(A->transform(),
                    std::function<void(Transform*)>([&](Transform* t) { seen.push_back(t->sceneObject()->name()); }));
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_FALSE(Utils::Traverse(A->transform(), [](Transform*) { return false; }));
    EXPECT_FALSE(Utils::Traverse(nullptr, [](Transform*) { return true; }));
    // An exception from the callback passes through the walk to the caller; it is not swallowed or
    // turned into a result.
    EXPECT_THROW(Utils::Traverse(A->transform(), [](Transform*) -> bool { throw std::runtime_error("stop"); }),
                 std::runtime_error);

    EXPECT_EQ(Utils::FindRoot(C->transform()), A->transform());
    EXPECT_EQ(Utils::FindRoot(A->transform()), A->transform());
    EXPECT_EQ(Utils::FindRoot(nullptr), nullptr);
}

// The search goes upward and stops at the nearest match: from C it finds the group on A, but once
// B has one too, that closer group wins. A null start gives null, as does a chain without the
// component.
TEST_F(UtilsSceneTest, FindInParentsAndAniScenes) {
    abcd();
    auto* g = A->addComponent<engine::ui::CanvasGroup>();
    EXPECT_EQ(Utils::FindInParents<engine::ui::CanvasGroup>(C), g);
    auto* g2 = B->addComponent<engine::ui::CanvasGroup>();
    EXPECT_EQ(Utils::FindInParents<engine::ui::CanvasGroup>(C), g2);
    EXPECT_EQ(Utils::FindInParents<engine::Camera>(C), nullptr);
    EXPECT_EQ(Utils::FindInParents<engine::Camera>(nullptr), nullptr);

    // The result maps each tagged node to its parent, here C to B and D to A. D is tagged first,
    // yet C comes first in the map, so the order follows the tree and not the order of tagging.
    D->setTag("AniScene");
    C->setTag("AniScene");
    auto map = Utils::FindAllAniSceneOf(A->transform());
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.begin()->first, C->transform()) << "pre-order";
    EXPECT_EQ(map.begin()->second, B->transform());
    EXPECT_EQ(std::next(map.begin())->second, A->transform());
    EXPECT_TRUE(Utils::FindAllAniSceneOf(nullptr).empty());
}

// A camera matches when its culling mask has the bit of the layer, the component is enabled and
// its object is active. The layer number is reduced to its low five bits, so 37 & 31 = 5 and -1 &
// 31 = 31. The first match in the engine's list is returned, or null.
TEST_F(UtilsSceneTest, FindCameraForLayer) {
    auto* off = make("off")->addComponent<engine::Camera>();
    off->setCullingMask(1 << 5);
    off->setEnabled(false);
    auto* ui = make("ui")->addComponent<engine::Camera>();
    ui->setCullingMask(1 << 5);
    auto* all = make("all")->addComponent<engine::Camera>();
    // A mask of -1 has all 32 bits set, so this camera would match every layer; it is switched off
    // below to let the narrower cameras be tested alone.
    all->setCullingMask(-1);
    auto* top = make("top")->addComponent<engine::Camera>();
    // The shift is done on an unsigned value because bit 31 is the sign bit of an int.
    top->setCullingMask(static_cast<int>(1u << 31));
    all->setEnabled(false);

    EXPECT_EQ(Utils::FindCameraForLayer(5), ui) << "a disabled camera does not count";
    EXPECT_EQ(Utils::FindCameraForLayer(37), ui) << "37 tests bit 5";
    EXPECT_EQ(Utils::FindCameraForLayer(31), top);
    EXPECT_EQ(Utils::FindCameraForLayer(-1), top) << "bit 31";
    EXPECT_EQ(Utils::FindCameraForLayer(3), nullptr);
    all->setEnabled(true);
    EXPECT_EQ(Utils::FindCameraForLayer(3), all);
    EXPECT_EQ(Utils::FindCameraForLayer(5), ui) << "the first in the engine's order";
    // The camera component itself stays enabled here; its inactive object is enough to rule it
    // out, and the search moves on to the next match.
    ui->sceneObject()->setActive(false);
    EXPECT_EQ(Utils::FindCameraForLayer(5), all);
}

TEST_F(UtilsSceneTest, OutlineOfASubtree) {
    abcd();
    // Each level adds two spaces and each node ends with a newline, the last one included. Depth
    // is counted from the given node, so C printed alone has no indent.
    EXPECT_EQ(Utils::TransformOutline(A->transform()), "A\n  B\n    C\n  D\n");
    EXPECT_EQ(Utils::TransformOutline(C->transform()), "C\n");
    Utils::PrintTransform(A->transform()); // the debug log writes nothing
    EXPECT_TRUE(m_log->entries().empty());
}

// Switching on is decided child by child. An inactive child is switched on and its own children
// are handled the same way; an active child is left as it is, together with everything below it.
// Switching off changes a single flag, so the states below are remembered.
TEST_F(UtilsSceneTest, ActivationRule) {
    // parent off > child on > grandchild off: only the parent comes on.
    abcd();
    A->setActive(false);
    C->setActive(false);
    Utils::SetActive(A, true);
    EXPECT_TRUE(A->activeSelf());
    EXPECT_TRUE(B->activeSelf());
    EXPECT_FALSE(C->activeSelf()) << "below an active child, an inactive node stays";
    // parent off > child off > grandchild off: all three come on.
    A->setActive(false);
    B->setActive(false);
    Utils::SetActive(A, true);
    EXPECT_TRUE(B->activeSelf());
    EXPECT_TRUE(C->activeSelf());
    // Off touches the node only.
    Utils::SetActive(A, false);
    EXPECT_FALSE(A->activeSelf());
    EXPECT_TRUE(B->activeSelf());
    EXPECT_TRUE(C->activeSelf());
    Utils::SetActive(nullptr, true);

    // From any node, the whole tree from the top.
    B->setActive(false);
    D->setActive(false);
    // The call climbs from C to the root A and applies the rule there, so D comes on although it
    // is not on the path from C to A.
    Utils::SetActiveHierarchy(C, true);
    EXPECT_TRUE(A->activeSelf());
    EXPECT_TRUE(B->activeSelf());
    EXPECT_TRUE(D->activeSelf());
    Utils::SetActiveHierarchy(C, false);
    EXPECT_FALSE(A->activeSelf());
    EXPECT_TRUE(C->activeSelf());

    // The direct children are switched while the given node keeps its own flag; A was already off
    // and stays off in both directions.
    Utils::SetChildrenActive(A, false);
    EXPECT_FALSE(B->activeSelf());
    EXPECT_FALSE(D->activeSelf());
    EXPECT_FALSE(A->activeSelf());
    Utils::SetChildrenActive(A, true);
    EXPECT_TRUE(B->activeSelf());
    EXPECT_FALSE(A->activeSelf()) << "the root itself untouched";

    auto* probe = D->addComponent<Probe>();
    // A must be on first, so that switching D changes its state in the hierarchy and not just its
    // own flag. Switching on a node that is already on leaves the count at 0.
    A->setActive(true);
    Utils::SetActiveSelf(D, true);
    EXPECT_EQ(probe->disables, 0);
    Utils::SetActiveSelf(D, false);
    EXPECT_EQ(probe->disables, 1);
    Utils::SetActiveSelf(nullptr, false);
}

TEST_F(UtilsSceneTest, FreeDeactivatesAndDestroys) {
    auto* active = make("active");
    auto* probe = active->addComponent<Probe>();
    // The shared handle keeps the object's memory after the engine lets go of it, so isDestroyed()
    // and activeSelf() can still be read after tick(). Without it the later checks would read
    // freed memory.
    auto keepA = engine::World::instance().shared(active);
    Utils::Free(active);
    EXPECT_FALSE(active->activeSelf()) << "turned off first";
    EXPECT_EQ(probe->disables, 1);
    EXPECT_FALSE(active->isDestroyed()) << "until the end of the frame";
    // Destruction is queued and carried out at the end of the frame; tick() runs that frame.
    // Deactivation, in contrast, is already visible straight after Free.
    tick();
    EXPECT_TRUE(active->isDestroyed());

    auto* inactive = make("inactive");
    inactive->setActive(false);
    auto keepI = engine::World::instance().shared(inactive);
    Utils::Free(inactive);
    tick();
    EXPECT_TRUE(inactive->isDestroyed());
    EXPECT_FALSE(inactive->activeSelf());

    auto* holder = make("holder");
    auto* group = holder->addComponent<engine::ui::CanvasGroup>();
    Utils::Free(group);
    tick();
    EXPECT_FALSE(holder->isDestroyed()) << "a component goes alone";
    EXPECT_EQ(holder->getComponent<engine::ui::CanvasGroup>(), nullptr);
    Utils::Free(nullptr);
    Utils::Free(active); // destroyed: nothing

    SceneObject* p = make("p");
    Utils::FreeAndNull(p);
    EXPECT_EQ(p, nullptr);
    // This object is already destroyed, so FreeAndNull has nothing to free and leaves the pointer
    // unchanged. Callers must not take a non-null pointer afterwards as a sign that the object
    // lives.
    SceneObject* gone = inactive;
    Utils::FreeAndNull(gone);
    EXPECT_EQ(gone, inactive) << "an absent reference stays as it is";
    // The engine::Ref overload clears the reference in the same way as the raw pointer form.
    engine::Ref<SceneObject> ref(make("r"));
    Utils::FreeAndNull(ref);
    EXPECT_EQ(ref, nullptr);
    // Runs the frame end so that the objects freed just above are destroyed before the test
    // finishes.
    tick();
}

TEST_F(UtilsSceneTest, GetOrAddAndAttach) {
    auto* go = make("go");
    auto* a = Utils::GetOrAddComponent<engine::ui::CanvasGroup>(go);
    EXPECT_EQ(Utils::GetOrAddComponent<engine::ui::CanvasGroup>(go), a);
    EXPECT_EQ(ViewUtility::AttachComponent<engine::ui::CanvasGroup>(go), a);
    auto keep = go->sharedComponent(a); // its memory stays, so addresses stay distinct
    engine::destroy(a);
    // Destroying a component is deferred as well. Until the frame ends it is still in the object's
    // list, so attaching returns the doomed component instead of adding a new one.
    EXPECT_EQ(ViewUtility::AttachComponent<engine::ui::CanvasGroup>(go), a) << "still listed: found";
    tick();
    auto* b = ViewUtility::AttachComponent<engine::ui::CanvasGroup>(go);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(b, a);
    // The old component has left the list and one new one was added, so repeated attaching does
    // not pile up duplicates.
    EXPECT_EQ(go->getComponents<engine::ui::CanvasGroup>().size(), 1u);
    EXPECT_THROW(ViewUtility::AttachComponent<engine::ui::CanvasGroup>(nullptr), std::invalid_argument);
    EXPECT_THROW(Utils::GetOrAddComponent<engine::ui::CanvasGroup>(nullptr), std::invalid_argument);
}

// Combine gives each renderer below the node that node as its batch root. Renderers on inactive
// objects are included, as C shows, and those outside the subtree are untouched.
TEST_F(UtilsSceneTest, CombineBatchesTheRenderersBelow) {
    abcd();
    C->setActive(false);
    auto* rc = C->addComponent<engine::Renderer>();
    auto* rd = D->addComponent<engine::Renderer>();
    auto* other = make("other")->addComponent<engine::Renderer>();
    Utils::Combine(B);
    EXPECT_EQ(rc->staticBatchRoot(), B);
    EXPECT_FALSE(rd->isPartOfStaticBatch());
    Utils::Combine(A);
    EXPECT_EQ(rd->staticBatchRoot(), A);
    EXPECT_FALSE(other->isPartOfStaticBatch());
    EXPECT_THROW(Utils::Combine(nullptr), std::invalid_argument);
}

// Null is an error for these calls, unlike Find, Traverse, FindRoot, SetActive and Free, which
// accept it quietly. The casts choose between the Transform and SceneObject overloads. A null
// parent is refused in the SceneObject form, although the Transform form takes it to mean a root.
TEST_F(UtilsSceneTest, UntestedArgumentsAreErrors) {
    auto* go = make("go");
    EXPECT_THROW(Utils::MakeRelation(static_cast<Transform*>(nullptr), go->transform()), std::invalid_argument);
    EXPECT_THROW(Utils::MakeRelation(static_cast<SceneObject*>(nullptr), go), std::invalid_argument);
    EXPECT_THROW(Utils::MakeRelation(go, static_cast<SceneObject*>(nullptr)), std::invalid_argument);
    EXPECT_THROW(Utils::MakeParent(go, nullptr), std::invalid_argument);
    EXPECT_THROW(Utils::MakeDirectRelation(nullptr, go->transform()), std::invalid_argument);
    EXPECT_THROW(Utils::Zero(nullptr), std::invalid_argument);
    EXPECT_THROW(Utils::SetScale(nullptr, 1, 1, 1), std::invalid_argument);
    EXPECT_THROW(Utils::SetLayer(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(Utils::SetChildLayer(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(Utils::SetChildrenActive(nullptr, true), std::invalid_argument);
    EXPECT_THROW(Utils::PrintTransform(nullptr), std::invalid_argument);
}
