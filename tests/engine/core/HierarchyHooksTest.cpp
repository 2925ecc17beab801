// Hierarchy hooks and edit mode: a new parent tells the moved subtree, the
// old and the new parent hear that their children changed (also on a
// sibling move and on a child's destruction); onValidate runs only in edit
// mode, after a template set the fields.
#include "support/engine/EngineFixture.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Counts each hook's calls. levelAtValidate copies level at the moment onValidate runs, and its -1
// means the hook has not run yet, which no level used here could be mistaken for.
class Hooked : public Component {
public:
    int parentChanged = 0, childrenChanged = 0, validated = 0;
    int level = 0;
    int levelAtValidate = -1;
    void onTransformParentChanged() override { ++parentChanged; }
    void onTransformChildrenChanged() override { ++childrenChanged; }
    void onValidate() override {
        ++validated;
        levelAtValidate = level;
    }
};

class HierarchyHooks : public vesk::testing::EngineTest {
protected:
    // Edit mode is set through a static call and so outlives the test object. Turning it off here
    // works after a failed check too and keeps the mode from leaking into the next test.
    ~HierarchyHooks() override { Component::setEditMode(false); }
    // The parent is set before the component is added, so a new Hooked starts with parentChanged
    // at 0. A Hooked already on the parent does hear about the new child.
    static Hooked* make(const std::string& name, Transform* parent = nullptr) {
        SceneObject* so = SceneObject::create(name);
        if (parent) so->transform()->setParent(parent);
        return so->addComponent<Hooked>();
    }
};

} // namespace

VESK_SERIALIZED_COMPONENT(Hooked, "Test.HierarchyHooks.Hooked") { fields.add("level", &Hooked::level); }

namespace {

TEST_F(HierarchyHooks, ReParentingTellsTheSubtreeAndBothParents) {
    Hooked* oldParent = make("Old");
    Hooked* newParent = make("New");
    Hooked* moved = make("Moved", oldParent->transform());
    Hooked* below = make("Below", moved->transform());
    // Attaching Moved and Below has already raised these counters, so they are zeroed to count the
    // coming move alone.
    oldParent->childrenChanged = 0;
    moved->childrenChanged = 0;
    moved->transform()->setParent(newParent->transform());
    EXPECT_EQ(moved->parentChanged, 1);
    EXPECT_EQ(below->parentChanged, 1);
    EXPECT_EQ(oldParent->childrenChanged, 1);
    EXPECT_EQ(newParent->childrenChanged, 1);
    EXPECT_EQ(newParent->parentChanged, 0);
    // The same parent again changes nothing.
    moved->transform()->setParent(newParent->transform());
    EXPECT_EQ(moved->parentChanged, 1);

    Hooked* second = make("Second", newParent->transform());
    EXPECT_EQ(newParent->childrenChanged, 2);
    // Second was attached after Moved and stands at index 1, so this is a real move and the count
    // goes from 2 to 3.
    second->transform()->setSiblingIndex(0);
    EXPECT_EQ(newParent->childrenChanged, 3);
    second->transform()->setSiblingIndex(0); // already first
    EXPECT_EQ(newParent->childrenChanged, 3);
    destroyImmediate(second->sceneObject());
    EXPECT_EQ(newParent->childrenChanged, 4);
    // Inactive objects hear nothing.
    newParent->sceneObject()->setActive(false);
    // Moved was inactive through its parent. Becoming a root makes it active again, so it hears
    // the change, while the parent it leaves is still inactive and does not.
    moved->transform()->setParent(nullptr);
    EXPECT_EQ(newParent->childrenChanged, 4);
    EXPECT_EQ(moved->parentChanged, 2);
}

TEST_F(HierarchyHooks, ValidateRunsOnlyInEditModeAfterTheFieldsAreSet) {
    const char* json = R"({"version": 1, "root": {"name": "H",
        "components": [{"type": "Test.HierarchyHooks.Hooked", "fields": {"level": 7}}]}})";
    auto t = ObjectTemplate::read(json, {}, "hooked");
    SceneObject* played = t->instantiate(nullptr);
    EXPECT_EQ(played->getComponent<Hooked>()->validated, 0);
    Hooked* h = make("Loose");
    // A direct call is held back by the mode as well, not just the one made while instantiating.
    h->validate();
    EXPECT_EQ(h->validated, 0);

    Component::setEditMode(true);
    SceneObject* edited = t->instantiate(nullptr);
    EXPECT_EQ(edited->getComponent<Hooked>()->validated, 1);
    // 7 comes from the template and 0 would be the member's default, so this shows that the fields
    // were filled before the hook ran.
    EXPECT_EQ(edited->getComponent<Hooked>()->levelAtValidate, 7);
    h->validate();
    EXPECT_EQ(h->validated, 1);
}

} // namespace
