/*
 * Builds small trees of scene objects and checks what re-parenting, searching, copying, scene
 * loading and destruction do to them. Transforms hold the links of the tree, and the component
 * lookups follow those links up or down. Destruction and the scene switch requested from an update
 * are checked after a tick, with Ref handles showing which objects survived. Refused operations
 * are checked twice, by the unchanged state and by the entry counted in the log.
 */
#include "support/engine/EngineFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <glm/gtc/epsilon.hpp>

using namespace engine;
using vesk::testing::EngineTest;

namespace {
// Compares each axis by itself with an absolute tolerance, which absorbs the rounding of the
// quaternion maths. Angles converted back and forth need the wider eps passed further down.
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }
// The value tells a true copy from a freshly made component, which would hold 0.
struct Marker : Component {
    int value = 0;
};
struct Other : Component {};
class HierarchyTest : public EngineTest {};
} // namespace

TEST_F(HierarchyTest, SetParentKeepsWorldValuesOrLocalValues) {
    auto* p = SceneObject::create("p");
    p->transform()->setPosition({10, 0, 0});
    p->transform()->setLocalScale({2, 2, 2});
    p->transform()->setEulerAngles({0, 90, 0});
    auto* c = SceneObject::create("c");
    c->transform()->setPosition({10, 0, 5});

    // With true the world pose is kept and the local one is worked out anew from the parent's
    // position, turn and scale.
    c->transform()->setParent(p->transform(), true);
    EXPECT_TRUE(near(c->transform()->position(), {10, 0, 5}));
    // Parent turned 90 degrees about Y and scaled 2: world +Z is local -X / 2.
    EXPECT_TRUE(near(c->transform()->localPosition(), {-2.5f, 0, 0}));
    // The parent's scale of 2 is balanced by a local scale of 0.5, so the world scale stays 1.
    EXPECT_TRUE(near(c->transform()->lossyScale(), {1, 1, 1}));

    auto* d = SceneObject::create("d");
    d->transform()->setLocalPosition({1, 0, 0});
    // With false the local values are kept and the world pose follows: (1, 0, 0) is scaled to (2,
    // 0, 0), turned about Y to (0, 0, -2) and moved by the parent's (10, 0, 0).
    d->transform()->setParent(p->transform(), false);
    EXPECT_TRUE(near(d->transform()->localPosition(), {1, 0, 0}));
    EXPECT_TRUE(near(d->transform()->position(), {10, 0, -2}));
}

TEST_F(HierarchyTest, EulerAnglesApplyZThenXThenY) {
    // (0, 90, 0) turns +Z into +X; (90, 0, 0) turns +Z into -Y.
    EXPECT_TRUE(near(Transform::fromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0}));
    EXPECT_TRUE(near(Transform::fromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0}));
    // Z first, then X: the Z turn happens in the object's own frame.
    glm::quat q = Transform::fromEuler({90, 0, 90});
    // In a quaternion product the right factor acts first. The Z turn takes +X to +Y and the X
    // turn takes that to +Z; the other order would end at +Y.
    glm::quat manual = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)) *
                       glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    EXPECT_TRUE(near(q * glm::vec3(1, 0, 0), manual * glm::vec3(1, 0, 0)));
    // X stays away from 90 and 270 degrees, where the Y and Z turns share an axis and the angles
    // could not be told apart again. The 350 and 270 cases also show that angles come back in the
    // 0 to 360 range, not as negatives.
    const glm::vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 300}, {0, 0, 0}, {350, 10, 5}};
    for (auto e : cases)
        EXPECT_TRUE(near(Transform::toEuler(Transform::fromEuler(e)), e, 1e-2f)) << e.x << "," << e.y << "," << e.z;
}

TEST_F(HierarchyTest, FindBySiblingOrderAndPath) {
    auto* root = SceneObject::create("root");
    auto* a = SceneObject::create("a");
    auto* b = SceneObject::create("b");
    auto* a1 = SceneObject::create("a1");
    a->transform()->setParent(root->transform());
    b->transform()->setParent(root->transform());
    a1->transform()->setParent(a->transform());
    EXPECT_EQ(root->transform()->find("a/a1"), a1->transform());
    EXPECT_EQ(root->transform()->find("b"), b->transform());
    // A path that breaks off at some step gives null, and an empty path gives null too, not the
    // start itself.
    EXPECT_EQ(root->transform()->find("a/zz"), nullptr);
    EXPECT_EQ(root->transform()->find(""), nullptr);
    EXPECT_EQ(b->transform()->siblingIndex(), 1);
    // Moving b to the front pushes a from index 0 to index 1.
    b->transform()->setAsFirstSibling();
    EXPECT_EQ(root->transform()->child(0), b->transform());
    EXPECT_EQ(a->transform()->siblingIndex(), 1);
    // A negative index is clamped to 0, not refused.
    a->transform()->setSiblingIndex(-5);
    EXPECT_EQ(a->transform()->siblingIndex(), 0);
    // No cycles.
    root->transform()->setParent(a1->transform());
    // The root would have hung below its own grandchild. The call leaves the tree as it was and
    // logs one error.
    EXPECT_EQ(root->transform()->parent(), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "child of itself"), 1);
}

