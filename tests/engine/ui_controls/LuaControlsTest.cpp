// Slider, scrollbar and scroll view as scripts and templates see them.
#include "engine/ui/UiTestSupport.h"

#include "support/engine/LuaScripts.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/lua/Lua.h"
#include "engine/ui/controls/ScrollView.h"
#include "engine/ui/controls/Scrollbar.h"
#include "engine/ui/controls/Slider.h"

using namespace uitest;

namespace {
// Joins the engine fixture with the Lua helpers, so a script works on objects built in C++. Bases
// are destroyed in reverse order, so the LuaStateScripts part goes before ~UiTest() resets the
// engine; keep UiTest first.
class LuaControls : public UiTest, public vesk::testing::LuaStateScripts {};
} // namespace

// Builds the three controls in C++, hands them to Lua as globals and lets one script write and
// read back their members. The script is a single run of state: its later numbers rest on the
// values set earlier, so inserting or moving a line can shift them.
TEST_F(LuaControls, ScriptsReachEverySliderScrollbarAndScrollViewMember) {
    eventSystem();
    Canvas* c = overlayCanvas("Canvas");
    SceneObject* v = rectObject("View", c->transform());
    rt(v)->setSizeDelta({600, 1000});
    auto* view = v->addComponent<ScrollView>();
    // Left unlinked here, because the script itself assigns view.content. Anchors and pivot at the
    // top centre make anchored y 0 the top end; 2000 of content in a view of 1000 hides 1000, so y
    // runs from 0 to 1000 and the normalised position is (1000 - y) / 1000. The width equals the
    // view's, so nothing is hidden sideways.
    SceneObject* content = rectObject("Content", v->transform());
    rt(content)->setAnchorMin({0.5f, 1});
    rt(content)->setAnchorMax({0.5f, 1});
    rt(content)->setPivot({0.5f, 1});
    rt(content)->setSizeDelta({600, 2000});
    // The script links this bar to the view and later gives it size 0.25. With value 0.4 the
    // handle then starts at 0.4 * (1 - 0.25) = 0.3 of the bar. No tick may come between the two:
    // in a frame the view writes its own ratio, 1000 / 2000 = 0.5, into a linked bar's size.
    SceneObject* barObj = rectObject("Bar", c->transform());
    auto* bar = barObj->addComponent<Scrollbar>();
    SceneObject* handle = rectObject("Handle", barObj->transform());
    // With the range 10..20 and whole numbers the script's 13.4 becomes 13, and a normalised 0.5
    // becomes 15, which puts the fill's end at (15 - 10) / 10 = 0.5. Those two changes are told to
    // the listener; the silent set to 20 is not, so the count stays at 2.
    SceneObject* sliderObj = rectObject("Slider", c->transform());
    rt(sliderObj)->setSizeDelta({500, 40});
    auto* slider = sliderObj->addComponent<Slider>();
    SceneObject* fill = rectObject("Fill", sliderObj->transform());
    tick();
    lua().setGlobal("view", view);
    // Rect transforms are handed over instead of scene objects, because the script assigns them to
    // content, handleRect and fillRect and reads their anchors and positions.
    lua().setGlobal("content", rt(content));
    lua().setGlobal("bar", bar);
    lua().setGlobal("handle", rt(handle));
    lua().setGlobal("slider", slider);
    lua().setGlobal("fill", rt(fill));
    // Returned in a shared pointer, so the event outlives this call for as long as the script
    // holds it.
    lua().function("pointerAt", [](float x, float y) {
        auto e = std::make_shared<PointerEventData>();
        e->position = {x, y};
        // Each event has its press point at its own position, also the one passed to OnDrag at y
        // 860. The 100 px the script expects can therefore come only from the start at y 960 given
        // to the earlier handlers.
        e->pressPosition = e->position;
        return e;
    });
    // Lets the script run a frame halfway through, which it needs because the view reports a
    // changed position during a frame and not in the setter.
    lua().function("tick", [this] { tick(); });
    // Positions, traced: normalised 0.25 gives y = 750, then 0.5 gives y = 500. Both are set
    // before the one tick, so each listener hears once, with the last value: 'a0.5', then 'b'.
    // Dragging down by 100 takes y from 500 to 400, and a wheel delta of 10 at sensitivity 2 takes
    // it to 380. Values such as 0.2 and 0.4 are compared with a tolerance because the controls
    // keep floats while Lua counts in doubles; 0.5 and 0.25 are exact in both.
    check(R"(
        local V2 = Engine.Vector2
        local SV = Engine.UI.ScrollView
        view.content = content
        assert(view.content == content and view.viewport == nil and view.viewRect ~= nil)
        view.horizontal = false
        assert(view.horizontal == false and view.vertical == true)
        assert(view.movementType == SV.MovementType.Elastic)
        view.movementType = SV.MovementType.Clamped
        assert(view.movementType == SV.MovementType.Clamped)
        view.movementType = SV.MovementType.Elastic
        view.elasticity = 0.2
        assert(math.abs(view.elasticity - 0.2) < 1e-6)
        view.inertia = false
        assert(view.inertia == false)
        view.inertia = true
        view.decelerationRate = 0.5
        assert(view.decelerationRate == 0.5)
        view.scrollSensitivity = 2
        assert(view.scrollSensitivity == 2)
        view.verticalScrollbar = bar
        assert(view.verticalScrollbar == bar and view.horizontalScrollbar == nil)
        view.horizontalScrollbar = nil
        view.verticalScrollbarVisibility = SV.ScrollbarVisibility.AutoHide
        assert(view.verticalScrollbarVisibility == SV.ScrollbarVisibility.AutoHide)
        view.horizontalScrollbarVisibility = SV.ScrollbarVisibility.AutoHideAndExpandViewport
        assert(view.horizontalScrollbarVisibility == SV.ScrollbarVisibility.AutoHideAndExpandViewport)
        view.horizontalScrollbarSpacing = 4
        view.verticalScrollbarSpacing = 6
        assert(view.horizontalScrollbarSpacing == 4 and view.verticalScrollbarSpacing == 6)
        -- listeners, added and removed one at a time
        local seen = {}
        local function a(p) seen[#seen + 1] = 'a' .. p.y end
        local function b(p) seen[#seen + 1] = 'b' end
        view.onValueChanged:AddListener(a)
        local idB = view.onValueChanged:AddListener(b)
        assert(view.onValueChanged.listenerCount == 2)
        view.verticalNormalizedPosition = 0.25
        assert(content.anchoredPosition.y == 750)
        assert(view.verticalNormalizedPosition == 0.25)
        view.normalizedPosition = V2(0, 0.5)
        assert(view.normalizedPosition.y == 0.5 and view.horizontalNormalizedPosition == 0)
        view.horizontalNormalizedPosition = 0
        tick()
        assert(#seen == 2 and seen[1] == 'a0.5' and seen[2] == 'b', table.concat(seen, ','))
        assert(view.onValueChanged:RemoveListener(a))
        assert(view.onValueChanged:RemoveListener(idB))
        assert(view.onValueChanged:RemoveListener(a) == false)
        view.onValueChanged:AddListener(b)
        view.onValueChanged:RemoveAllListeners()
        assert(view.onValueChanged.listenerCount == 0)
        view.onValueChanged:Invoke(V2(0, 0))
        -- drag handlers: a 100 px drag down with the default button
        local e = pointerAt(540, 960)
        view:OnInitializePotentialDrag(e)
        view:OnBeginDrag(e)
        assert(view.isDragging)
        view:OnDrag(pointerAt(540, 860))
        assert(content.anchoredPosition.y == 400, content.anchoredPosition.y)
        view:OnEndDrag(e)
        assert(not view.isDragging)
        local w = Engine.UI.PointerEventData()
        w.position = V2(540, 960)
        w.scrollDelta = V2(0, 10)
        view:OnScroll(w)
        assert(content.anchoredPosition.y == 380)
        view.velocity = V2(0, 50)
        assert(view.velocity.y == 50)
        view:StopMovement()
        assert(view.velocity.y == 0 and view:IsActive())

        local SB = Engine.UI.Scrollbar
        bar.handleRect = handle
        assert(bar.handleRect == handle)
        bar.direction = SB.Direction.BottomToTop
        assert(bar.direction == SB.Direction.BottomToTop)
        bar.size = 0.25
        bar.numberOfSteps = 0
        assert(bar.size == 0.25 and bar.numberOfSteps == 0)
        local got
        bar.onValueChanged:AddListener(function(v) got = v end)
        bar.value = 0.4
        assert(got == bar.value and math.abs(handle.anchorMin.y - 0.3) < 1e-6)
        bar:SetValueWithoutNotify(0.8)
        assert(math.abs(got - 0.4) < 1e-6)
        assert(bar:IsInteractable())

        local SL = Engine.UI.Slider
        slider.fillRect = fill
        slider.handleRect = nil
        assert(slider.fillRect == fill and slider.handleRect == nil)
        slider.direction = SL.Direction.LeftToRight
        assert(slider.direction == SL.Direction.LeftToRight)
        slider.minValue = 10
        slider.maxValue = 20
        slider.wholeNumbers = true
        assert(slider.minValue == 10 and slider.maxValue == 20 and slider.wholeNumbers)
        local told = {}
        slider.onValueChanged:AddListener(function(v) told[#told + 1] = v end)
        slider.value = 13.4
        assert(slider.value == 13 and told[1] == 13)
        slider.normalizedValue = 0.5
        assert(slider.value == 15 and slider.normalizedValue == 0.5)
        assert(math.abs(fill.anchorMax.x - 0.5) < 1e-6)
        slider:SetValueWithoutNotify(20)
        assert(slider.value == 20 and #told == 2)
    )");
}

// Reads a template whose fields name enum values as words and point at other parts by id, then
// checks one instance of it.
TEST_F(LuaControls, TemplatesSetTheControlsFieldsByName) {
    // Both refs point forwards, to ids that appear only further down under "children", so they
    // can't be resolved while the view's own fields are being read in text order. Ids 4 and 6
    // belong to the content's transform and the Scrollbar component, the types those two fields
    // take; 3 and 5 belong to the objects around them.
    const std::string text = R"({
      "version": 1,
      "root": {
        "id": 1, "name": "View", "transform": { "type": "Engine.UI.RectTransform", "fields": { "sizeDelta": [600, 1000] } },
        "components": [
          { "id": 2, "type": "Engine.UI.ScrollView",
            "fields": { "content": { "ref": 4 }, "horizontal": false, "movementType": "Clamped", "elasticity": 0.3,
                        "inertia": false, "decelerationRate": 0.2, "scrollSensitivity": 5,
                        "verticalScrollbar": { "ref": 6 }, "verticalScrollbarVisibility": "AutoHide",
                        "verticalScrollbarSpacing": 3 } }
        ],
        "children": [
          { "id": 3, "name": "Content", "transform": { "id": 4, "type": "Engine.UI.RectTransform" } },
          { "id": 5, "name": "Bar", "transform": { "type": "Engine.UI.RectTransform" },
            "components": [ { "id": 6, "type": "Engine.UI.Scrollbar",
                              "fields": { "direction": "TopToBottom", "size": 0.5, "numberOfSteps": 3, "value": 0.5 } } ] },
          { "id": 7, "name": "Slider", "transform": { "type": "Engine.UI.RectTransform" },
            "components": [ { "type": "Engine.UI.Slider",
                              "fields": { "direction": "BottomToTop", "minValue": 1, "maxValue": 9, "wholeNumbers": true,
                                          "value": 4 } } ] }
        ]
      }
    })";
    // The resolver can be empty because no field in the text names an asset.
    auto tpl = ObjectTemplate::read(text, {}, "Prefabs/UI/Scroll");
    // No frame runs between this and the checks, so they see what the template set. A tick would
    // let the view write its own size and position into the linked bar.
    SceneObject* root = tpl->instantiate();
    auto* view = root->getComponent<ScrollView>();
    ASSERT_NE(view, nullptr);
    // Children keep the order of the text: Content, Bar, Slider. Comparing with this instance's
    // own child shows that the ref leads into the instance itself.
    EXPECT_EQ(view->content(), asRect(root->transform()->child(0)));
    EXPECT_FALSE(view->horizontal());
    EXPECT_EQ(view->movementType(), ScrollView::MovementType::Clamped);
    EXPECT_FLOAT_EQ(view->elasticity(), 0.3f);
    EXPECT_FALSE(view->inertia());
    EXPECT_FLOAT_EQ(view->decelerationRate(), 0.2f);
    EXPECT_FLOAT_EQ(view->scrollSensitivity(), 5);
    EXPECT_EQ(view->verticalScrollbarVisibility(), ScrollView::ScrollbarVisibility::AutoHide);
    EXPECT_FLOAT_EQ(view->verticalScrollbarSpacing(), 3);
    auto* bar = root->transform()->child(1)->sceneObject()->getComponent<Scrollbar>();
    EXPECT_EQ(view->verticalScrollbar(), bar);
    EXPECT_EQ(bar->direction(), Scrollbar::Direction::TopToBottom);
    EXPECT_EQ(bar->numberOfSteps(), 3);
    auto* slider = root->transform()->child(2)->sceneObject()->getComponent<Slider>();
    EXPECT_EQ(slider->direction(), Slider::Direction::BottomToTop);
    EXPECT_TRUE(slider->wholeNumbers());
    // 4 is whole and lies within 1..9, so neither rounding nor the range alters the saved value.
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_FLOAT_EQ(slider->maxValue(), 9);
}
