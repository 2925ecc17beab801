// Saved values of a template: set in the order the type declares its
// fields, each instance given its own copy, values that need a wide
// alignment handed over aligned, and everything a template holds (assets
// included) released with the template.
#include "UiTestSupport.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/core/Serialized.h"
#include "engine/render/Sprite.h"

#include <cstdint>

using namespace uitest;

namespace {
// Four floats that must sit on a 16-byte boundary.
struct alignas(16) Wide {
    float v[4] = {0, 0, 0, 0};
};
} // namespace

template <>
struct engine::FloatTuple<Wide> {
    static constexpr int size = 4;
    static void get(const Wide& w, float* out) {
        for (int i = 0; i < 4; ++i) out[i] = w.v[i];
    }
    static Wide make(const float* in) {
        Wide w;
        for (int i = 0; i < 4; ++i) w.v[i] = in[i];
        return w;
    }
};

namespace {
// Notes the order its setters run in, and whether the wide value arrived aligned.
class Recorder : public Component {
public:
    std::vector<std::string> calls;
    bool wideAligned = false;

    int count() const { return m_count; }
    void setCount(int v) {
        calls.push_back("count");
        m_count = v;
    }
    const Wide& wide() const { return m_wide; }
    void setWide(const Wide& w) {
        calls.push_back("wide");
        wideAligned = reinterpret_cast<std::uintptr_t>(&w) % alignof(Wide) == 0;
        m_wide = w;
    }
    const std::string& title() const { return m_title; }
    void setTitle(std::string v) {
        calls.push_back("title");
        m_title = std::move(v);
    }
    std::shared_ptr<Sprite> icon() const { return m_icon; }
    void setIcon(std::shared_ptr<Sprite> v) {
        calls.push_back("icon");
        m_icon = std::move(v);
    }
    const std::vector<int>& steps() const { return m_steps; }
    void setSteps(std::vector<int> v) {
        calls.push_back("steps");
        m_steps = std::move(v);
    }

private:
    int m_count = 0;
    Wide m_wide;
    std::string m_title;
    std::shared_ptr<Sprite> m_icon;
    std::vector<int> m_steps;
};
} // namespace

namespace {
// Another type with a field of the same name.
class Counter : public Component {
public:
    int count = 0;
};
} // namespace

VESK_SERIALIZED_COMPONENT(Counter, "Tests.Counter") { fields.add("count", &Counter::count); }

VESK_SERIALIZED_COMPONENT(Recorder, "Tests.Recorder") {
    fields.add("count", &Recorder::count, &Recorder::setCount)
        .add("wide", &Recorder::wide, &Recorder::setWide)
        .add("title", &Recorder::title, &Recorder::setTitle)
        .add("icon", &Recorder::icon, &Recorder::setIcon)
        .add("steps", &Recorder::steps, &Recorder::setSteps);
}

namespace {
class TemplateValues : public UiTest {};

// The fields in the file in the reverse of their declared order; the title
// is longer than a string keeps inline.
constexpr const char* kText = R"({"version": 1, "root": {"name": "Top", "children": [
    {"name": "A", "components": [{"type": "Tests.Recorder", "fields": {
        "steps": [3, 1, 2], "icon": {"asset": "bell"}, "title": "a title of thirty-two characters",
        "wide": [0.5, 1.5, 2.5, 3.5], "count": 7}}]},
    {"name": "B", "components": [{"type": "Tests.Recorder", "fields": {"wide": [4, 3, 2, 1], "count": -2}}]},
    {"name": "C", "components": [{"type": "Tests.Recorder", "fields": {"count": 11, "wide": [9, 8, 7, 6]}}]},
    {"name": "D", "components": [{"type": "Tests.Recorder", "fields": {"wide": [4, 3, 2, 1], "count": -2}}]},
    {"name": "E", "components": [{"type": "Tests.Counter", "fields": {"count": 5}}]},
    {"name": "F", "components": [{"type": "Tests.Recorder", "fields": {"count": 5}}]}]}})";
} // namespace