TEST_F(HierarchyTest, ComponentLookupsInChildrenAndParents) {
    auto* root = SceneObject::create("root");
    auto* mid = SceneObject::create("mid");
    auto* leaf = SceneObject::create("leaf");
    mid->transform()->setParent(root->transform());
    leaf->transform()->setParent(mid->transform());
    auto* m = leaf->addComponent<Marker>();
    root->addComponent<Other>();
    EXPECT_EQ(root->getComponentInChildren<Marker>(), m);
    EXPECT_EQ(leaf->getComponentInParent<Other>(), root->getComponent<Other>());
    // Switching off mid also makes leaf inactive in the hierarchy, although leaf itself was not
    // touched.
    mid->setActive(false);
    EXPECT_EQ(root->getComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->getComponentInChildren<Marker>(true), m);
    EXPECT_EQ(root->getComponentsInChildren<Marker>(true).size(), 1u);
    auto* midOther = mid->addComponent<Other>();
    // The search starts on an inactive leaf and passes mid's own Other, yet still climbs on to the
    // active root.
    EXPECT_EQ(leaf->getComponentInParent<Other>(), root->getComponent<Other>()) << "inactive objects are skipped";
    EXPECT_EQ(leaf->getComponentInParent<Other>(true), midOther);
    EXPECT_EQ(World::instance().findObjectsOfType<Marker>().size(), 0u);
    EXPECT_EQ(World::instance().findObjectsOfType<Marker>(true).size(), 1u);
}

TEST_F(HierarchyTest, InstantiateCopiesTreeWithCloneSuffix) {
    auto* tmpl = SceneObject::create("enemy");
    auto* child = SceneObject::create("gun");
    child->transform()->setParent(tmpl->transform());
    child->transform()->setLocalPosition({0, 1, 0});
    tmpl->addComponent<Marker>()->value = 7;
    tmpl->setTag("Enemy");
    // The suffix goes to the root of the copy alone. The child keeps its plain name, so a path
    // lookup works in the copy as it does in the template.
    auto* copy = instantiate(*tmpl);
    EXPECT_EQ(copy->name(), "enemy(Clone)");
    EXPECT_NE(copy->instanceId(), tmpl->instanceId());
    EXPECT_EQ(copy->getComponent<Marker>()->value, 7);
    EXPECT_NE(copy->getComponent<Marker>(), tmpl->getComponent<Marker>());
    EXPECT_EQ(copy->tag(), "Enemy");
    auto* gun = copy->transform()->find("gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->sceneObject()->name(), "gun");
    EXPECT_TRUE(near(gun->localPosition(), {0, 1, 0}));
    // Instantiating a component copies the whole object it sits on and returns the matching
    // component of the copy, as the owner's name shows.
    auto* m2 = instantiate(*tmpl->getComponent<Marker>());
    EXPECT_EQ(m2->value, 7);
    EXPECT_EQ(m2->sceneObject()->name(), "enemy(Clone)");
}

TEST_F(HierarchyTest, SceneLoadKeepsOnlyPersistentObjects) {
    SceneManager::registerScene("Next", [](Scene&) { SceneObject::create("fromBuilder"); });
    auto* keep = SceneObject::create("keep");
    auto* keepChild = SceneObject::create("keepChild");
    keepChild->transform()->setParent(keep->transform());
    // Marking the root is enough: its child survives the load along with it.
    dontDestroyOnLoad(keep);
    auto* gone = SceneObject::create("gone");
    // The raw pointer to gone must not be used after the load, so survival is read through Ref
    // handles.
    Ref<SceneObject> rk(keep), rkc(keepChild), rg(gone);
    std::vector<std::string> loaded;
    SceneManager::sceneLoaded().subscribe([&](const std::string& n) { loaded.push_back(n); });

    struct Loader : Component {
        void update() override {
            SceneManager::loadScene("Next");
            // This removes the loader component, not its object, so keep lives on and later ticks
            // do not ask for the scene again.
            destroy(this);
        }
    };
    keep->addComponent<Loader>();
    tick();
    EXPECT_TRUE(rk);
    EXPECT_TRUE(rkc);
    EXPECT_FALSE(rg);
    EXPECT_EQ(loaded, std::vector<std::string>{"Next"});
    EXPECT_EQ(SceneManager::activeScene()->name(), "Next");
    ASSERT_NE(World::instance().find("fromBuilder"), nullptr);
    // Objects created while the builder runs belong to the scene being loaded.
    EXPECT_EQ(World::instance().find("fromBuilder")->scene(), SceneManager::activeScene());
    // An unknown scene name is reported by the return value and one log entry, not by an
    // exception.
    EXPECT_FALSE(SceneManager::loadScene("Missing"));
    EXPECT_EQ(m_log->count(LogLevel::Error, "Missing"), 1);
    // Non-root objects cannot be made persistent on their own.
    dontDestroyOnLoad(keepChild);
    EXPECT_EQ(m_log->count(LogLevel::Warning, "root"), 1);
}

TEST_F(HierarchyTest, RefReadsNullAfterDestroyEvenWhileMemoryIsHeld) {
    auto* go = SceneObject::create("a");
    auto* m = go->addComponent<Marker>();
    auto held = go->sharedComponent(m); // someone keeps the memory
    Ref<Marker> ref(m);
    // A handle to a derived type converts to one for its base and has to turn null together with
    // it.
    Ref<Component> base = ref;
    EXPECT_EQ(base.get(), static_cast<Component*>(m));
    destroy(go);
    tick();
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(base, nullptr);
    // Reading through held is possible just because it shares ownership of the memory. The handles
    // above read null from the destroyed state, not from the memory being freed.
    EXPECT_TRUE(held->isDestroyed());
    EXPECT_EQ(held->sceneObject(), nullptr);
    Ref<Marker> empty;
    EXPECT_FALSE(empty);
}
