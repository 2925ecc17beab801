// Every TweenUtils builder as scripts reach it: called from Lua with Lua
// callbacks, the methods offered on transforms and scene objects, a Lua
// finish callback that raises, and the tweens handed back.
#include "support/engine/EngineFixture.h"
#include "support/engine/LuaScripts.h"
#include "support/engine/LuaSurface.h"

#include "script/TweenUtils.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

using engine::LogLevel;
using namespace engine::tween;

namespace {

// The tests start tweens in one Lua chunk, let frames pass and look at the results in a second
// chunk, so whatever both chunks need is kept in Lua globals.
class TweenBuildersLuaTest : public vesk::testing::EngineTest, public vesk::testing::LuaStateScripts {
protected:
    TweenBuildersLuaTest() {
        TweenEngine::instance().reset();
        (void)Client::Library::TweenUtils::EaseOfCode(0); // the script layer is linked
        // EveryBuilderIsReachedByName calls members, which no script below defines, so this shared
        // chunk has to run before the test bodies.
        run(vesk::testing::kLuaMembersCheck);
    }
    // The last test leaves the idle turn and several breathing loops running; the reset ends them
    // before another test uses the same engine.
    ~TweenBuildersLuaTest() override { TweenEngine::instance().reset(); }
    void frames(int n) { ticks(n, 1.0 / 60); }
};

TEST_F(TweenBuildersLuaTest, EveryBuilderIsReachedByName) {
    // The methods on transforms and scene objects are listed apart because scripts may also call
    // them with a colon, as the last test does with via:DoEasePath. Nothing is played here.
    check(R"(
        members(Client.Library.TweenUtils, {
            'MoveToY', 'MoveToX', 'MoveToNoZ', 'MoveTo', 'MoveToWithUpdateCBK', 'MoveToByWorld', 'MoveToByAnchored',
            'MoveLeftRight', 'ScaleTo', 'ScaleFromToValue', 'ScaleAllFromToValue', 'ScaleToXYZ', 'ScaleInAndOut',
            'Rotate', 'DoTurnTableIdleRotate', 'DoTurnTableLotteryRotate',
            'DoEasePath', 'DoEaseScale', 'BezierCurve', 'CalculateCubicBezierPoint', 'BezierTangent',
            'PlayBreatheFx', 'PlayBreathe', 'ScaleForBeats', 'BattleDSMoveScale', 'BattleNormalAttack',
            'IntValueChange', 'IntValueChangeWithOwner', 'DoNumber'}, 'TweenUtils')
        local go = Engine.SceneObject.Create('methods')
        members(go.transform, {'PlayBreatheFx', 'PlayBreathe'}, 'Transform')
        members(go, {'DoEasePath', 'DoEaseScale'}, 'SceneObject')
    )");
}

TEST_F(TweenBuildersLuaTest, MovesAndScalesFromLua) {
    // MoveToByAnchored is checked through anchoredPosition, so its target is created with a
    // RectTransform.
    auto* rect = static_cast<engine::ui::RectTransform*>(
        engine::SceneObject::create<engine::ui::RectTransform>("panel")->transform());
    globals().set("rect", rect);
    // log, objects, tweens and updates are written without local because the second chunk reads
    // them. Entry 8 of tweens is MoveLeftRight on objects[7], so a builder added in the middle of
    // the list shifts the index checked later.
    check(R"(
        local TU = Client.Library.TweenUtils
        log = {}
        local function note(what) return function() log[#log + 1] = what end end
        objects = {}
        for i = 1, 12 do objects[i] = Engine.SceneObject.Create('o' .. i).transform end
        tweens = {
            TU.MoveToY(objects[1], 8, 1, note('y'), 1),
            TU.MoveToX(objects[2], -4, 4, 1, note('x'), 1),
            TU.MoveToNoZ(objects[3], 2, 3, 1, note('noz'), 6),
            TU.MoveTo(objects[4], 2, 3, 1, nil, 6),
            TU.MoveToWithUpdateCBK(objects[5], 2, 3, 1, function() updates = (updates or 0) + 1 end, note('cbk'), 1),
            TU.MoveToByWorld(objects[6], 5, 6, 1, note('world'), 1),
            TU.MoveToByAnchored(rect, 30, 40, 1, note('anchored'), 1),
            TU.MoveLeftRight(objects[7], 5, 0.5),
            TU.ScaleTo(objects[8], 2, 2, 1, note('scale')),
            TU.ScaleFromToValue(objects[9], 0, 1, 1, note('fromto')),
            TU.ScaleAllFromToValue(objects[10], 1, 3, 1, note('all')),
            TU.ScaleToXYZ(objects[11], Client.Library.Vector3ForLua.CreateVector3ForLua(2, 3, 4), 1),
            TU.ScaleInAndOut(objects[12], 0.5),
        }
        assert(objects[2].localPosition.x == -4, 'MoveToX places the start at once')
        for i, t in ipairs(tweens) do assert(t:IsActive(), 'tween ' .. i) end
    )");
    frames(60);
    // The order of finishes within a frame is not tested, so log is sorted first. Of the 13
    // tweens, 9 leave an entry: MoveTo gets nil, and MoveLeftRight, ScaleToXYZ and ScaleInAndOut
    // are given no callback. The update callback runs once per frame, 60 times in 1 s.
    check(R"(
        table.sort(log)
        assert(table.concat(log, ' ') == 'all anchored cbk fromto noz scale world x y', table.concat(log, ' '))
        assert(updates == 60, updates)
        local p = objects[4].localPosition
        assert(p.x == 2 and p.y == 3 and p.z == 0)
        assert(rect.anchoredPosition.x == 30)
        local s = objects[11].localScale
        assert(s.x == 2 and s.y == 3 and s.z == 4)
        assert(tweens[8]:IsActive(), 'MoveLeftRight swings on')
        objects[7]:DoKill()
        assert(not tweens[8]:IsActive())
    )");
}

TEST_F(TweenBuildersLuaTest, ALuaFinishThatRaisesGivesOneErrorLineAndTheTweenCompletes) {
    check(R"(
        local o = Engine.SceneObject.Create('raiser').transform
        t = Client.Library.TweenUtils.MoveTo(o, 1, 2, 0.5, function() error('the finish broke') end, 1)
        target = o
    )");
    // These 30 frames are the whole 0.5 s. The finish raises at the end, and the tween must still
    // count as complete, not merely inactive.
    frames(30);
    const auto errors = m_log->messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "test:3: the finish broke");
    EXPECT_EQ(m_log->count(LogLevel::Exception), 0);
    check(R"(
        assert(not t:IsActive() and t:IsComplete())
        assert(target.localPosition.x == 1 and target.localPosition.y == 2)
    )");
}

TEST_F(TweenBuildersLuaTest, RotationsPathsBeatsAndCountersFromLua) {
    // One canvas group serves twice: its transform is the mask that BattleDSMoveScale fades, and
    // the component itself is the owner of a counter.
    auto* group = engine::SceneObject::create("mask")->addComponent<engine::ui::CanvasGroup>();
    globals().set("mask", group->transform());
    globals().set("owner", group);
    // The curve values can be worked by hand. Cubic at 0.5: x = (3 + 1) / 8 = 0.5 and y = (3 + 3)
    // / 8 = 0.75. Quadratic: x = 0.5 * 2 + 0.25 * 4 = 2 and y = 0.5 * 4 = 2. The tangent is
    // expected as (1, 0), where the plain derivative would be (3, 0).
    check(R"(
        local TU = Client.Library.TweenUtils
        local V2 = Engine.Vector2
        local function obj(name) return Engine.SceneObject.Create(name) end
        log = {}
        local function note(what) return function() log[#log + 1] = what end end
        wheel, arrow, marker = obj('wheel').transform, obj('arrow').transform, obj('marker').transform
        marker.localEulerAngles = Engine.Vector3(0, 0, 45)
        spin = TU.DoTurnTableLotteryRotate(wheel, arrow, marker, 1, 3, note('spin'), nil)
        custom = TU.DoTurnTableLotteryRotate(obj('w2').transform, obj('a2').transform, marker, 1, 0, nil,
                                             function(time, duration, a, p) return time / duration end)
        idle = TU.DoTurnTableIdleRotate(obj('idle').transform, 20, 1.6, 2)
        turned = obj('turned').transform
        TU.Rotate(turned, 90, 1)
        path = TU.DoEasePath(obj('path'), 1, 4, 1, note('path'), false, 100, 50)
        local scaled = obj('scaled')
        assert(TU.DoEaseScale(scaled, 27, 5, 1, 2, false, note('easescale')) == nil)
        local via = obj('via')
        via:DoEasePath(1, 2, 1, nil, true, 10, 10)
        via:DoEaseScale(1, 2, 1, 2, false, nil)
        local p = TU.CalculateCubicBezierPoint(V2(0, 0), V2(0, 1), V2(1, 1), V2(1, 0), 0.5)
        assert(p.x == 0.5 and p.y == 0.75, p.x .. ',' .. p.y)
        local q = TU.BezierCurve(V2(0, 0), V2(2, 4), V2(4, 0), 0.5)
        assert(q.x == 2 and q.y == 2)
        local d = TU.BezierTangent(V2(0, 0), V2(1, 0), V2(2, 0), V2(3, 0), 0.3)
        assert(d.x == 1 and d.y == 0)
        breathing = obj('breath').transform
        breathing:PlayBreatheFx(0.1, 2)
        local b2 = obj('breath2').transform
        breathe = b2:PlayBreathe(0.1, 2)
        TU.PlayBreatheFx(obj('b3').transform, 0.1, 2)
        TU.PlayBreathe(obj('b4').transform, 0.1, 2)
        TU.ScaleForBeats(obj('beat').transform, 1.2, 1.2, 0.15, 2, note('beats'))
        TU.BattleDSMoveScale(obj('unit').transform, 1, 2, 1.5, 1.5, 0.5, mask, 0, 1, note('ds'))
        TU.BattleNormalAttack(obj('attacker').transform, 1.3, 1.3, 0.1, note('hit'), note('attack'))
        counted = {}
        TU.IntValueChange(0, 5, 1, function(x) counted[#counted + 1] = x end, note('count'))
        TU.IntValueChangeWithOwner(0, 3, 0.5, function(x) end, note('owned'), owner)
        TU.IntValueChangeWithOwner(0, 3, 0.5, function(x) error('never called') end, note('orphan'), nil)
        number = TU.DoNumber(0, 100, 1, function(v) lastLoop = v end, function(v) finalValue = v end)
    )");
    // Two seconds cover the tweens whose finish is noted, including the 0.5 s move and 0.5 s fade
    // of BattleDSMoveScale. The idle turn and the breathing loop must still be active afterwards.
    frames(120);
    // The marker stands at 45 degrees and the wheel ends at 360 - 45 = 315. The entry orphan is
    // missing from the expected log because a counter with a nil owner stops without its finish.
    // The 1 s count has 60 entries, one per frame.
    check(R"(
        table.sort(log)
        assert(table.concat(log, ' ') == 'attack beats count ds easescale hit owned path spin', table.concat(log, ' '))
        assert(math.abs(wheel.localEulerAngles.z - 315) < 1e-3, wheel.localEulerAngles.z)
        assert(math.abs(turned.eulerAngles.z - 90) < 1e-3)
        assert(counted[#counted] == 5 and #counted == 60)
        assert(finalValue == 100 and lastLoop == 100)
        assert(idle:IsActive() and breathe:IsActive())
        breathing:DoKill()
    )");
    // A finish that raises leaves an Error line, as the test before this one shows. Zero here also
    // covers the orphan counter, whose step callback would raise if it were called.
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
    EXPECT_EQ(m_log->count(LogLevel::Exception), 0);
}

} // namespace
