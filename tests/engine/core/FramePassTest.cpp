// The frame loop's lists (a component is visited only in the passes it has a
// hook for) and the active-in-hierarchy flags every pass reads.
#include "support/engine/EngineFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using vesk::testing::EngineTest;

namespace {
std::vector<std::string> g_calls;

struct NoHooks : Component {
    void awake() override { g_calls.push_back("none.Awake"); }
};
struct UpdateOnly : Component {
    std::string tag = "u";
    void update() override { g_calls.push_back(tag + ".Update"); }
};
struct InheritsUpdate : UpdateOnly {}; // the override of its base counts
struct LateOnly : Component {
    void lateUpdate() override { g_calls.push_back("late.LateUpdate"); }
};
struct FixedOnly : Component {
    void fixedUpdate() override { g_calls.push_back("fixed.FixedUpdate"); }
};
struct StartOnly : Component {
    void start() override { g_calls.push_back("start.Start"); }
};
struct Everything : Component {
    std::string tag = "e";
    void start() override { g_calls.push_back(tag + ".Start"); }
    void update() override { g_calls.push_back(tag + ".Update"); }
    void lateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
    void fixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
};
// An override that cannot be named from outside the class.
class PrivateUpdate : public Component {
    void update() override { g_calls.push_back("private.Update"); }
};

// Records the hierarchy flags of other objects when its own are delivered.
struct FlagProbe : Component {
    std::vector<SceneObject*> watched;
    std::vector<std::string>* out = nullptr;
    void record(const char* what) {
        if (!out) return;
        std::string line = what;
        for (SceneObject* so : watched) line += so->activeInHierarchy() ? " 1" : " 0";
        out->push_back(line);
    }
    void onEnable() override { record("enable"); }
    void onDisable() override { record("disable"); }
};

class FramePassTest : public EngineTest {
protected:
    FramePassTest() { g_calls.clear(); }
    static std::size_t listed(Component::Pass pass) { return World::instance().listedFor(pass); }
};
} // namespace

TEST_F(FramePassTest, ComponentsAreListedOnlyInThePassesTheyHaveHooksFor) {
    struct Case {
        const char* name;
        Component* (*add)(SceneObject*);
        std::size_t start, update, late, fixed; // listed right after being added
    };
    const Case cases[] = {
        {"no hooks", [](SceneObject* o) -> Component* { return o->addComponent<NoHooks>(); }, 0, 0, 0, 0},
        {"update", [](SceneObject* o) -> Component* { return o->addComponent<UpdateOnly>(); }, 1, 1, 0, 0},
        {"inherited update", [](SceneObject* o) -> Component* { return o->addComponent<InheritsUpdate>(); }, 1, 1, 0,
         0},
        {"late update", [](SceneObject* o) -> Component* { return o->addComponent<LateOnly>(); }, 1, 0, 1, 0},
        {"fixed update", [](SceneObject* o) -> Component* { return o->addComponent<FixedOnly>(); }, 1, 0, 0, 1},
        {"start", [](SceneObject* o) -> Component* { return o->addComponent<StartOnly>(); }, 1, 0, 0, 0},
        {"every hook", [](SceneObject* o) -> Component* { return o->addComponent<Everything>(); }, 1, 1, 1, 1},
        {"private update", [](SceneObject* o) -> Component* { return o->addComponent<PrivateUpdate>(); }, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        vesk::testing::resetEngineState();
        SceneObject* obj = SceneObject::create(c.name);
        c.add(obj);
        EXPECT_EQ(listed(Component::kStartPass), c.start) << c.name;
        EXPECT_EQ(listed(Component::kUpdatePass), c.update) << c.name;
        EXPECT_EQ(listed(Component::kLateUpdatePass), c.late) << c.name;
        EXPECT_EQ(listed(Component::kFixedUpdatePass), c.fixed) << c.name;
        tick(0.02);
        EXPECT_EQ(listed(Component::kStartPass), 0u) << c.name << ": started, so out of the start list";
        EXPECT_EQ(listed(Component::kUpdatePass), c.update) << c.name;
    }
}

TEST_F(FramePassTest, EachPassKeepsCreationOrderAndStartComesFirst) {
    SceneObject* a = SceneObject::create("a");
    SceneObject* sleeper = SceneObject::create("sleeper");
    sleeper->setActive(false);
    auto* e1 = a->addComponent<Everything>();
    e1->tag = "e1";
    a->addComponent<NoHooks>();
    auto* u1 = a->addComponent<UpdateOnly>();
    u1->tag = "u1";
    auto* late = sleeper->addComponent<UpdateOnly>(); // waits inactive, created before e2
    late->tag = "late";
    auto* e2 = a->addComponent<Everything>();
    e2->tag = "e2";
    g_calls.clear();
    tick(0.02);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"e1.Start", "e2.Start", "e1.FixedUpdate", "e2.FixedUpdate", "e1.Update",
                                        "u1.Update", "e2.Update", "e1.LateUpdate", "e2.LateUpdate"}));
    g_calls.clear();
    sleeper->setActive(true);
    tick(0.001); // no fixed step
    EXPECT_EQ(g_calls, (std::vector<std::string>{"e1.Update", "u1.Update", "late.Update", "e2.Update", "e1.LateUpdate",
                                                 "e2.LateUpdate"}));
}

