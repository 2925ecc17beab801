// Object templates: written from a tree built in code, read back,
// instantiated twice with references kept inside each instance; malformed
// templates fail with clear errors and leave nothing behind (templates of
// the built-in resources folder are tested with the folder).
#include "UiTestSupport.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/core/Serialized.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace uitest;

namespace {
// A component of the kind later issues write: public fields of every kind.
class Holder : public Component {
public:
    // Templates hold these by name, through the pairs given to enumeration() in the registration,
    // so a new value needs its own pair there.
    enum class Mode { Quiet, Loud };
    Ref<Text> label;
    SceneObject* target = nullptr;
    std::vector<Ref<Image>> images;
    int count = 0;
    std::string title;
    Mode mode = Mode::Quiet;
    // Saved as an asset name rather than as sprite data; on reading, the resolver is asked for
    // kind "Sprite" and that name.
    std::shared_ptr<Sprite> icon;
    float limit() const { return m_limit; }
    // Zero is accepted. The check comes before the assignment, so a refused value leaves the old
    // limit in place. The message text matters: a test below looks for it inside the error that
    // instantiate() reports.
    void setLimit(float v) {
        if (v < 0) throw std::invalid_argument("limit must not be negative");
        m_limit = v;
    }
    // Left out of the registration, like labelSeenAtAwake, so neither travels with a template:
    // what an instance shows here comes from its own awake().
    int awakeCount = 0;
    std::string labelSeenAtAwake;
    // Copies the label's text at this moment instead of reading it later, so a test can tell
    // whether the reference and the text behind it were in place before awake ran. With no label
    // the copy stays empty.
    void awake() override {
        ++awakeCount;
        if (label) labelSeenAtAwake = label->text();
    }

private:
    float m_limit = 1;
};
} // namespace

// The strings are the keys under "fields" in the JSON, and the malformed templates below use them,
// so renaming one breaks those cases too. "limit" goes through its getter and setter because the
// member is private, which also means that a loaded value passes the setter's range check.
VESK_SERIALIZED_COMPONENT(Holder, "Tests.Holder") {
    fields.add("label", &Holder::label)
        .add("target", &Holder::target)
        .add("images", &Holder::images)
        .add("count", &Holder::count)
        .add("title", &Holder::title)
        .enumeration("mode", &Holder::mode, {{"Quiet", Holder::Mode::Quiet}, {"Loud", Holder::Mode::Loud}})
        .add("icon", &Holder::icon)
        .add("limit", &Holder::limit, &Holder::setLimit);
}

namespace {
// A rectangle transform that points at another object of its tree (a child).
class AimedTransform : public RectTransform {
public:
    // A plain pointer that owns nothing. On an instance it must lead to that instance's own
    // object, not to the one the template was written from.
    SceneObject* aim = nullptr;
};
} // namespace

