// Scene-graph and component helpers of OrluHelper.
#include "support/engine/EngineFixture.h"

#include "script/OrluHelper.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/quaternion.hpp>

using Client::Library::OrluHelper;
using engine::SceneObject;
using engine::Transform;
using engine::ui::RectTransform;

namespace {

// Counts its lifecycle calls.
class Probe : public engine::Component {
public:
    // Adding a Probe to an active object already counts one enable, so tests start from enables ==
    // 1.
    int enables = 0, disables = 0, updates = 0;
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
    void update() override { ++updates; }
};

class OrluHelperSceneTest : public vesk::testing::EngineTest {
protected:
    SceneObject* make(const std::string& name, SceneObject* parent = nullptr) {
        auto* go = SceneObject::create(name);
        if (parent) go->transform()->setParent(parent->transform(), false);
        return go;
    }
    // The rect transform has to be asked for at creation, since GetOrAddComponent refuses to put
    // one on an object made with a plain transform.
    SceneObject* makeUI(const std::string& name, SceneObject* parent = nullptr) {
        auto* go = SceneObject::create<RectTransform>(name);
        if (parent) go->transform()->setParent(parent->transform(), false);
        return go;
    }
    // Compares with a tolerance because world positions are computed through the parent's rotation
    // and scale and may not come out exact.
    static void expectVec(const glm::vec3& a, const glm::vec3& b, const std::string& what = {}) {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
    }
};

} // namespace

TEST_F(OrluHelperSceneTest, FindContainSearchesDepthFirstWithTheSubstringRuleOnDirectChildrenOnly) {
    // With the last argument true, a direct child matches if its name contains the text. With
    // false, the whole subtree is searched for the name itself or the name with the clone suffix.
    auto* root = make("root");
    auto* box = make("ItemBox", root);
    make("ItemDeep", box); // contains "Item" but is a grandchild
    auto* exact = make("Target", box);
    // ItemBox is child 0 and this object is child 1, so a breadth-first search would return this
    // one first.
    auto* second = make("Target", root); // exact, but after child 0's subtree
    make("Other(Clone)", box);

    EXPECT_EQ(OrluHelper::FindContain(root, "Item", true), box) << "a direct child holding the text";
    EXPECT_EQ(OrluHelper::FindContain(root, "Deep", true), nullptr) << "a grandchild holding the text is not found";
    EXPECT_EQ(OrluHelper::FindContain(root, "Target", false), exact) << "child 0's subtree first";
    EXPECT_NE(OrluHelper::FindContain(root, "Target", false), second);
    SceneObject* clone = OrluHelper::FindContain(root, "Other", false);
    ASSERT_NE(clone, nullptr) << "clone suffix, deep";
    EXPECT_EQ(clone->name(), "Other(Clone)");
    EXPECT_EQ(OrluHelper::FindContain(root, "", true), box) << "every name holds the empty text";
    EXPECT_EQ(OrluHelper::FindContain(root, "", false), nullptr);
    EXPECT_EQ(OrluHelper::FindContain(root, "root", true), nullptr) << "root itself is not a candidate";
}

TEST_F(OrluHelperSceneTest, PathLookups) {
    auto* root = makeUI("root");
    auto* a = makeUI("a", root);
    auto* b = makeUI("b", a);
    auto* img = b->addComponent<engine::ui::Image>();
    // The lookups of "a/b" below still succeed, which shows that paths lead through to inactive
    // objects.
    b->setActive(false);

    EXPECT_EQ(OrluHelper::FindChildGameObject(root, "a/b"), b);
    // A path starts at the direct children and each step goes down one level, so a grandchild
    // needs its full path.
    EXPECT_EQ(OrluHelper::FindChildGameObject(root, "b"), nullptr);
    EXPECT_EQ(OrluHelper::GetGameObjectAtPath(root->transform(), "a"), a);
    EXPECT_EQ(OrluHelper::GetGameObjectAtPath(root->transform(), "a/x"), nullptr);
    EXPECT_EQ(OrluHelper::GetComponentAtPath(root->transform(), "a/b", "Engine.UI.Image"), img);
    EXPECT_EQ(OrluHelper::GetComponentAtPath(root, "a/b", "Engine.UI.Graphic"), img) << "by a registered base";
    EXPECT_EQ(OrluHelper::GetComponentAtPath(root, "a/b", "Engine.UI.Text"), nullptr);
    // An unknown type name gives null here, the same as a missing component or a missing path.
    // GetComponentsInChildrenEx and GetOrAddComponent throw for it instead.
    EXPECT_EQ(OrluHelper::GetComponentAtPath(root, "a/b", "NoSuchType"), nullptr);
    EXPECT_EQ(OrluHelper::GetComponentAtPath(root, "a/c", "Engine.UI.Image"), nullptr);
    // The transform counts as a component and can be fetched by its type name.
    EXPECT_EQ(OrluHelper::GetComponentAtPath(root, "a", "Engine.UI.RectTransform"), a->transform());

    EXPECT_EQ(OrluHelper::GetParentGameObject(b), a);
    // Code that climbs with this call must stop when the result equals its argument, because null
    // never marks the top.
    EXPECT_EQ(OrluHelper::GetParentGameObject(root), root) << "a root is its own parent object";
}

