// Scene objects as the scripts of screens use them: re-parenting a stretched
// panel whose children hang from its corners, copies under a parent (local
// or world values kept), object templates made from Lua, and components
// found and added by class table or by name.
#include "support/framework/LuaHostFixture.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using engine::SceneObject;
using engine::ui::RectTransform;
using vesk::testing::LuaHostTest;

namespace scene_objects_lua {

// A component class whose name without namespace is also "Image".
class OtherImage : public engine::Component {};

class SceneObjectsFromLua : public LuaHostTest {
protected:
    SceneObjectsFromLua() { initHost(); }
    static RectTransform* rect(const std::string& name) {
        return static_cast<RectTransform*>(SceneObject::create<RectTransform>(name)->transform());
    }
};

// A 1080 x 1920 screen rectangle, a panel stretched over its parent with an
// off-centre pivot, and a close button hanging 20 px in from the panel's top
// right corner. The panel starts as a root (no parent rectangle: it has no
// size) and is then put under the screen. Worked by hand:
//   screen rect (-540, -960, 1080, 1920); panel size (1080, 1920), pivot
//   (0.25, 0.75): its rect (-270, -1440, 1080, 1920), its anchor point in
//   the screen (-540 + 270, -960 + 1440) = (-270, 480).
//   Close: anchors (1, 1), so its anchor point in the panel is the panel's
//   top right corner (810, 480); anchored (-20, -20) puts it at (790, 460).
TEST_F(SceneObjectsFromLua, AReparentedPanelLaysOutItsChildrenAgain) {
    struct Case {
        bool worldStays;
        float panelAnchoredX, panelAnchoredY; // of the panel under the screen
        float closeWorldX, closeWorldY;
    };
    const Case cases[] = {
        // Local values kept: the panel keeps its anchored (0, 0) and fills the
        // screen; the close button sits 20 px in from the screen's corner.
        {false, 0, 0, 520, 940},
        // World position kept: the panel stays at the world origin, so its
        // anchored position is (0, 0) - (-270, 480); the close button follows
        // the panel's corner, (0, 0) + (790, 460).
        {true, 270, -480, 790, 460},
    };
    for (const Case& c : cases) {
        RectTransform* screen = rect("Screen");
        screen->setSizeDelta({1080, 1920});
        lua().setGlobal("screen", screen);
        lua().setGlobal("stays", c.worldStays);
        RectTransform* panel = rect("Panel");
        RectTransform* close = rect("Close");
        close->setParent(panel, false);
        lua().setGlobal("panel", panel);
        lua().setGlobal("close", close);
        check(R"(
            local V2 = Engine.Vector2
            panel.anchorMin = V2(0, 0)
            panel.anchorMax = V2(1, 1)
            panel.sizeDelta = V2(0, 0)
            panel.pivot = V2(0.25, 0.75)
            close.anchorMin = V2(1, 1)
            close.anchorMax = V2(1, 1)
            close.pivot = V2(0.8, 0.6)
            close.sizeDelta = V2(40, 30)
            close.anchoredPosition = V2(-20, -20)
            panel:SetParent(screen, stays)
            local a = close.anchoredPosition
            assert(a.x == -20 and a.y == -20, 'close anchored ' .. a.x .. ', ' .. a.y)
            local l = close.localPosition
            assert(l.x == 790 and l.y == 460, 'close local ' .. l.x .. ', ' .. l.y)
            local r = panel.rect
            assert(r.x == -270 and r.y == -1440 and r.width == 1080 and r.height == 1920)
        )");
        EXPECT_EQ(panel->anchoredPosition(), glm::vec2(c.panelAnchoredX, c.panelAnchoredY)) << c.worldStays;
        EXPECT_EQ(glm::vec2(close->position()), glm::vec2(c.closeWorldX, c.closeWorldY)) << c.worldStays;
        engine::destroyImmediate(screen->sceneObject());
    }
}

// A copy under a parent at (100, 0, 0) with scale 2 of an original at the
// world's (10, 0, 0) with scale 1: local values kept give local (10, 0, 0)
// and scale 1 (world (120, 0, 0)); world values kept give local
// ((10 - 100) / 2, 0, 0) = (-45, 0, 0) and scale 0.5.
TEST_F(SceneObjectsFromLua, CopiesUnderAParentKeepLocalValuesUnlessAsked) {
    SceneObject* original = SceneObject::create("Original");
    original->transform()->setPosition({10, 0, 0});
    SceneObject* parent = SceneObject::create("Parent");
    parent->transform()->setPosition({100, 0, 0});
    parent->transform()->setLocalScale({2, 2, 2});
    lua().setGlobal("original", original);
    lua().setGlobal("parent", parent->transform());
    check(R"(
        local local_ = Engine.Object.Instantiate(original, parent)
        assert(rawequal(local_.transform.parent, parent) and local_.name == 'Original(Clone)')
        local p, s = local_.transform.localPosition, local_.transform.localScale
        assert(p.x == 10 and p.y == 0 and s.x == 1, 'local ' .. p.x .. ' scale ' .. s.x)
        assert(local_.transform.position.x == 120)
        local world = Engine.Object.Instantiate(original, parent, true)
        p, s = world.transform.localPosition, world.transform.localScale
        assert(p.x == -45 and s.x == 0.5, 'world ' .. p.x .. ' scale ' .. s.x)
        assert(world.transform.position.x == 10)
        local root = Engine.Object.Instantiate(original)
        assert(root.transform.parent == nil and root.transform.position.x == 10)
    )");
}

// A rect transform hanging from its parent's top left corner, copied under a
// holder, keeps its anchored values.
TEST_F(SceneObjectsFromLua, ARectCopyUnderAHolderKeepsItsAnchoredValues) {
    RectTransform* holder = rect("Holder");
    holder->setSizeDelta({500, 300});
    holder->setPosition({1000, 0, 0});
    RectTransform* cell = rect("Cell");
    cell->setAnchorMin({0, 1});
    cell->setAnchorMax({0, 1});
    cell->setPivot({0, 1});
    cell->setSizeDelta({100, 40});
    cell->setAnchoredPosition({15, -25});
    lua().setGlobal("cell", cell->sceneObject());
    lua().setGlobal("holder", holder);
    check(R"(
        local copy = Engine.Object.Instantiate(cell, holder).transform
        local a = copy.anchoredPosition
        assert(a.x == 15 and a.y == -25, 'anchored ' .. a.x .. ', ' .. a.y)
        -- Holder rect (-250, -150, 500, 300); the cell hangs from its top
        -- left corner (-250, 150).
        local l = copy.localPosition
        assert(l.x == -235 and l.y == 125, 'local ' .. l.x .. ', ' .. l.y)
    )");
}

TEST_F(SceneObjectsFromLua, ObjectTemplatesAreMadeFromLua) {
    SceneObject* card = SceneObject::create<RectTransform>("Card");
    static_cast<RectTransform*>(card->transform())->setAnchoredPosition({0, -200});
    SceneObject* label = SceneObject::create<RectTransform>("Label");
    label->transform()->setParent(card->transform(), false);
    label->addComponent<engine::ui::Text>()->setText("卡片");
    auto tpl = engine::ObjectTemplate::read(engine::ObjectTemplate::write(*card), {}, "Prefabs/Card");
    engine::destroyImmediate(card);
    RectTransform* holder = rect("Holder");
    holder->setSizeDelta({600, 800});
    lua().setGlobal("tpl", tpl);
    lua().setGlobal("holder", holder);
    check(R"(
        local a = Engine.Object.Instantiate(tpl)
        assert(a.name == 'Card(Clone)' and a.transform.parent == nil)
        local b = Engine.Object.Instantiate(tpl, holder)
        assert(rawequal(b.transform.parent, holder))
        assert(b.transform.anchoredPosition.y == -200)
        local text = b:GetComponentAtPath('Label', 'Text')
        assert(text ~= nil and text.text == '卡片')
    )");
}

TEST_F(SceneObjectsFromLua, ComponentsByClassTableOrByName) {
    SceneObject* root = SceneObject::create<RectTransform>("Root");
    SceneObject* icon = SceneObject::create<RectTransform>("Icon");
    icon->transform()->setParent(root->transform(), false);
    auto* img = icon->addComponent<engine::ui::Image>();
    lua().setGlobal("root", root);
    lua().setGlobal("icon", icon);
    lua().setGlobal("img", img);
    check(R"(
        local UI = Engine.UI
        assert(rawequal(icon:GetComponent(UI.Image), img), 'by class table')
        assert(rawequal(icon:GetComponent(UI.Graphic), img), 'by a base class table')
        assert(rawequal(icon:GetComponent('Image'), img), 'by short name')
        assert(rawequal(icon:GetComponent('Engine.UI.Image'), img), 'by full name')
        assert(icon:GetComponent(UI.Text) == nil and icon:GetComponent('Text') == nil)
        assert(rawequal(icon:GetComponent(UI.RectTransform), icon.transform))
        assert(rawequal(root:GetComponentAtPath('Icon', 'Image'), img), 'short name at a path')
        assert(rawequal(root.transform:GetComponentAtPath('Icon', 'Graphic'), img), 'a base by short name')
        assert(rawequal(root:GetComponentAtPath('Icon', 'Engine.UI.Image'), img))
        assert(root:GetComponentAtPath('Icon', 'Imag') == nil and root:GetComponentAtPath('Icon', 'UI.Image') == nil)
        local text = root:AddComponent(UI.Text)
        assert(rawequal(root:GetComponent('Text'), text) and text.sceneObject.name == 'Root')
        local second = root:AddComponent('Engine.UI.Image')
        assert(rawequal(root:GetComponent(UI.Image), second))
    )");
    EXPECT_EQ(root->components().size(), 3u);
    checkError("root:AddComponent(Engine.UI.RectTransform)", "an object has exactly one transform");
    checkError("root:AddComponent('NoSuchThing')", "no component class named 'NoSuchThing'");
    checkError("root:AddComponent(42)", "a class table or a class name expected, got number");
    checkError("root:GetComponent({})", "a class table or a class name expected, got table");
    checkError("root:AddComponent(Engine.Vector3)", "is no component class that can be made");
}

TEST_F(SceneObjectsFromLua, AShortNameOfTwoClassesIsRefused) {
    engine::TypeInfo info;
    info.fullName = "SceneObjectsTests.Image";
    info.type = typeid(OtherImage);
    info.factory = [] { return std::static_pointer_cast<void>(std::make_shared<OtherImage>()); };
    info.casts[typeid(engine::Component)] = [](const std::shared_ptr<void>& p) {
        return std::static_pointer_cast<void>(
            std::static_pointer_cast<engine::Component>(std::static_pointer_cast<OtherImage>(p)));
    };
    if (!engine::TypeRegistry::instance().find(info.fullName)) engine::TypeRegistry::instance().add(info);
    lua().setGlobal("go", SceneObject::create<RectTransform>("Go"));
    checkError("go:AddComponent('Image')", "the component name 'Image' is ambiguous");
    check("assert(go:AddComponent('Engine.UI.Image') ~= nil, 'the full name still works')");
}

} // namespace scene_objects_lua