VESK_SERIALIZED_COMPONENT(AimedTransform, "Tests.AimedTransform") {
    // One object reference beside two plain values, so the test can check that the plain ones
    // still arrive when the transform also holds a reference.
    fields.add("aim", &AimedTransform::aim)
        .add("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
        .add("anchoredPosition", &RectTransform::anchoredPosition3D, &RectTransform::setAnchoredPosition3D);
}

namespace {
// Holds one sprite and a resolver that knows only that sprite, and builds the sample tree which
// two of the tests write out.
class Templates : public UiTest {
protected:
    Templates() {
        auto tex = std::make_shared<Texture2D>(8, 8);
        tex->setName("icons");
        icon = Sprite::fromTexture(tex);
        icon->setName("icon_ok");
        // Both kind and name must match; anything else gives null, which the reader reports as an
        // asset not found. The lambda captures this and reads icon when called, so it must not
        // outlive the fixture.
        assets = [this](const std::string& kind, const std::string& name) -> std::shared_ptr<Object> {
            if (kind == "Sprite" && name == "icon_ok") return icon;
            return nullptr;
        };
    }

    // Panel (canvas) > Button (image, button, holder) > Label (text); Check (toggle); Group.
    SceneObject* buildPanel() {
        // Five objects in all: Panel, Button, Label, Group and Check. The round-trip test expects
        // that number and repeats the values set here, so a change to this tree has to be made
        // there as well.
        SceneObject* panel = rectObject("Panel");
        panel->setLayer(5);
        auto* canvas = panel->addComponent<Canvas>();
        canvas->setSortingOrder(7);
        auto* scaler = panel->addComponent<CanvasScaler>();
        scaler->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->setReferenceResolution({1080, 1920});
        panel->addComponent<GraphicRaycaster>();
        Image* img = image("Button", panel->transform(), {300, 120}, {0, -200});
        img->setSprite(icon);
        img->setColor(Color(1, 0.5f, 0.25f, 1));
        auto* button = img->sceneObject()->addComponent<Button>();
        button->setTargetGraphic(img);
        SceneObject* labelObj = rectObject("Label", img->transform());
        auto* text = labelObj->addComponent<Text>();
        // Text outside ASCII, so the round trip also covers multi-byte characters.
        text->setText("重试");
        text->setFontSize(32);
        text->setAlignment(TextAnchor::MiddleCenter);
        auto* holder = img->sceneObject()->addComponent<Holder>();
        // These references point down to a child and across to a component on the same object, so
        // the holder's fields can't all be resolved from what lies above it in the tree.
        holder->label = Ref<Text>(text);
        holder->target = labelObj;
        holder->images = {Ref<Image>(img)};
        holder->count = 3;
        // The quote inside the title has to be escaped in the JSON and restored on reading.
        holder->title = "t\"q";
        holder->mode = Holder::Mode::Loud;
        holder->icon = icon;
        holder->setLimit(2.5f);
        // The group is made before Check because the toggle needs the pointer. This gives the tree
        // a reference between siblings, next to the ones that stay within Button.
        SceneObject* groupObj = rectObject("Group", panel->transform());
        auto* group = groupObj->addComponent<ToggleGroup>();
        SceneObject* check = rectObject("Check", panel->transform());
        // Inactive on purpose: the test checks that the flag survives and that find() still
        // reaches the object by name.
        check->setActive(false);
        auto* toggle = check->addComponent<Toggle>();
        toggle->setGroup(group);
        toggle->setIsOnWithoutNotify(false);
        labelObj->getComponent<Text>()->setEnabled(true);
        return panel;
    }

    std::shared_ptr<Sprite> icon;
    AssetResolver assets;
};

// Reads the text under the name "Broken" and returns the message of the TemplateError, dropping
// the template if there is one. Another type of exception isn't caught here and fails the calling
// test.
std::string errorOf(const std::string& text, const AssetResolver& assets = {}) {
    try {
        ObjectTemplate::read(text, assets, "Broken");
    } catch (const TemplateError& e) {
        return e.what();
    }
    // Matches none of the expected fragments and lacks the usual prefix, so a template that is
    // wrongly accepted fails both checks in the caller.
    return "(no error)";
}
} // namespace

TEST_F(Templates, WrittenTreeReadsBackAndInstantiatesTwiceWithOwnReferences) {
    SceneObject* panel = buildPanel();
    const std::string text = ObjectTemplate::write(*panel);
    // Taken after the panel is built, so the comparison below measures read() alone.
    const std::size_t before = World::instance().objectCount();
    auto tpl = ObjectTemplate::read(text, assets, "Prefabs/UI/Panel");
    EXPECT_EQ(tpl->objectCount(), 5u);
    EXPECT_EQ(World::instance().objectCount(), before); // reading builds nothing

    SceneObject* a = tpl->instantiate();
    SceneObject* b = tpl->instantiate();
    // The expected objects are looked up inside inst, so comparing pointers shows that each
    // instance refers to its own parts and not to the other instance or the source panel.
    for (SceneObject* inst : {a, b}) {
        EXPECT_EQ(inst->name(), "Panel(Clone)");
        EXPECT_EQ(inst->layer(), 5);
        ASSERT_NE(inst->getComponent<Canvas>(), nullptr);
        EXPECT_EQ(inst->getComponent<Canvas>()->sortingOrder(), 7);
        EXPECT_EQ(inst->getComponent<CanvasScaler>()->uiScaleMode(), CanvasScaler::ScaleMode::ScaleWithScreenSize);
        Transform* btn = inst->transform()->find("Button");
        ASSERT_NE(btn, nullptr);
        auto* img = btn->sceneObject()->getComponent<Image>();
        // The same sprite object, not a copy: assets are shared between instances, while scene
        // objects are not.
        EXPECT_EQ(img->sprite(), icon);
        EXPECT_EQ(img->color(), Color(1, 0.5f, 0.25f, 1));
        EXPECT_EQ(asRect(btn)->sizeDelta(), glm::vec2(300, 120));
        EXPECT_EQ(asRect(btn)->anchoredPosition(), glm::vec2(0, -200));
        EXPECT_EQ(btn->sceneObject()->getComponent<Button>()->targetGraphic(), img);
        auto* holder = btn->sceneObject()->getComponent<Holder>();
        Transform* label = inst->transform()->find("Button/Label");
        EXPECT_EQ(holder->label.get(), label->sceneObject()->getComponent<Text>());
        EXPECT_EQ(holder->target, label->sceneObject());
        ASSERT_EQ(holder->images.size(), 1u);
        EXPECT_EQ(holder->images[0].get(), img);
        EXPECT_EQ(holder->count, 3);
        EXPECT_EQ(holder->title, "t\"q");
        EXPECT_EQ(holder->mode, Holder::Mode::Loud);
        EXPECT_EQ(holder->icon, icon);
        // Exact comparison works because 2.5, like the colour parts 0.5 and 0.25, has an exact
        // binary form.
        EXPECT_EQ(holder->limit(), 2.5f);
        // Awake ran once, with the fields already set.
        EXPECT_EQ(holder->awakeCount, 1);
        // Needs more than the holder's own fields: the label's Text must have received its string
        // before the holder's awake ran.
        EXPECT_EQ(holder->labelSeenAtAwake, "重试");
        EXPECT_EQ(label->sceneObject()->getComponent<Text>()->alignment(), TextAnchor::MiddleCenter);
        Transform* check = inst->transform()->find("Check");
        EXPECT_FALSE(check->sceneObject()->activeSelf());
        EXPECT_EQ(check->sceneObject()->getComponent<Toggle>()->group(),
                  inst->transform()->find("Group")->sceneObject()->getComponent<ToggleGroup>());
    }
    EXPECT_NE(a->transform()->find("Button"), b->transform()->find("Button"));
    // Saving an instance gives the same text but for the root's name.
    std::string again = ObjectTemplate::write(*a);
    // 12 is the length of "Panel(Clone)". The first match must be the root's name, and if the name
    // were missing, replace() would throw on npos. The full comparison that follows also requires
    // the writer to give the same order and the same ids for both trees.
    again.replace(again.find("Panel(Clone)"), 12, "Panel");
    EXPECT_EQ(again, text);
}

TEST_F(Templates, ATransformThatRefersToItsChildrenFindsTheInstancesOwn) {
    // Transforms usually take their values while the tree is being built;
    // one that refers to objects must wait until they exist.
    SceneObject* frame = SceneObject::create<AimedTransform>("Frame");
    // The cast holds because create<AimedTransform> made this object's transform.
    auto* aimed = static_cast<AimedTransform*>(frame->transform());
    aimed->setSizeDelta({640, 360});
    aimed->setAnchoredPosition({12, -7});
    Image* inner = image("Inner", frame->transform(), {40, 30}, {-5, 9});
    SceneObject* corner = rectObject("Corner", inner->transform());
    rt(corner)->setAnchorMin({1, 1});
    rt(corner)->setAnchorMax({1, 1});
    rt(corner)->setAnchoredPosition({3, 4});
    // Set last, since the corner two levels down has to exist first.
    aimed->aim = corner;
    auto tpl = ObjectTemplate::read(ObjectTemplate::write(*frame), assets);
    SceneObject* inst = tpl->instantiate();
    // The cast is checked here, unlike the one above: it tests that the template kept the
    // transform's type and didn't fall back to a plain RectTransform.
    auto* t = dynamic_cast<AimedTransform*>(inst->transform());
    ASSERT_NE(t, nullptr);
    Transform* c = inst->transform()->find("Inner/Corner");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(t->aim, c->sceneObject());
    // The source tree is still alive, so a reference left pointing at the original would look
    // valid; this rules it out.
    EXPECT_NE(t->aim, corner);
    EXPECT_EQ(t->sizeDelta(), glm::vec2(640, 360));
    EXPECT_EQ(t->anchoredPosition(), glm::vec2(12, -7));
    Transform* in = inst->transform()->find("Inner");
    EXPECT_EQ(asRect(in)->sizeDelta(), glm::vec2(40, 30));
    EXPECT_EQ(asRect(in)->anchoredPosition(), glm::vec2(-5, 9));
    EXPECT_EQ(asRect(c)->anchoredPosition(), glm::vec2(3, 4));
    EXPECT_EQ(asRect(c)->anchorMin(), glm::vec2(1, 1));
}

TEST_F(Templates, InstantiatedUnderAParentTakesItsValuesAsLocal) {
    auto tpl = ObjectTemplate::read(ObjectTemplate::write(*buildPanel()), assets);
    // A plain rectangle object that shares its name with the component class but carries no such
    // component. Its size and its offset of 1000 differ from anything in the panel, so a mix-up of
    // local and world values would show.
    SceneObject* holder = rectObject("Holder");
    rt(holder)->setSizeDelta({500, 500});
    holder->transform()->setPosition({1000, 0, 0});
    SceneObject* inst = tpl->instantiate(holder->transform());
    EXPECT_EQ(inst->transform()->parent(), holder->transform());
    Transform* btn = inst->transform()->find("Button");
    EXPECT_EQ(asRect(btn)->anchoredPosition(), glm::vec2(0, -200));
}

// Each text is read with the fixture's resolver, and the message must contain the expected
// fragment, begin with the template's name and leave the object count as it was.
TEST_F(Templates, MalformedTemplatesGiveClearErrors) {
    struct Case {
        const char* text;
        // A fragment searched for anywhere in the message, so a case can pin just the path, just
        // the reason, or both.
        const char* error;
    };
    // The entries run roughly from the outer structure inwards: syntax, version, root, components,
    // field values, references, assets. Component indices in the paths count from zero. Ids appear
    // just where something refers to them or where they clash, as with id 1 given to both A and
    // its child B.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"root": {"name": "A"}})", "missing \"version\""},
        {R"({"version": 9, "root": {"name": "A"}})", "unsupported version"},
        {R"({"version": 1})", "missing \"root\""},
        {R"({"version": 1, "root": {}})", "\"Broken\": root: missing \"name\""},
        {R"({"version": 1, "root": {"name": "A", "childs": []}})", "unknown key \"childs\""},
        {R"({"version": 1, "root": {"name": "A", "components": [{"type": "Engine.UI.Nope"}]}})",
         "root/components[0]: unknown type \"Engine.UI.Nope\""},
        {R"({"version": 1, "root": {"name": "A", "components": [{"fields": {}}]}})",
         "root/components[0]: missing \"type\""},
        {R"({"version": 1, "root": {"name": "A", "components": [{"type": "Engine.UI.RectTransform"}]}})",
         "is a transform; it goes in \"transform\""},
        {R"({"version": 1, "root": {"name": "A", "transform": {"type": "Engine.UI.Image"}}})",
         "is not a transform type"},
        {R"({"version": 1, "root": {"name": "A", "components": [{"type": "Engine.UI.Image", "fields": {"colour": [1,1,1,1]}}]}})",
         "root/components[0] (Engine.UI.Image) field \"colour\": unknown field of Engine.UI.Image"},
        {R"({"version": 1, "root": {"name": "A", "components": [{"type": "Engine.UI.Image", "fields": {"color": [1,1]}}]}})",
         "field \"color\": expected an array of 4 numbers"},
        {R"({"version": 1, "root": {"name": "A", "components": [{"type": "Engine.UI.Image", "fields": {"type": "Round"}}]}})",
         "field \"type\": expected one of Simple, Sliced, Tiled, Filled"},
        {R"({"version": 1, "root": {"name": "A", "components": [{"type": "Tests.Holder", "fields": {"label": {"ref": 42}}}]}})",
         "field \"label\": refers to id 42, which is not in the template"},
        {R"({"version": 1, "root": {"id": 1, "name": "A", "components": [{"type": "Tests.Holder", "fields": {"label": {"ref": 1}}}]}})",
         "refers to id 1, a scene object; a Engine.UI.Text is expected"},
        {R"({"version": 1, "root": {"name": "A", "components": [{"id": 2, "type": "Engine.UI.Image"}, {"type": "Tests.Holder", "fields": {"label": {"ref": 2}}}]}})",
         "refers to id 2, which is not a Engine.UI.Text"},
        {R"({"version": 1, "root": {"name": "A", "components": [{"type": "Tests.Holder", "fields": {"target": {"ref": 3}}}]}})",
         "which is not in the template"},
        {R"({"version": 1, "root": {"name": "A", "components": [{"type": "Tests.Holder", "fields": {"icon": {"asset": "missing"}}}]}})",
         "asset \"missing\" of kind Sprite not found"},
        {R"({"version": 1, "root": {"name": "A", "components": [{"type": "Tests.Holder", "fields": {"count": 1.5}}]}})",
         "field \"count\": expected an integer"},
        {R"({"version": 1, "root": {"id": 1, "name": "A", "children": [{"id": 1, "name": "B"}]}})",
         "id 1 is used twice"},
        {R"({"version": 1, "root": {"name": "A", "layer": 40}})", "\"layer\" must be an integer from 0 to 31"},
    };
    const std::size_t before = World::instance().objectCount();
    for (const Case& c : cases) {
        std::string err = errorOf(c.text, assets);
        EXPECT_NE(err.find(c.error), std::string::npos) << c.text << "\n -> " << err;
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(err.rfind("object template \"Broken\"", 0), 0u) << err;
    }
    EXPECT_EQ(World::instance().objectCount(), before);
}