TEST_F(OrluHelperSceneTest, ComponentsInChildrenIncludeInactiveObjectsAndDerivedClasses) {
    auto* root = makeUI("root");
    auto* a = makeUI("a", root);
    auto* b = makeUI("b", a);
    auto* img = root->addComponent<engine::ui::Image>();
    auto* text = b->addComponent<engine::ui::Text>();
    auto* img2 = b->addComponent<engine::ui::Image>();
    // Makes b inactive in the hierarchy as well, yet its components are still expected below.
    a->setActive(false);

    // The starting object is searched too, and its components come first.
    EXPECT_EQ(OrluHelper::GetComponentsInChildrenEx(root, "Engine.UI.Image"),
              (std::vector<engine::Component*>{img, img2}));
    // Components of one object come in the order they were added: on b the text precedes the
    // second image.
    EXPECT_EQ(OrluHelper::GetComponentsInChildrenEx(root, "Engine.UI.Graphic"),
              (std::vector<engine::Component*>{img, text, img2}));
    // One transform each for root, a and b.
    EXPECT_EQ(OrluHelper::GetComponentsInChildrenEx(root, "Engine.Transform").size(), 3u)
        << "rect transforms are transforms";
    EXPECT_TRUE(OrluHelper::GetComponentsInChildrenEx(a, "Engine.UI.CanvasGroup").empty());
    EXPECT_THROW(OrluHelper::GetComponentsInChildrenEx(root, "NoSuchType"), std::invalid_argument);
}

// Stands in for the skeletal runtime's UI graphic, registered under its name.
class SkeletonGraphicStandIn : public engine::ui::Graphic {};

TEST_F(OrluHelperSceneTest, SkeletonGraphicInChildren) {
    auto* root = makeUI("root");
    auto* a = makeUI("a", root);
    auto* b = makeUI("b", a);
    b->addComponent<engine::ui::Image>();
    EXPECT_EQ(OrluHelper::GetSkeletonGraphicInChildren(root), nullptr) << "no skeleton graphic, other graphics ignored";

    auto& types = engine::TypeRegistry::instance();
    // The registry is process-wide, so the type is added only if the name is not registered yet;
    // the test can then run more than once in one process.
    if (!types.find(OrluHelper::SkeletonGraphicType))
        types.add(engine::detail::makeClassInfo<SkeletonGraphicStandIn, engine::ui::Graphic, engine::Component>(
            OrluHelper::SkeletonGraphicType));
    // Placed on the deepest object first, so that the later one on a can show that depth decides
    // and not the order of adding.
    auto* deep = b->addComponent<SkeletonGraphicStandIn>();
    a->setActive(false);
    EXPECT_EQ(OrluHelper::GetSkeletonGraphicInChildren(root), deep) << "inactive objects included";
    auto* near = a->addComponent<SkeletonGraphicStandIn>();
    // a is visited before its child b, so its component wins although it was added later.
    EXPECT_EQ(OrluHelper::GetSkeletonGraphicInChildren(root), near) << "the first in depth-first order";
    // Searching from b finds the component on b itself: the starting object is included.
    EXPECT_EQ(OrluHelper::GetSkeletonGraphicInChildren(b), deep);
    EXPECT_THROW(OrluHelper::GetSkeletonGraphicInChildren(nullptr), std::invalid_argument);
}

