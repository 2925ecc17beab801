// Subtree extension routines of OrluExtension.
#include "support/engine/EngineFixture.h"

#include "script/OrluExtension.h"

#include "engine/core/Layers.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"

#include <gtest/gtest.h>

using Client::Library::OrluExtension;
using engine::Renderer;
using engine::SceneObject;

namespace {

// Records the order in which objects go.
std::vector<std::string>* g_gone = nullptr;
// Does nothing while g_gone is null, so recorders destroyed outside the measured stretch of a test
// write nowhere.
class Recorder : public engine::Component {
public:
    void onDestroy() override {
        if (g_gone) g_gone->push_back(sceneObject()->name());
    }
};

// Layer names and sorting layers are static tables shared by the whole process. They are reset
// before and after each test so that the "Effect" entries neither meet leftovers nor leak into
// other tests.
class OrluExtensionTest : public vesk::testing::EngineTest {
protected:
    OrluExtensionTest() {
        engine::Layers::reset();
        engine::ui::SortingLayer::reset();
        engine::Layers::setName(9, "Effect");
        // The id is chosen by add(), so it is stored for comparison instead of being assumed.
        effect = engine::ui::SortingLayer::add("Effect");
    }
    ~OrluExtensionTest() override {
        engine::Layers::reset();
        engine::ui::SortingLayer::reset();
    }
    SceneObject* make(const std::string& name, SceneObject* parent = nullptr) {
        auto* go = SceneObject::create(name);
        if (parent) go->transform()->setParent(parent->transform(), false);
        return go;
    }
    // root (renderer) > a (renderer) > b (renderer, inactive) ; root > c (renderer)
    void tree() {
        root = make("root");
        a = make("a", root);
        b = make("b", a);
        c = make("c", root);
        // These starting values (order 1, sorting layer 0, object layer 2) differ from the new
        // ones the tests apply first, so an object that was skipped can be told from one that was
        // changed.
        for (SceneObject* o : {root, a, b, c}) {
            auto* r = o->addComponent<Renderer>();
            r->setSortingOrder(1);
            r->setSortingLayerID(0);
            o->setLayer(2);
        }
        // b is the only inactive object and sits below an active parent, so a skipped b is due to
        // its own state.
        b->setActive(false);
    }
    Renderer* r(SceneObject* o) { return o->getComponent<Renderer>(); }