TEST_F(TemplateValues, AreSetInDeclaredOrderAlignedAndReleasedWithTheTemplate) {
    std::weak_ptr<Sprite> watched;
    {
        auto sprite = Sprite::fromTexture(std::make_shared<Texture2D>(4, 4));
        sprite->setName("bell");
        watched = sprite;
        AssetResolver assets = [sprite](const std::string& kind, const std::string& name) -> std::shared_ptr<Object> {
            return kind == "Sprite" && name == "bell" ? sprite : nullptr;
        };
        auto tpl = ObjectTemplate::read(kText, assets, "Recorders");
        SceneObject* first = tpl->instantiate();
        SceneObject* second = tpl->instantiate();
        for (SceneObject* inst : {first, second}) {
            auto* a = inst->transform()->find("A")->sceneObject()->getComponent<Recorder>();
            auto* b = inst->transform()->find("B")->sceneObject()->getComponent<Recorder>();
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(a->calls, (std::vector<std::string>{"count", "wide", "title", "icon", "steps"}));
            EXPECT_EQ(b->calls, (std::vector<std::string>{"count", "wide"}));
            EXPECT_TRUE(a->wideAligned);
            EXPECT_TRUE(b->wideAligned);
            EXPECT_EQ(a->count(), 7);
            EXPECT_EQ(b->count(), -2);
            EXPECT_EQ(a->wide().v[0], 0.5f);
            EXPECT_EQ(a->wide().v[3], 3.5f);
            EXPECT_EQ(b->wide().v[0], 4.0f);
            EXPECT_EQ(b->wide().v[3], 1.0f);
            EXPECT_EQ(a->title(), "a title of thirty-two characters");
            EXPECT_EQ(a->icon(), sprite);
            EXPECT_EQ(a->steps(), (std::vector<int>{3, 1, 2}));
            EXPECT_EQ(b->title(), "");
            EXPECT_EQ(b->icon(), nullptr);
            // C saves the same fields as B, with values of its own.
            auto* c = inst->transform()->find("C")->sceneObject()->getComponent<Recorder>();
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->calls, (std::vector<std::string>{"count", "wide"}));
            EXPECT_TRUE(c->wideAligned);
            EXPECT_EQ(c->count(), 11);
            EXPECT_EQ(c->wide().v[0], 9.0f);
            EXPECT_EQ(c->wide().v[3], 6.0f);
            // D saves what B saves, in the same words.
            auto* d = inst->transform()->find("D")->sceneObject()->getComponent<Recorder>();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->calls, (std::vector<std::string>{"count", "wide"}));
            EXPECT_TRUE(d->wideAligned);
            EXPECT_EQ(d->count(), -2);
            EXPECT_EQ(d->wide().v[0], 4.0f);
            EXPECT_EQ(d->wide().v[3], 1.0f);
            // E and F save the same text for components of two types.
            auto* e = inst->transform()->find("E")->sceneObject()->getComponent<Counter>();
            auto* f = inst->transform()->find("F")->sceneObject()->getComponent<Recorder>();
            ASSERT_NE(e, nullptr);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(e->count, 5);
            EXPECT_EQ(f->count(), 5);
            EXPECT_EQ(f->calls, (std::vector<std::string>{"count"}));
        }
        // Each instance has its own copies: changing one leaves the other and the template as they were.
        auto* a1 = first->transform()->find("A")->sceneObject()->getComponent<Recorder>();
        a1->setTitle("changed");
        a1->setSteps({});
        auto* a2 = second->transform()->find("A")->sceneObject()->getComponent<Recorder>();
        EXPECT_EQ(a2->title(), "a title of thirty-two characters");
        EXPECT_EQ(a2->steps(), (std::vector<int>{3, 1, 2}));
        SceneObject* third = tpl->instantiate();
        auto* a3 = third->transform()->find("A")->sceneObject()->getComponent<Recorder>();
        EXPECT_EQ(a3->title(), "a title of thirty-two characters");
        EXPECT_EQ(a3->steps(), (std::vector<int>{3, 1, 2}));
        for (SceneObject* inst : {first, second, third}) destroyImmediate(inst);
        World::instance().endOfFrame();  // the destroyed objects are let go
        EXPECT_FALSE(watched.expired()); // the template still holds it
    }
    // The template is gone, and with it its saved values.
    EXPECT_TRUE(watched.expired());
}

TEST_F(TemplateValues, ATemplateWithoutFieldsInstantiates) {
    auto tpl = ObjectTemplate::read(R"({"version": 1, "root": {"name": "Bare", "children": [{"name": "Leaf"}]}})");
    SceneObject* inst = tpl->instantiate();
    EXPECT_EQ(inst->name(), "Bare(Clone)");
    ASSERT_NE(inst->transform()->find("Leaf"), nullptr);
}

TEST_F(TemplateValues, ObjectsKeepTheirTagsActiveFlagsAndChildOrder) {
    auto tpl = ObjectTemplate::read(R"({"version": 1, "root": {"name": "Top", "tag": "Menu", "children": [
        {"name": "First", "tag": "玩家"}, {"name": "Second", "active": false},
        {"name": "Third", "tag": "Untagged", "children": [{"name": "Leaf", "tag": "Leaf"}]}]}})");
    SceneObject* inst = tpl->instantiate();
    EXPECT_EQ(inst->tag(), "Menu");
    const auto& children = inst->transform()->children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->sceneObject()->name(), "First");
    EXPECT_EQ(children[1]->sceneObject()->name(), "Second");
    EXPECT_EQ(children[2]->sceneObject()->name(), "Third");
    EXPECT_EQ(children[0]->sceneObject()->tag(), "玩家");
    EXPECT_EQ(children[1]->sceneObject()->tag(), "Untagged");
    EXPECT_EQ(children[2]->sceneObject()->tag(), "Untagged");
    EXPECT_TRUE(children[0]->sceneObject()->activeSelf());
    EXPECT_FALSE(children[1]->sceneObject()->activeSelf());
    EXPECT_FALSE(children[1]->sceneObject()->activeInHierarchy());
    EXPECT_TRUE(children[2]->sceneObject()->activeInHierarchy());
    ASSERT_EQ(children[2]->childCount(), 1);
    EXPECT_EQ(children[2]->child(0)->sceneObject()->tag(), "Leaf");
}