TEST_F(OrluHelperSceneTest, GetOrAddComponentForms) {
    auto* go = makeUI("go");
    auto* g1 = OrluHelper::GetOrAddComponent<engine::ui::CanvasGroup>(go);
    EXPECT_EQ(OrluHelper::GetOrAddComponent<engine::ui::CanvasGroup>(go), g1);
    EXPECT_EQ(OrluHelper::GetOrAddComponent<RectTransform>(go), go->transform()) << "its own rect transform";
    auto* plain = make("plain");
    // An object has one transform, fixed at creation, so a rect transform cannot be added to a
    // plain one. The call throws, and the component count of 1 shows that only the original
    // transform is there.
    EXPECT_THROW(OrluHelper::GetOrAddComponent<RectTransform>(plain), std::invalid_argument);
    EXPECT_EQ(plain->components().size(), 1u);

    EXPECT_EQ(OrluHelper::GetOrAddComponent(go, "Engine.UI.CanvasGroup"), g1);
    auto* img = OrluHelper::GetOrAddComponent(go, "Engine.UI.Image");
    ASSERT_NE(dynamic_cast<engine::ui::Image*>(img), nullptr);
    // An existing component of a derived class satisfies a request for its base, so no second
    // graphic is added.
    EXPECT_EQ(OrluHelper::GetOrAddComponent(go, "Engine.UI.Graphic"), img) << "an Image is a Graphic";
    EXPECT_THROW(OrluHelper::GetOrAddComponent(go, "NoSuchType"), std::invalid_argument);
    EXPECT_THROW(OrluHelper::GetOrAddComponent(plain, "Engine.UI.RectTransform"), std::invalid_argument);

    // A destroyed component no longer counts: a new one is added.
    engine::destroy(g1);
    // Destruction takes effect at the end of the frame. After this g1 may dangle, so nothing below
    // reads it.
    tick();
    auto* g2 = OrluHelper::GetOrAddComponent(go, "Engine.UI.CanvasGroup");
    EXPECT_NE(g2, nullptr);
    EXPECT_FALSE(g2->isDestroyed());
}

TEST_F(OrluHelperSceneTest, GetOrAddComponentByNameLogsAnUnknownName) {
    auto* go = make("go");
    // This form reports an unknown name with a logged error and a null result, where
    // GetOrAddComponent throws. Callers have to check the returned pointer.
    EXPECT_EQ(OrluHelper::GetOrAddComponentByName(go, "Nope.Widget"), nullptr);
    EXPECT_EQ(m_log->count(engine::LogLevel::Error), 1);
    EXPECT_EQ(m_log->messages(engine::LogLevel::Error).at(0), "Can't find typeNope.Widget");
    EXPECT_EQ(go->components().size(), 1u);

    auto* cam = OrluHelper::GetOrAddComponentByName(go, "Engine.Camera");
    ASSERT_NE(dynamic_cast<engine::Camera*>(cam), nullptr);
    // The overload taking a transform works on the object that owns it, so it finds the camera
    // added through the object.
    EXPECT_EQ(OrluHelper::GetOrAddComponentByName(go->transform(), "Engine.Camera"), cam) << "the same the second time";
    // Still the one error from the unknown name; the calls that succeeded logged nothing.
    EXPECT_EQ(m_log->count(engine::LogLevel::Error), 1);
    // A component added by name is copied with its object.
    auto* copy = engine::instantiate(*go);
    EXPECT_NE(copy->getComponent<engine::Camera>(), nullptr);
}

