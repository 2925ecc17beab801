// The carousel, the scroll position controller and the hero swapper as
// scripts and screen templates reach them: every member offered to Lua,
// called from a script, and the components built by name from a template.
#include "support/engine/EngineFixture.h"
#include "support/engine/LuaScripts.h"
#include "support/engine/LuaSurface.h"

#include "ui/views/HeroChangePos.h"
#include "ui/views/HeroChangePosItem.h"
#include "ui/views/MagicianScrollView.h"
#include "ui/views/MagicianScrollViewCell.h"
#include "ui/views/ScrollPositionController.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace Client::UI;
using engine::SceneObject;

namespace {

class ViewsLuaTest : public vesk::testing::EngineTest, public vesk::testing::LuaStateScripts {
protected:
    // Runs the shared check script before a test body, since the scripts below call members() and
    // would fail without it.
    ViewsLuaTest() { run(vesk::testing::kLuaMembersCheck); }
};

TEST_F(ViewsLuaTest, TheControllerFromLua) {
    auto* go = SceneObject::create<engine::ui::RectTransform>("viewport");
    // No viewport is set. This test only scrolls automatically, and SetDataCount and ScrollTo work
    // without one.
    auto* c = go->addComponent<ScrollPositionController>();
    globals().set("controller", c);
    // The callbacks write to Lua globals instead of locals, because the values are read by a later
    // check() chunk on the same Lua state.
    check(R"(
        members(controller, {'OnUpdatePosition', 'OnItemSelected', 'OnScrollEnd', 'SetDataCount', 'ScrollTo'},
                'ScrollPositionController')
        controller:SetDataCount(4)
        controller:OnUpdatePosition(function(p) position = p end)
        controller:OnItemSelected(function(i) item = i end)
        controller:OnScrollEnd(function(p) rest = p end)
        controller:ScrollTo(3, 0.25)
    )");
    EXPECT_EQ(c->m_dataCount, 4);
    // 15 frames of 1 / 60 s are the 0.25 s given to ScrollTo, so the scroll has just arrived when
    // the next script looks at it.
    ticks(15, 1.0 / 60);
    check(R"(
        assert(position == 3, tostring(position))
        assert(item == 3)
        controller:OnItemSelected(nil)
    )");
    // Passing nil from Lua must leave the C++ callback empty. A wrapper around nil would count as
    // set here and fail at the next selection.
    EXPECT_FALSE(c->m_onItemSelected);
}

TEST_F(ViewsLuaTest, TheSwapperFromLua) {
    auto* row = SceneObject::create<engine::ui::RectTransform>("row");
    auto* h = row->addComponent<HeroChangePos>();
    // Each slot needs its own HeroChangePosItem, since that is where a slot's place is kept. The
    // transforms go to Lua under the names a, b and c, so the scripts can tell afterwards which
    // slot ended up where.
    for (const char* name : {"a", "b", "c"}) {
        auto* slot = SceneObject::create<engine::ui::RectTransform>(name);
        slot->addComponent<HeroChangePosItem>();
        // The cast hands Lua the RectTransform itself, the type that left, center and right are
        // given in the script.
        globals().set(name, static_cast<engine::ui::RectTransform*>(slot->transform()));
    }
    globals().set("swapper", h);
    // The third flag of SetData decides whether the right slot shows: false hides c, and the
    // second call brings it back before the move. DoMoveChange(false) then tweens the center and
    // right slots only. The left one has no tween, which is why its field reads as nil while the
    // move is running.
    check(R"(
        swapper.left, swapper.center, swapper.right = a, b, c
        swapper.parent = a
        swapper.maxDistance = 200
        swapper.eventDistance = 50
        swapper.tweenerDur = 0.5
        swapper.OnBeginDrag = function(e) end
        swapper.OnDrag = function(e) end
        swapper.OnEndDrag = function(e) end
        swapper.OnMoveStart = function(code) end
        swapper.OnMoveFinished = function(code) finished = code end
        -- Fields that hold nothing read as nil: the walk comes once they are set.
        members(swapper, {'OnBeginDrag', 'OnDrag', 'OnEndDrag', 'OnMoveStart', 'OnMoveFinished', 'parent', 'left',
                          'center', 'right', 'maxDistance', 'eventDistance', 'isMoving', 'tweenerDur', 'SetData',
                          'DoMoveChange', 'SkillTweener'}, 'HeroChangePos')
        a.localPosition = Engine.Vector3(-300, 0, 0)
        c.localPosition = Engine.Vector3(300, 0, 0)
        swapper:SetData(true, true, false)
        assert(not c.gameObject.activeSelf)
        swapper:SetData(true, true, true)
        swapper:DoMoveChange(false, function() done = true end)
        assert(swapper.isMoving)
        assert(swapper.centerMoveTweenter:IsActive() and swapper.rightMoveTweenter ~= nil)
        assert(swapper.leftMoveTweenter == nil)
        local item = a.gameObject:GetComponentAt(1)
        members(item, {'pos', 'PosInt'}, 'HeroChangePosItem')
        item.pos = Client.UI.HeroPosEnum.Right
        assert(item.PosInt == 2)
    )");
    EXPECT_EQ(h->maxDistance, 200.0f);
    EXPECT_EQ(h->tweenerDur, 0.5f);
    // 30 frames of 1 / 60 s cover the tweenerDur of 0.5 s, so the move has ended and its callbacks
    // have run.
    ticks(30, 1.0 / 60);
    // The move shifted the roles by one: b went from center to left, c from right to center, and a
    // came round to the right. The finish code for this direction is 0. The move the other way
    // does tween the left slot, takes nil for a callback, and SkillTweener stops it before any
    // frame has passed.
    check(R"(
        assert(done and finished == 0 and not swapper.isMoving)
        assert(swapper.left == b and swapper.center == c and swapper.right == a)
        assert(a.gameObject:GetComponentAt(1).pos == Client.UI.HeroPosEnum.Right)
        swapper:DoMoveChange(true, nil)
        swapper:SkillTweener()
        assert(not swapper.leftMoveTweenter:IsActive())
    )");
}

TEST_F(ViewsLuaTest, CellsAndRowsFromLua) {
    auto* go = SceneObject::create("cell");
    auto* cell = go->addComponent<MagicianScrollViewCell>();
    // The row is held by a shared_ptr that C++ and Lua both refer to. Its one entry is the cell's
    // own scene object, so the script can check that the same object comes back and not merely an
    // equal one.
    auto row = std::make_shared<MagicianScrollView::UIScrollData>(
        std::vector<engine::Ref<engine::Object>>{engine::Ref<engine::Object>(go)});
    globals().set("cell", cell);
    globals().set("row", row);
    // Lua sees the vector as a table that starts at 1, so the first object is m_objects[1].
    // UpdateContent and UpdatePosition are called on the plain cell class only to show that a
    // script can reach them and that they raise nothing. The last line reaches the nested row type
    // by its full path.
    check(R"(
        members(cell, {'UpdateContent', 'UpdatePosition', 'SetVisible', 'DataIndex'}, 'MagicianScrollViewCell')
        members(row, {'m_objects'}, 'UIScrollData')
        assert(#row.m_objects == 1 and row.m_objects[1] == cell.gameObject)
        cell:UpdateContent(row)
        cell:UpdatePosition(0.5)
        cell.DataIndex = 3
        cell:SetVisible(false)
        assert(not cell.gameObject.activeSelf)
        assert(Client.UI.MagicianScrollView.UIScrollData ~= nil)
    )");
    EXPECT_EQ(cell->DataIndex, 3);
}

TEST_F(ViewsLuaTest, ScreenTemplatesCarryTheComponentsByName) {
    // References go by id and may point forward: the root's components name 10, 21, 31 and 41,
    // which are defined further down among the children. An id can stand for an object, as 10
    // does, or for a transform, as 2 and 21 do. Enums are given by name, and a dotted key such as
    // m_snap.m_duration reaches into a nested struct. Several controller values differ from the
    // defaults, for example 0.2 against 0.3 for the snap, so a field that was not read would show
    // up.
    const char* text = R"({
      "version": 1,
      "root": {
        "id": 1, "name": "Screen", "transform": {"id": 2, "type": "Engine.UI.RectTransform"},
        "components": [
          {"id": 3, "type": "Client.UI.MagicianScrollView",
           "fields": {"m_cellInterval": 0.25, "m_cellOffset": 0.5, "m_loop": true, "m_cycle": true,
                      "m_cellBase": {"ref": 10}, "m_cellContainer": {"ref": 2}}},
          {"id": 4, "type": "Client.UI.ScrollPositionController",
           "fields": {"m_viewport": {"ref": 2}, "m_directionOfRecognize": "Horizontal", "m_movementType": "Unrestricted",
                      "m_scrollSensitivity": 2, "m_inertia": false, "m_decelerationRate": 0.1,
                      "m_snap.m_enable": false, "m_snap.m_velocityThreshold": 0.75, "m_snap.m_duration": 0.2,
                      "m_dataCount": 7}},
          {"id": 5, "type": "Client.UI.HeroChangePos",
           "fields": {"parent": {"ref": 2}, "left": {"ref": 21}, "center": {"ref": 31}, "right": {"ref": 41},
                      "maxDistance": 200, "eventDistance": 50, "tweenerDur": 0.4}}
        ],
        "children": [
          {"id": 10, "name": "Cell", "active": false, "components": [{"type": "Client.UI.MagicianScrollViewCell"}]},
          {"name": "A", "transform": {"id": 21, "type": "Engine.UI.RectTransform"},
           "components": [{"type": "Client.UI.HeroChangePosItem", "fields": {"pos": "Left"}}]},
          {"name": "B", "transform": {"id": 31, "type": "Engine.UI.RectTransform"},
           "components": [{"type": "Client.UI.HeroChangePosItem", "fields": {"pos": "Center"}}]},
          {"name": "C", "transform": {"id": 41, "type": "Engine.UI.RectTransform"},
           "components": [{"type": "Client.UI.HeroChangePosItem", "fields": {"pos": "Right"}}]}
        ]
      }
    })";
    auto t = engine::ObjectTemplate::read(text, {}, "Prefabs/UI/Views");
    SceneObject* screen = t->instantiate();
    auto* view = screen->getComponent<MagicianScrollView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_cellInterval, 0.25f);
    EXPECT_TRUE(view->m_loop && view->m_cycle);
    // Id 2 must resolve to the transform of this instance, since the cells are to be placed under
    // the screen that was just built.
    EXPECT_EQ(view->m_cellContainer.get(), screen->transform());
    ASSERT_NE(view->m_cellBase.get(), nullptr);
    // The component in the template has no id of its own; it is found through the object that
    // m_cellBase refers to.
    EXPECT_NE(view->m_cellBase->getComponent<MagicianScrollViewCell>(), nullptr);
    auto* c = screen->getComponent<ScrollPositionController>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_directionOfRecognize, ScrollPositionController::ScrollDirection::Horizontal);
    EXPECT_EQ(c->m_movementType, ScrollPositionController::MovementType::Unrestricted);
    EXPECT_EQ(c->m_scrollSensitivity, 2.0f);
    EXPECT_FALSE(c->m_inertia);
    EXPECT_FALSE(c->m_snap.m_enable);
    // The default threshold is 0.5, so 0.75 can only have come through the dotted key.
    EXPECT_EQ(c->m_snap.m_velocityThreshold, 0.75f);
    EXPECT_EQ(c->m_snap.m_duration, 0.2f);
    EXPECT_EQ(c->m_dataCount, 7);
    EXPECT_EQ(c->m_viewport.get(), screen->transform());
    auto* h = screen->getComponent<HeroChangePos>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->maxDistance, 200.0f);
    EXPECT_EQ(h->tweenerDur, 0.4f);
    ASSERT_NE(h->right.get(), nullptr);
    // Going from the transform back to its object shows that id 41 led to the slot named C and not
    // to another of the three.
    EXPECT_EQ(h->right->sceneObject()->name(), "C");
    EXPECT_EQ(h->right->sceneObject()->getComponent<HeroChangePosItem>()->pos, HeroPosEnum::Right);
    // The view lays its cells out from the template's settings: five track positions.
    for (int i = 0; i < 5; ++i) view->m_cellData.push_back(std::make_shared<MagicianScrollView::UIScrollData>());
    // With an interval of 0.25 the track from 0 to 1 has the positions 0, 0.25, 0.5, 0.75 and 1,
    // hence five cells.
    view->UpdatePosition(0);
    EXPECT_EQ(view->m_cells.size(), 5u);
}

} // namespace