TEST_F(Templates, AFieldThatRefusesItsValueLeavesNoHalfBuiltObjects) {
    // Reading succeeds, and sits outside the try, because -1 is a well-formed number; it is
    // refused later, when instantiate() hands it to setLimit.
    auto tpl = ObjectTemplate::read(
        R"({"version": 1, "root": {"name": "A", "children": [{"name": "B", "components": [
            {"type": "Tests.Holder", "fields": {"limit": -1}}]}]}})");
    // Counted after the read and before the attempt, so whatever the failed build made must be
    // gone again for the numbers to agree.
    const std::size_t before = World::instance().objectCount();
    try {
        tpl->instantiate();
        ADD_FAILURE() << "no error";
    } catch (const TemplateError& e) {
        // The setter throws std::invalid_argument, yet a TemplateError is caught here: the
        // original message has to be carried over, together with the type of the component that
        // refused the value.
        EXPECT_NE(std::string(e.what()).find("limit must not be negative"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Tests.Holder"), std::string::npos) << e.what();
    }
    EXPECT_EQ(World::instance().objectCount(), before);
    // The fault lies in child B, but the root must not remain either.
    EXPECT_EQ(World::instance().find("A"), nullptr);
}

TEST_F(Templates, WriterRefusesUnregisteredComponentsAndDropsOutsideReferences) {
    SceneObject* outside = SceneObject::create("Outside");
    SceneObject* root = rectObject("Root");
    // Outside is not a descendant of Root, so the template has no object this reference could
    // name.
    root->addComponent<Holder>()->target = outside;
    std::vector<std::string> warnings;
    std::string text = ObjectTemplate::write(*root, warnings);
    // Stops the test if the count is wrong, since the next line reads warnings[0].
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("outside the tree"), std::string::npos);
    // The key stays, with null as its value. The match includes the space after the colon, so it
    // depends on how the writer lays out its JSON.
    EXPECT_NE(text.find("\"target\": null"), std::string::npos);

    struct Unsaved : Component {};
    // The same tree was written without an error just above, so the failure expected now comes
    // from this component. A lost reference costs a warning, while a component that can't be saved
    // stops the write.
    root->addComponent<Unsaved>();
    try {
        ObjectTemplate::write(*root);
        ADD_FAILURE() << "no error";
    } catch (const TemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("has no serialized fields registered"), std::string::npos);
    }
}
