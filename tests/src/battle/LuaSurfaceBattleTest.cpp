// What the battle playback, the battle view helpers, the swipe module, the
// typewriter and the radar view offer to Lua: every member answers, and the
// modules' fixed values read as they are.
#include "BattleFixture.h"

#include "action_scene/VESKTouch.h"
#include "battle/BattleCamera.h"
#include "battle/Shake.h"
#include "support/engine/LuaSurface.h"
#include "ui/controls/WordOutPut.h"
#include "ui/views/HexaRadar.h"

#include "engine/core/SceneObject.h"

using namespace battletest;

namespace {
// The swipe module is a singleton that outlives a single test, so it is reset before and after
// each one. Whatever a test does to it, such as the Initialize and OnShutdown calls below, does
// not reach the next test.
class LuaSurfaceBattle : public BattleTest {
protected:
    LuaSurfaceBattle() {
        // The reset comes first, so that the Instance a test's Lua code asks for is not one left
        // by an earlier test.
        Client::Library::VESKTouch::ResetSingletonForTests();
        // Running this chunk in the constructor puts the globals it defines in place before a test
        // body runs its own chunk.
        check(vesk::testing::kLuaMembersCheck);
    }
    ~LuaSurfaceBattle() override { Client::Library::VESKTouch::ResetSingletonForTests(); }
};
} // namespace

TEST_F(LuaSurfaceBattle, EveryMemberAnswers) {
    // One scene object carries the four components. They are handed to Lua as globals because the
    // chunk below refers to them by the bare names cam, shake, writer and radar instead of looking
    // them up under Client.Library.
    auto* so = engine::SceneObject::create("Battle");
    lua().setGlobal("cam", so->addComponent<BattleCamera>());
    lua().setGlobal("shake", so->addComponent<Shake>());
    lua().setGlobal("writer", so->addComponent<Client::UI::WordOutPut>());
    lua().setGlobal("radar", so->addComponent<Client::Library::UI::HexaRadar>());
    // withModule appends the ten shared module names to the list it is given and returns that same
    // table. Each call passes a fresh table literal, so nothing carries over: BattleLogicMgr is
    // checked for 2 + 10 = 12 names, VESKTouch for 3 + 10 = 13. Names are looked up exactly as
    // spelled, __LUA_ACTION_FACOTRY included.
    check(R"(
        local L = Client.Library
        local module = {'Priority', 'ShutDownPriority', 'RestartPriority', 'EnableUpdate', 'EnableRestart',
                        'ModuleUpdate', 'ModuleLateUpdate', 'ModuleFixedUpdate', 'OnShutdown', 'OnRestart'}
        local function withModule(list) for _, n in ipairs(module) do list[#list + 1] = n end return list end
        members(L.BattleLogicMgr.Instance, withModule({'SetData', 'Initialize'}), 'BattleLogicMgr')
        members(L.BattlePerformanceMgr.Instance, withModule({'Enqueue', 'Execute', 'Quick', 'Cancel', 'Pause',
            'Continue', 'Clear', 'DeInit', 'Initialize'}), 'BattlePerformanceMgr')
        members(L.BattlePerformanceMgr.Status, {'Wait', 'Start', 'Cancel', 'Completed'}, 'Status')
        members(L.PerformanceFactory, {'Create', 'Destroy', '__LUA_ACTION_FACOTRY'}, 'PerformanceFactory')
        for _, g in ipairs({L.SerialPerformance(), L.ParallelPerformance()}) do
            members(g, {'Add', 'Start', 'Cancel', 'Quick', 'RoundId', 'IsCompleted', 'IsNext', 'ClazzName'}, g.ClazzName)
        end
        members(L.PerformanceType, {'Enter', 'RoundStart', 'ActionStart', 'Casting', 'Attack', 'Target', 'Hit',
            'AttrChanged', 'State', 'ActionEnd'}, 'PerformanceType')
        members(L.BattleDef.AniType, {'Casting', 'Normal', 'Hit', 'Skill', 'Die', 'Revive'}, 'AniType')
        members(L.BattleDef.StatusEnum, {'StateChanged', 'AngerChanged', 'HpChanged', 'AnimChanged', 'PosChanged',
            'MaxHpChanged'}, 'StatusEnum')
        members(cam, {'InitRoot', 'AddUINode', 'SetView', 'EnemyCastView', 'HitEnemyView', 'PlayBattleStartAnim',
            'PlayBossEnterAnim', 'RevertCamera', 'Clear'}, 'BattleCamera')
        local slow = L.SlowTime(0.5)
        members(slow, {'SlowOne', 'StopOne', 'Clear', 'Scale', 'IsRunning', 'ScaleCnt'}, 'SlowTime')
        members(shake, {'xRange', 'yRange', 'zRange', 'speed', 'initPos'}, 'Shake')
        members(L.OrluHelper, {'CalcTrapezoidsCenterWithTransforms', 'CalcFaceCenterOfTransforms',
            'CalcFaceCenterOfTransforms1', 'CalcFaceCenterOfTransforms2', 'CalcFaceCenterOfTransforms3',
            'CalcFaceCenterOfTransforms4', 'CalcFaceCenterOfTransforms5', 'CalcCenterPosByTransform', 'GetDistance',
            'GetUIRightAngle', 'ConvertGoRS', 'CircleColliderIntersects'}, 'OrluHelper')
        members(L.VESKTouch.Instance, withModule({'m_checkDis',
            'Initialize', 'DeInit'}), 'VESKTouch')
        members(writer, {'delayTime', 'charsPerSecond', 'backgroundOffset'},
            'WordOutPut')
        members(radar, {'InitHexa', 'AddIndicator', 'SetSerieAnimation', 'SetAreaInfo', 'SetSymbolInfo',
            'SetDataPlay', 'Clear'}, 'HexaRadar')
    )");
}

TEST_F(LuaSurfaceBattle, TheModulesFixedValues) {
    // The three strings are taken before any lifecycle method is called, so they show the modules
    // untouched. They are globals, not locals, because text() reads them after the chunk has
    // ended. The %d conversions raise an error for a nil, so a missing priority fails the chunk
    // instead of printing as a value.
    check(R"(
        local L = Client.Library
        local function values(m)
            return string.format('%d %d %d %s %s', m.Priority, m.ShutDownPriority, m.RestartPriority,
                                 tostring(m.EnableUpdate), tostring(m.EnableRestart))
        end
        logic = values(L.BattleLogicMgr.Instance)
        playback = values(L.BattlePerformanceMgr.Instance)
        swipe = values(L.VESKTouch.Instance)
        -- The logic manager's module members do nothing.
        local m = L.BattleLogicMgr.Instance
        m:Initialize(); m:ModuleUpdate(0, 0); m:ModuleLateUpdate(0, 0); m:ModuleFixedUpdate(0, 0); m:OnShutdown(); m:OnRestart()
        L.BattlePerformanceMgr.Instance:Initialize()
        L.VESKTouch.Instance:Initialize()
        L.VESKTouch.Instance:OnShutdown()
    )");
    EXPECT_EQ(text("logic"), "0 0 0 false false");
    // The playback manager is the only one of the three with EnableUpdate true: its steps are
    // polled from the module pass, while the other two need no update.
    EXPECT_EQ(text("playback"), "0 0 0 true false");
    EXPECT_EQ(text("swipe"), "0 0 0 false false");
}