TEST_F(FramePassTest, AnOverrideThatCannotBeNamedStillRuns) {
    SceneObject::create("p")->addComponent<PrivateUpdate>();
    tick();
    tick();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"private.Update", "private.Update"}));
}

TEST_F(FramePassTest, AComponentAddedWithoutItsClassIsVisitedInEveryPass) {
    SceneObject* obj = SceneObject::create("raw");
    // No cloner, made outside makeComponent: the engine cannot know its hooks.
    obj->addComponentShared(std::make_shared<UpdateOnly>(), nullptr);
    EXPECT_EQ(listed(Component::kUpdatePass), 1u);
    EXPECT_EQ(listed(Component::kLateUpdatePass), 1u);
    EXPECT_EQ(listed(Component::kFixedUpdatePass), 1u);
    tick(0.02);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"u.Update"}));
}

TEST_F(FramePassTest, ACopyKeepsItsHooksAndADestroyedComponentLeavesTheLists) {
    SceneObject* original = SceneObject::create("o");
    original->addComponent<UpdateOnly>()->tag = "first";
    original->addComponent<NoHooks>();
    SceneObject* copy = instantiate(*original);
    EXPECT_EQ(listed(Component::kUpdatePass), 2u);
    EXPECT_EQ(listed(Component::kLateUpdatePass), 0u);
    g_calls.clear();
    tick();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first.Update", "first.Update"}));
    destroy(copy->getComponent<UpdateOnly>());
    tick();
    EXPECT_EQ(listed(Component::kUpdatePass), 1u);
    destroy(original);
    tick();
    EXPECT_EQ(listed(Component::kUpdatePass), 0u);
}

TEST_F(FramePassTest, ActiveInHierarchyFollowsEveryChange) {
    SceneObject* root = SceneObject::create("root");
    SceneObject* mid = SceneObject::create("mid");
    SceneObject* leaf = SceneObject::create("leaf");
    SceneObject* other = SceneObject::create("other");
    mid->transform()->setParent(root->transform());
    leaf->transform()->setParent(mid->transform());
    struct Step {
        const char* what;
        std::function<void()> act;
        bool root, mid, leaf;
    };
    const std::vector<Step> steps = {
        {"all active", [] {}, true, true, true},
        {"root off", [&] { root->setActive(false); }, false, false, false},
        {"leaf moved to an active root", [&] { leaf->transform()->setParent(other->transform()); }, false, false, true},
        {"leaf back under the inactive root", [&] { leaf->transform()->setParent(mid->transform()); }, false, false,
         false},
        {"mid off, root on",
         [&] {
             mid->setActive(false);
             root->setActive(true);
         },
         true, false, false},
        {"mid made a root", [&] { mid->transform()->setParent(nullptr); }, true, false, false},
        {"mid on", [&] { mid->setActive(true); }, true, true, true},
        {"leaf made a root of itself",
         [&] {
             leaf->transform()->setParent(nullptr);
             mid->setActive(false);
         },
         true, false, true},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(root->activeInHierarchy(), s.root) << s.what;
        EXPECT_EQ(mid->activeInHierarchy(), s.mid) << s.what;
        EXPECT_EQ(leaf->activeInHierarchy(), s.leaf) << s.what;
    }
    Ref<SceneObject> leafRef(leaf);
    destroyImmediate(leaf);
    EXPECT_EQ(leafRef, nullptr);
    EXPECT_FALSE(leaf->activeInHierarchy()) << "a destroyed object is not active (its memory is still held)";
}

TEST_F(FramePassTest, CallbacksSeeTheWholeSubtreeAlreadyChanged) {
    SceneObject* root = SceneObject::create("root");
    SceneObject* child = SceneObject::create("child");
    SceneObject* grandchild = SceneObject::create("grandchild");
    child->transform()->setParent(root->transform());
    grandchild->transform()->setParent(child->transform());
    std::vector<std::string> seen;
    auto* probe = root->addComponent<FlagProbe>();
    probe->watched = {child, grandchild};
    probe->out = &seen;
    root->setActive(false);
    root->setActive(true);
    SceneObject* inactive = SceneObject::create("inactive");
    inactive->setActive(false);
    root->transform()->setParent(inactive->transform());
    EXPECT_EQ(seen, (std::vector<std::string>{"disable 0 0", "enable 1 1", "disable 0 0"}));
}
