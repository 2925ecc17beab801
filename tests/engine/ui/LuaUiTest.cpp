// The engine UI types as scripts see them: rect transforms, images, texts,
// buttons with ordered listeners, toggles, canvases and raycasts.
#include "UiTestSupport.h"

#include "support/engine/LuaScripts.h"

#include "engine/lua/Lua.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace uitest;

namespace {
// Hands native UI objects to Lua as globals, lets scripts read, change and call them, and checks
// the outcome from both sides. Scripts collect what their listeners hear in global tables, which
// outlive the chunk that made them, so later chunks and the C++ checks can read them back as
// joined strings. Tests that tap or raycast first tick once after building the scene, because a
// graphic is not hit before its canvas has been updated. Listeners must be added, and their tables
// created, before the input that fires them is played.
class LuaUi : public UiTest, public vesk::testing::LuaStateScripts {};
} // namespace

TEST_F(LuaUi, ScriptsDriveRectTransformsGraphicsAndControls) {
    eventSystem();
    Canvas* c = overlayCanvas("Canvas");
    Image* img = image("Img", c->transform(), {200, 100});
    auto* button = img->sceneObject()->addComponent<Button>();
    auto* text = rectObject("Label", img->transform())->addComponent<Text>();
    auto* toggle = rectObject("Check", c->transform())->addComponent<Toggle>();
    tick();
    lua().setGlobal("img", img);
    lua().setGlobal("button", button);
    lua().setGlobal("text", text);
    lua().setGlobal("toggle", toggle);
    lua().setGlobal("canvas", c);
    // Corner 1 is on the left: the canvas centre 540, plus the anchored 10, less half the width of
    // 200, makes 450. A fill amount of 2 is held to 1. Three characters at size 20 measure 60 by
    // 20. A listener can be removed by its function or by the id that adding it returned, the one
    // way left for the unnamed function here. The new toggle starts on, so setting isOn to false
    // is a change and is heard, while the silent setter after it is not.
    check(R"(
        local V2 = Engine.Vector2
        local rt = img.rectTransform
        assert(rt.sizeDelta.x == 200 and rt.sizeDelta.y == 100)
        rt.anchoredPosition = V2(10, -20)
        assert(rt.anchoredPosition.y == -20)
        assert(rt.rect.width == 200)
        local corners = rt:GetWorldCorners()
        assert(#corners == 4 and corners[1].x == 540 + 10 - 100)
        img.color = Engine.Color(1, 0, 0, 0.5)
        assert(img.color.a == 0.5)
        img.fillAmount = 2
        assert(img.fillAmount == 1)
        img.type = Engine.UI.Image.Type.Filled
        assert(img.material == Engine.UI.Graphic.defaultGraphicMaterial)
        text.text = "abc"
        text.fontSize = 20
        assert(text.preferredWidth == 60 and text.preferredHeight == 20)
        order = {}
        local function first() order[#order + 1] = "first" end
        button.onClick:AddListener(first)
        local id = button.onClick:AddListener(function() order[#order + 1] = "second" end)
        button.onClick:Invoke()
        button.onClick:RemoveListener(first)
        button.onClick:Invoke()
        button.onClick:RemoveListener(id)
        assert(button.onClick.listenerCount == 0)
        changes = {}
        toggle.onValueChanged:AddListener(function(on) changes[#changes + 1] = tostring(on) end)
        toggle.isOn = false
        toggle:SetIsOnWithoutNotify(true)
        assert(toggle.isOn)
        assert(canvas.isRootCanvas and canvas.renderMode == Engine.UI.RenderMode.ScreenSpaceOverlay)
        canvas.sortingOrder = 3
        local e = Engine.UI.EventSystem.current
        assert(e ~= nil and e.pixelDragThreshold == 10)
    )");
    // The first invoke runs both listeners in the order they were added; the second comes after
    // "first" was removed.
    EXPECT_EQ(lua().run("return table.concat(order, ',')")[0].as<std::string>(), "first,second,second");
    // One entry: switching back on went through the setter that does not notify.
    EXPECT_EQ(lua().run("return table.concat(changes, ',')")[0].as<std::string>(), "false");
    // Set by the script and read here from the native object: the global is the canvas itself, not
    // a copy of its values.
    EXPECT_EQ(c->sortingOrder(), 3);
    EXPECT_EQ(img->color(), Color(1, 0, 0, 0.5f));
}

TEST_F(LuaUi, ButtonClicksByTapReachScriptListenersInOrder) {
    eventSystem();
    Canvas* c = overlayCanvas("Canvas");
    Image* img = image("Img", c->transform(), {200, 100});
    auto* button = img->sceneObject()->addComponent<Button>();
    // Added before the script's listener, so it must run first. It writes to the global table
    // order, which has to exist by the time of the click, not yet here.
    button->onClick()->addListener([this] { lua().run("order[#order + 1] = 'native'"); });
    tick();
    lua().setGlobal("button", button);
    // The raycast below must give back this very object under rawequal, not merely one that
    // compares equal.
    lua().setGlobal("buttonObject", button->sceneObject());
    // Gives scripts a pointer event with just its position filled in. The shared pointer keeps the
    // event alive in Lua after this function has returned.
    lua().function("pointerAt", [](float x, float y) {
        auto e = std::make_shared<PointerEventData>();
        e->position = {x, y};
        return e;
    });
    check("order = {} button.onClick:AddListener(function() order[#order + 1] = 'script' end)");
    Input::injectTouch(0, TouchPhase::Began, {540, 960});
    Input::injectTouch(0, TouchPhase::Ended, {540, 960});
    // A press and release injected together play over two frames, so one tick would stop before
    // the click.
    ticks(2);
    EXPECT_EQ(lua().run("return table.concat(order, ',')")[0].as<std::string>(), "native,script");
    // Not interactable: no click.
    button->setInteractable(false);
    Input::injectTouch(0, TouchPhase::Began, {540, 960});
    Input::injectTouch(0, TouchPhase::Ended, {540, 960});
    ticks(2);
    // Still the two entries of the first tap; a click let through would have made four.
    EXPECT_EQ(lua().run("return #order")[0].as<int>(), 2);
    // Raycasts from scripts.
    check(R"(
        local e = Engine.UI.EventSystem.current
        local hits = e:RaycastAll(pointerAt(540, 960))
        assert(#hits == 1 and rawequal(hits[1].gameObject, buttonObject) and hits[1].depth >= 0)
    )");
}

// Two toggles of a group that cannot switch off, tapped: the selected one
// stays on and its listener hears true; the other takes over, the first
// hearing false before the second hears true.
TEST_F(LuaUi, TogglesOfAGroupThatCannotSwitchOffAnswerEveryTap) {
    eventSystem();
    Canvas* c = overlayCanvas("Canvas");
    auto* group = rectObject("Tabs", c->transform())->addComponent<ToggleGroup>();
    // With the canvas centre at 540, 960 the two toggles sit at 240, 960 and 840, 960. They are
    // 200 wide, so they do not overlap and a tap reaches one of them.
    Image* left = image("Left", c->transform(), {200, 100}, {-300, 0});
    Image* right = image("Right", c->transform(), {200, 100}, {300, 0});
    auto* a = left->sceneObject()->addComponent<Toggle>();
    auto* b = right->sceneObject()->addComponent<Toggle>();
    // A new toggle starts on. Switching this one off before it joins leaves a as the one selected
    // toggle in the group.
    b->setIsOnWithoutNotify(false);
    a->setGroup(group);
    b->setGroup(group);
    tick();
    lua().setGlobal("a", a);
    lua().setGlobal("b", b);
    // Listeners are added after the group is set up, so heard holds nothing but the answers to the
    // taps.
    check(R"(
        heard = {}
        a.onValueChanged:AddListener(function(on) heard[#heard + 1] = 'a=' .. tostring(on) end)
        b.onValueChanged:AddListener(function(on) heard[#heard + 1] = 'b=' .. tostring(on) end)
    )");
    // A whole tap, with a frame for the press and one for the release.
    auto tap = [this](glm::vec2 p) {
        Input::injectTouch(0, TouchPhase::Began, p);
        Input::injectTouch(0, TouchPhase::Ended, p);
        ticks(2);
    };
    // The tap asks the selected toggle to switch off. The group refuses, and the listener still
    // hears the value it stays at, true.
    tap({540 - 300, 960});
    EXPECT_EQ(lua().run("return table.concat(heard, ',')")[0].as<std::string>(), "a=true");
    EXPECT_TRUE(a->isOn());
    tap({540 + 300, 960});
    // The earlier entry stays in front, so this tap added two: a going off, then b coming on.
    EXPECT_EQ(lua().run("return table.concat(heard, ',')")[0].as<std::string>(), "a=true,a=false,b=true");
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    // Turned off without notifying, the last one on still stays on, silently.
    b->setIsOnWithoutNotify(false);
    EXPECT_TRUE(b->isOn());
    // Still three: neither the attempt to switch off nor the group's refusal was heard.
    EXPECT_EQ(lua().run("return #heard")[0].as<int>(), 3);
}

// Every member of the UI types answers under its name. A member whose value
// is nil is told from a missing one by writing it back: only a missing
// member raises "has no member".
TEST_F(LuaUi, EveryUiMemberIsReachable) {
    eventSystem();
    Canvas* c = overlayCanvas("Canvas");
    // Scaler, group and raycaster share the canvas's own object. The raycaster is fetched, not
    // added, since it is already there.
    lua().setGlobal("scaler", c->sceneObject()->addComponent<CanvasScaler>());
    lua().setGlobal("cg", c->sceneObject()->addComponent<CanvasGroup>());
    lua().setGlobal("gr", c->sceneObject()->getComponent<GraphicRaycaster>());
    Image* img = image("Img", c->transform(), {200, 100});
    auto* button = img->sceneObject()->addComponent<Button>();
    auto* raw = rectObject("Raw", c->transform())->addComponent<RawImage>();
    auto* text = rectObject("Label", img->transform())->addComponent<Text>();
    auto* toggle = rectObject("Check", c->transform())->addComponent<Toggle>();
    auto* group = rectObject("Group", c->transform())->addComponent<ToggleGroup>();
    tick();
    lua().setGlobal("canvas", c);
    lua().setGlobal("img", img);
    lua().setGlobal("button", button);
    lua().setGlobal("raw", raw);
    lua().setGlobal("text", text);
    lua().setGlobal("toggle", toggle);
    lua().setGlobal("group", group);
    // The raycasts and the event's members need an event of their own; a script gets one by
    // calling this with a screen point.
    lua().function("pointerAt", [](float x, float y) {
        auto e = std::make_shared<PointerEventData>();
        e->position = {x, y};
        return e;
    });
    // A member counts as present if it reads as something other than nil, or if writing it back
    // fails for another reason than "has no member", such as being read-only; worldCamera, nil
    // here, takes that second path. The text is searched for plainly, not as a pattern.
    // blocksRaycasts is put back to true because a group that blocks none would hide the graphics
    // from the raycast at the end. Switching off must be allowed before SetAllTogglesOff, or the
    // group would keep one on. More than one graphic may lie at the centre, hence "at least one"
    // hit.
    check(R"(
        local function present(obj, n)
            if obj[n] ~= nil then return true end
            local ok, err = pcall(function() obj[n] = obj[n] end)
            return ok or not tostring(err):find('has no member', 1, true)
        end
        local function members(obj, names, what)
            for _, n in ipairs(names) do assert(present(obj, n), what .. ' has no member ' .. n) end
        end
        members(canvas, {'IsActive', 'renderMode', 'worldCamera', 'planeDistance', 'sortingOrder', 'sortingLayerID',
                         'sortingLayerName', 'overrideSorting', 'targetDisplay', 'scaleFactor', 'referencePixelsPerUnit',
                         'additionalShaderChannels', 'isRootCanvas', 'rootCanvas', 'renderOrder', 'pixelRect'}, 'Canvas')
        members(Engine.UI.Canvas, {'ForceUpdateCanvases'}, 'Canvas class')
        Engine.UI.Canvas.ForceUpdateCanvases()
        assert(rawequal(canvas.rootCanvas, canvas) and canvas.worldCamera == nil)
        members(scaler, {'uiScaleMode', 'scaleFactor', 'referenceResolution', 'screenMatchMode', 'matchWidthOrHeight',
                         'referencePixelsPerUnit'}, 'CanvasScaler')
        members(cg, {'alpha', 'interactable', 'blocksRaycasts', 'ignoreParentGroups'}, 'CanvasGroup')
        cg.blocksRaycasts = false
        assert(cg.blocksRaycasts == false)
        cg.blocksRaycasts = true
        members(gr, {'ignoreReversedGraphics', 'eventCamera', 'sortOrderPriority', 'renderOrderPriority', 'Raycast'},
                'GraphicRaycaster')

        members(img, {'color', 'material', 'raycastTarget', 'depth', 'canvas', 'rectTransform', 'mainTexture',
                      'SetAllDirty', 'SetVerticesDirty', 'SetMaterialDirty', 'SetLayoutDirty', 'SetNativeSize',
                      'CrossFadeColor', 'CrossFadeAlpha', 'sprite', 'overrideSprite', 'type', 'fillMethod', 'fillAmount',
                      'fillOrigin', 'fillClockwise', 'preserveAspect', 'alphaHitTestMinimumThreshold'}, 'Image')
        members(Engine.UI.Graphic, {'defaultGraphicMaterial'}, 'Graphic class')
        img.preserveAspect = true
        img.fillClockwise = false
        assert(img.preserveAspect and not img.fillClockwise and rawequal(img.canvas, canvas))
        members(raw, {'texture', 'uvRect'}, 'RawImage')
        members(img.rectTransform, {'anchorMin', 'anchorMax', 'pivot', 'sizeDelta', 'anchoredPosition',
                                    'anchoredPosition3D', 'offsetMin', 'offsetMax', 'rect', 'GetWorldCorners',
                                    'GetLocalCorners', 'SetSizeWithCurrentAnchors', 'SetInsetAndSizeFromParentEdge'},
                'RectTransform')
        assert(#img.rectTransform:GetLocalCorners() == 4)
        members(Engine.UI.RectGeometry, {'ScreenPointToLocalPointInRectangle', 'RectangleContainsScreenPoint',
                                         'WorldToScreenPoint'}, 'RectGeometry')
        assert(Engine.UI.RectGeometry.RectangleContainsScreenPoint(img.rectTransform, Engine.Vector2(540, 960), nil))

        members(text, {'text', 'font', 'fontSize', 'fontStyle', 'lineSpacing', 'supportRichText', 'alignment',
                       'horizontalOverflow', 'verticalOverflow', 'resizeTextForBestFit', 'resizeTextMinSize',
                       'resizeTextMaxSize', 'preferredWidth', 'preferredHeight', 'lineCount'}, 'Text')
        members(button, {'onClick', 'interactable', 'targetGraphic', 'image', 'transition', 'currentSelectionState',
                         'isPointerInside', 'isPointerDown', 'IsInteractable'}, 'Button')
        assert(button:IsInteractable())
        members(button.onClick, {'AddListener', 'RemoveListener', 'RemoveAllListeners', 'Invoke', 'listenerCount'},
                'onClick')
        button.onClick:AddListener(function() end)
        button.onClick:RemoveAllListeners()
        assert(button.onClick.listenerCount == 0)
        members(toggle, {'isOn', 'graphic', 'group', 'onValueChanged', 'SetIsOnWithoutNotify'}, 'Toggle')
        members(group, {'allowSwitchOff', 'AnyTogglesOn', 'SetAllTogglesOff'}, 'ToggleGroup')
        toggle.group = group
        group.allowSwitchOff = true
        group:SetAllTogglesOff()
        assert(not group:AnyTogglesOn())

        local es = Engine.UI.EventSystem.current
        members(es, {'pixelDragThreshold', 'RaycastAll', 'IsPointerOverGameObject'}, 'EventSystem')
        local e = pointerAt(540, 960)
        members(e, {'used', 'Use', 'pointerId', 'button', 'position', 'delta', 'pressPosition', 'scrollDelta',
                    'pointerCurrentRaycast', 'pointerPressRaycast', 'pointerEnter', 'pointerPress', 'rawPointerPress',
                    'pointerDrag', 'pressEventCamera', 'enterEventCamera', 'eligibleForClick', 'dragging',
                    'useDragThreshold', 'clickCount', 'clickTime', 'IsPointerMoving', 'IsScrolling'}, 'PointerEventData')
        assert(not e.used)
        e:Use()
        assert(e.used)
        local hits = es:RaycastAll(pointerAt(540, 960))
        assert(#hits >= 1)
        members(hits[1], {'gameObject', 'module', 'distance', 'index', 'depth', 'sortingLayer', 'sortingOrder',
                          'worldPosition', 'worldNormal', 'screenPosition', 'isValid'}, 'RaycastResult')
        assert(hits[1].isValid)
    )");
}