    int effect = 0;
    SceneObject *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

} // namespace

TEST_F(OrluExtensionTest, DestroyAllChildrenAtTheEndOfTheFrame) {
    auto* p = make("p");
    OrluExtension::DestroyAllChildren(p); // no children: nothing
    for (const char* n : {"x", "y", "z"}) make(n, p)->addComponent<Recorder>();
    std::vector<std::string> gone;
    // Points at a local vector, so it must be set back to null before the vector goes out of
    // scope.
    g_gone = &gone;
    // The transform overload; the calls on p above and q below use the object overload.
    OrluExtension::DestroyAllChildren(p->transform());
    EXPECT_EQ(p->transform()->childCount(), 3) << "still there within the frame";
    tick();
    g_gone = nullptr;
    EXPECT_EQ(gone, (std::vector<std::string>{"z", "y", "x"})) << "last child first";
    EXPECT_EQ(p->transform()->childCount(), 0);
    EXPECT_FALSE(p->isDestroyed());
    auto* q = make("q");
    make("k", q);
    OrluExtension::DestroyAllChildren(q);
    tick();
    EXPECT_EQ(q->transform()->childCount(), 0);
}

TEST_F(OrluExtensionTest, ChangeAllChildrenLayerSkipsInactiveObjects) {
    tree();
    OrluExtension::ChangeAllChildrenLayer(root, "Effect");
    EXPECT_EQ(root->layer(), 9) << "the object itself too";
    EXPECT_EQ(a->layer(), 9);
    EXPECT_EQ(c->layer(), 9);
    EXPECT_EQ(b->layer(), 2) << "an inactive descendant keeps its layer";
    // The fixture never names this layer: "UI" is present after a reset, as layer 5.
    OrluExtension::ChangeAllChildrenLayer(root, "UI");
    EXPECT_EQ(root->layer(), 5);
    // The name is resolved before any object is touched, so a bad name leaves the subtree at layer
    // 5 and not half changed.
    EXPECT_THROW(OrluExtension::ChangeAllChildrenLayer(root, "NoLayer"), std::invalid_argument);
    EXPECT_EQ(root->layer(), 5) << "nothing changed";
    EXPECT_EQ(a->layer(), 5);
}

TEST_F(OrluExtensionTest, ChangeAllChildrenSortingForms) {
    tree();
    // The argument types pick the form: a number sets the order, a string sets the sorting layer,
    // and both together set both.
    OrluExtension::ChangeAllChildrenSorting(root, 40);
    for (SceneObject* o : {root, a, c}) {
        EXPECT_EQ(r(o)->sortingOrder(), 40) << o->name();
        EXPECT_EQ(r(o)->sortingLayerID(), 0) << "an order alone leaves the layer";
    }
    EXPECT_EQ(r(b)->sortingOrder(), 1) << "inactive";
    OrluExtension::ChangeAllChildrenSorting(root, "Effect");
    for (SceneObject* o : {root, a, c}) {
        EXPECT_EQ(r(o)->sortingLayerName(), "Effect");
        EXPECT_EQ(r(o)->sortingOrder(), 40) << "a layer alone leaves the order";
    }
    EXPECT_EQ(r(b)->sortingLayerID(), 0);
    // Starts at a, so root, which lies above it, keeps the "Effect" layer.
    OrluExtension::ChangeAllChildrenSorting(a, "Default", -3);
    EXPECT_EQ(r(a)->sortingOrder(), -3);
    EXPECT_EQ(r(a)->sortingLayerName(), "Default");
    EXPECT_EQ(r(root)->sortingLayerID(), effect);

    EXPECT_THROW(OrluExtension::ChangeAllChildrenSorting(root, "Missing"), std::invalid_argument);
    // The order 7 is valid in itself. Finding 40 afterwards shows that the layer name is checked
    // before the order is written.
    EXPECT_THROW(OrluExtension::ChangeAllChildrenSorting(root, "Missing", 7), std::invalid_argument);
    EXPECT_EQ(r(root)->sortingOrder(), 40) << "nothing changed";
    EXPECT_EQ(r(root)->sortingLayerID(), effect);
}

TEST_F(OrluExtensionTest, FarAwayAndBack) {
    auto* parent = make("parent");
    // With the parent turned 90 degrees about y, its local z axis lies along world x. A move made
    // in local space would shift x by 90000, so the checks on x and y prove that the move is in
    // world space.
    parent->transform()->setLocalEulerAngles({0, 90, 0});
    auto* t = make("t", parent);
    t->transform()->setPosition({1, 2, 3});
    OrluExtension::MoveToFarAwayPos(t);
    const glm::vec3 far = t->transform()->position();
    // The tolerance covers rounding: near 90000 neighbouring float values are about 0.008 apart.
    EXPECT_NEAR(far.x, 1, 0.05f);
    EXPECT_NEAR(far.y, 2, 0.05f);
    EXPECT_NEAR(far.z, 3 - 90000, 0.05f) << "along world -z";
    OrluExtension::MoveBackFromFarAwayPos(t);
    const glm::vec3 back = t->transform()->position();
    EXPECT_NEAR(back.x, 1, 0.05f);
    EXPECT_NEAR(back.y, 2, 0.05f);
    EXPECT_NEAR(back.z, 3, 0.05f);
    // The move back is a plain offset with no memory of an earlier move away, so a second call
    // goes from 3 to 90003. Callers have to pair the two calls themselves.
    OrluExtension::MoveBackFromFarAwayPos(t); // unbalanced: +90000 along z
    EXPECT_NEAR(t->transform()->position().z, 90003, 0.05f);
}

TEST_F(OrluExtensionTest, AbsentObjectsAreErrors) {
    // The casts choose between the object and transform overloads; a bare nullptr would be
    // ambiguous.
    EXPECT_THROW(OrluExtension::DestroyAllChildren(static_cast<SceneObject*>(nullptr)), std::invalid_argument);
    EXPECT_THROW(OrluExtension::DestroyAllChildren(static_cast<engine::Transform*>(nullptr)), std::invalid_argument);
    EXPECT_THROW(OrluExtension::ChangeAllChildrenLayer(nullptr, "UI"), std::invalid_argument);
    EXPECT_THROW(OrluExtension::ChangeAllChildrenSorting(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(OrluExtension::ChangeAllChildrenSorting(nullptr, "Default"), std::invalid_argument);
    EXPECT_THROW(OrluExtension::ChangeAllChildrenSorting(nullptr, "Default", 1), std::invalid_argument);
    EXPECT_THROW(OrluExtension::MoveToFarAwayPos(nullptr), std::invalid_argument);
    EXPECT_THROW(OrluExtension::MoveBackFromFarAwayPos(nullptr), std::invalid_argument);
}