TEST_F(OrluHelperSceneTest, CreationForms) {
    auto* parent = make("parent");
    // Position, scale and rotation all differ from the defaults, so a new child that took over any
    // of them would fail a check below.
    parent->transform()->setPosition({10, 5, 0});
    parent->transform()->setLocalScale({2, 2, 2});
    parent->transform()->setLocalEulerAngles({0, 0, 90});
    make("first", parent);

    auto* ui = OrluHelper::CreateNewUIGameObject("panel", parent->transform());
    auto* rect = engine::ui::asRect(ui->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(ui->name(), "panel");
    EXPECT_EQ(rect->parent(), parent->transform());
    EXPECT_EQ(rect->siblingIndex(), 1) << "last sibling";
    expectVec(rect->position(), {0, 0, 0}, "stays at the world origin");
    // Worked through: the offset from the parent to the origin is (-10, -5, 0). Undoing the 90
    // degree turn gives (-5, 10, 0), and dividing by the scale of 2 gives (-2.5, 5, 0), with a
    // length of about 5.6.
    EXPECT_GT(glm::length(rect->localPosition()), 1.0f) << "so its local position is not zero";
    // Only the world position is kept on parenting. The local scale is 1, so under this parent the
    // panel appears at twice its size.
    EXPECT_EQ(rect->localScale(), glm::vec3(1, 1, 1)) << "whatever the parent's scale";
    EXPECT_EQ(rect->sizeDelta(), glm::vec2(0, 0));

    const auto before = engine::World::instance().objectCount();
    // The parent is checked before the object is created, so a failed call leaves no stray object
    // in the world.
    EXPECT_THROW(OrluHelper::CreateNewUIGameObject("x", nullptr), std::invalid_argument);
    EXPECT_EQ(engine::World::instance().objectCount(), before) << "nothing made";

    auto* go = OrluHelper::CreateGO("bare");
    // CreateGO gives a rect transform and no parent, whereas CreateDefaultGameObject below gives a
    // plain transform.
    EXPECT_NE(engine::ui::asRect(go->transform()), nullptr);
    EXPECT_EQ(go->transform()->parent(), nullptr);
    auto* d = OrluHelper::CreateDefaultGameObject("placed", 1, 2, 3);
    EXPECT_EQ(d->transform()->position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(engine::ui::asRect(d->transform()), nullptr);
}

TEST_F(OrluHelperSceneTest, ParentingKeepsWorldOrLocalValues) {
    auto* parent = make("parent");
    parent->transform()->setPosition({10, 0, 0});
    auto* child = make("child");
    child->transform()->setPosition({1, 2, 3});

    // Keeping the world position turns the local one into (1 - 10, 2, 3) = (-9, 2, 3).
    OrluHelper::SetParent(child, parent->transform(), true);
    expectVec(child->transform()->position(), {1, 2, 3});
    // Without keeping the world position, the local value (-9, 2, 3) is now read as a world
    // position, so the object jumps.
    OrluHelper::DetachFromParent(child->transform(), false);
    EXPECT_EQ(child->transform()->parent(), nullptr);
    expectVec(child->transform()->position(), {-9, 2, 3}, "local values kept");
    // The same local value under the parent gives -9 + 10 = 1 for x again.
    OrluHelper::SetParent(child, parent->transform(), false);
    expectVec(child->transform()->position(), {1, 2, 3});
    // A null parent is allowed and means detaching; a null child is an error.
    OrluHelper::SetParent(child, nullptr, true);
    EXPECT_EQ(child->transform()->parent(), nullptr);
}

TEST_F(OrluHelperSceneTest, SetSelfActiveOnlyActsOnAChange) {
    auto* go = make("go");
    auto* probe = go->addComponent<Probe>();
    EXPECT_EQ(probe->enables, 1);
    OrluHelper::SetSelfActive(go, true);
    // The sum is still the single enable from adding the component, so neither callback ran.
    EXPECT_EQ(probe->enables + probe->disables, 1) << "no callbacks for the current state";
    OrluHelper::SetSelfActive(go, false);
    EXPECT_EQ(probe->disables, 1);
    OrluHelper::SetSelfActive(go, false);
    EXPECT_EQ(probe->disables, 1);
    // Null is accepted silently here, unlike in the other helpers that change an object.
    OrluHelper::SetSelfActive(nullptr, true);
    // Holds the object in memory past its destruction, so that go can still be passed and read
    // after the tick.
    auto keep = engine::World::instance().shared(go);
    engine::destroy(go);
    tick();
    OrluHelper::SetSelfActive(go, true); // destroyed: nothing
    // The object was inactive before it was destroyed, so a call that still acted would have made
    // this true.
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(OrluHelperSceneTest, SetUIVisibleScalesAndLeavesTheObjectRunning) {
    auto* go = make("go");
    auto* probe = go->addComponent<Probe>();
    // Uneven on purpose for the last check: showing the object again sets the scale to 1 and does
    // not bring back (3, 4, 5). Objects with a scale of their own lose it when hidden this way.
    go->transform()->setLocalScale({3, 4, 5});
    OrluHelper::SetUIVisible(go, false);
    EXPECT_EQ(go->transform()->localScale(), glm::vec3(0));
    EXPECT_TRUE(go->activeSelf());
    // Two frames at zero scale give two updates, since the object stays active and only its size
    // changes.
    ticks(2);
    EXPECT_EQ(probe->updates, 2) << "components keep running";
    OrluHelper::SetUIVisible(go, true);
    EXPECT_EQ(go->transform()->localScale(), glm::vec3(1));
}

TEST_F(OrluHelperSceneTest, SetLayerByIdReachesInactiveDescendants) {
    auto* root = make("root");
    auto* a = make("a", root);
    auto* b = make("b", a);
    a->setActive(false);
    // Unlike OrluExtension::ChangeAllChildrenLayer, this reaches a, which is inactive, and b below
    // it.
    OrluHelper::SetLayerById(root, 7);
    EXPECT_EQ(root->layer(), 7);
    EXPECT_EQ(a->layer(), 7);
    EXPECT_EQ(b->layer(), 7);
}

TEST_F(OrluHelperSceneTest, NullTestsTreatADestroyedObjectAsAbsent) {
    auto* go = make("go");
    auto* img = go->addComponent<engine::ui::CanvasGroup>();
    // Without this reference the object could be freed by the tick, and the checks after it would
    // read a dangling pointer.
    auto keep = engine::World::instance().shared(go); // still referenced
    EXPECT_FALSE(OrluHelper::IsNull(go));
    // Takes a component as well as an object; the last check of this test passes the object
    // itself.
    EXPECT_FALSE(OrluHelper::GameObjectIsNull(img));
    EXPECT_TRUE(OrluHelper::IsNull(nullptr));
    EXPECT_TRUE(OrluHelper::GameObjectIsNull(nullptr));
    engine::destroy(go);
    // destroy() only marks the object, so code later in the same frame still sees it as present.
    EXPECT_FALSE(OrluHelper::IsNull(go)) << "until the end of the frame";
    tick();
    EXPECT_TRUE(OrluHelper::IsNull(go));
    EXPECT_TRUE(OrluHelper::GameObjectIsNull(go));
}

TEST_F(OrluHelperSceneTest, AbsentRequiredObjectsAreErrors) {
    auto* go = make("go");
    auto keep = engine::World::instance().shared(go);
    auto* dead = make("dead");
    // Keeps the destroyed object readable, as the lambdas still call transform() on it.
    auto keepDead = engine::World::instance().shared(dead);
    engine::destroy(dead);
    tick();
    // Each entry wraps one helper so that the loop can run it on null, on a destroyed object and
    // on a live one. Helpers that take a transform pass null on by hand, since calling transform()
    // on a null object would crash before the helper is reached.
    const std::vector<std::pair<const char*, std::function<void(SceneObject*)>>> calls = {
        {"FindContain", [](SceneObject* o) { OrluHelper::FindContain(o, "x", true); }},
        {"FindChildGameObject", [](SceneObject* o) { OrluHelper::FindChildGameObject(o, "x"); }},
        {"GetGameObjectAtPath",
         [](SceneObject* o) { OrluHelper::GetGameObjectAtPath(o ? o->transform() : nullptr, "x"); }},
        {"GetComponentAtPath", [](SceneObject* o) { OrluHelper::GetComponentAtPath(o, "x", "Engine.Camera"); }},
        {"GetComponentsInChildrenEx",
         [](SceneObject* o) { OrluHelper::GetComponentsInChildrenEx(o, "Engine.Camera"); }},
        {"GetParentGameObject", [](SceneObject* o) { OrluHelper::GetParentGameObject(o); }},
        {"GetOrAddComponent", [](SceneObject* o) { OrluHelper::GetOrAddComponent(o, "Engine.Camera"); }},
        {"GetOrAddComponent<T>", [](SceneObject* o) { OrluHelper::GetOrAddComponent<engine::Camera>(o); }},
        {"GetOrAddComponentByName", [](SceneObject* o) { OrluHelper::GetOrAddComponentByName(o, "Engine.Camera"); }},
        {"SetParent", [](SceneObject* o) { OrluHelper::SetParent(o, nullptr, true); }},
        {"DetachFromParent", [](SceneObject* o) { OrluHelper::DetachFromParent(o ? o->transform() : nullptr, true); }},
        {"SetUIVisible", [](SceneObject* o) { OrluHelper::SetUIVisible(o, true); }},
        {"SetLayerById", [](SceneObject* o) { OrluHelper::SetLayerById(o, 3); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_THROW(call(nullptr), std::invalid_argument) << name;
        EXPECT_THROW(call(dead), std::invalid_argument) << name << " on a destroyed object";
        // A path or name that matches nothing is no error: "x" does not exist under go, and the
        // lookups just return null. The same object serves the whole table, so the three forms
        // that add a camera share one.
        EXPECT_NO_THROW(call(go)) << name;
    }
    // At most the transform is left, so none of the rejected calls added a component to the
    // destroyed object.
    EXPECT_TRUE(dead->components().size() <= 1u);
}
