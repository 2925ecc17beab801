// The tween types offered to Lua, driven from a script and stepped on the
// manual clock.
#include "TweenFixture.h"

#include "support/engine/LuaScripts.h"

#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

using namespace engine::tween;
using tween_test::TweenTest;

namespace {

// Joins the manual-clock fixture with a Lua state. The script builds tweens through factories
// whose getters and setters close over this fixture, so a Lua assert and a C++ expectation look at
// the same floats. Each test runs a script chunk, steps the clock in C++, then runs another chunk
// against the globals left by the first.
class LuaTweens : public TweenTest, public vesk::testing::LuaStateScripts {
protected:
    LuaTweens() {
        // The spelled-out return type turns the float tween into a pointer to the base Tween. Lua
        // gets that base handle, yet the scripts below still call value-tween members such as From
        // and SetSnapping on it.
        lua().function("newFloat", [this](float end, float duration) -> std::shared_ptr<Tween> {
            return to<float>([this] { return m_value; }, [this](float v) { m_value = v; }, end, duration);
        });
        lua().function("newOther", [this](float end, float duration) -> std::shared_ptr<Tween> {
            return to<float>([this] { return m_other; }, [this](float v) { m_other = v; }, end, duration);
        });
        // Wrapped in a lambda so that each call from the script makes a new sequence.
        lua().function("newSequence", [] { return sequence(); });
        lua().function("value", [this] { return m_value; });
        lua().function("other", [this] { return m_other; });
    }
    // A second value, so a tween that runs beside or after the one on m_value can be checked on
    // its own.
    float m_other = 0;
};

TEST_F(LuaTweens, ScriptBuildsAndControlsTweens) {
    // t, steps and done are globals on purpose: a Lua local would end with this chunk, and the
    // later checks read them. Duration() counts both loops (2 * 1 s), Duration(false) one.
    check(R"(
        t = newFloat(8, 1):SetEase(Engine.Ease.Linear):SetLoops(2, Engine.Tween.LoopType.Yoyo)
        steps, done = 0, false
        t:OnStepComplete(function() steps = steps + 1 end):OnComplete(function() done = true end)
        assert(t:Duration() == 2 and t:Duration(false) == 1 and t:Loops() == 2)
        assert(t:IsActive() and t:IsPlaying() and not t:IsComplete())
    )");
    // A plain tick count steps 0.25 s each, so two make 0.5 s: 8 * 0.5 = 4.
    ticks(2);
    EXPECT_FLOAT_EQ(m_value, 4.0f);
    check("t:Pause(); assert(not t:IsPlaying())");
    // Time that passes while paused is not made up later; the tween goes on from 0.5 s.
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 4.0f);
    check("t:Play()");
    // Six steps take it from 0.5 s to 2 s: up to 8 at 1 s, then back down to 0, which ends both
    // loops and kills the tween.
    ticks(6);
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    check("assert(steps == 2 and done and not t:IsActive(), 'callbacks')");
}

TEST_F(LuaTweens, SequencesFromLua) {
    // The callback sits at 0.5 s and is the last step when Join runs, so the joined tween takes
    // its start and spans 0.5 to 1 s. The interval brings the loop to 1.25 s. The four steps are
    // three tweens and the callback; the interval is not counted.
    check(R"(
        calls = 0
        s = newSequence()
        s:Append(newFloat(4, 0.5):SetEase(Engine.Ease.Linear))
         :AppendCallback(function() calls = calls + 1 end)
         :Join(newOther(2, 0.5):SetEase(1))
         :AppendInterval(0.25)
         :Insert(0, newOther(0, 0))
        s:SetLoops(2)
        assert(s:StepCount() == 4, 'steps ' .. s:StepCount())
        assert(math.abs(s:Duration(false) - 1.25) < 1e-6, s:Duration(false))
    )");
    ticks(2);
    EXPECT_FLOAT_EQ(m_value, 4.0f);
    ticks(2);
    EXPECT_FLOAT_EQ(m_other, 2.0f);
    tick(0.25); // the second loop begins: back to the start values
    EXPECT_FLOAT_EQ(m_other, 0.0f);
    EXPECT_FLOAT_EQ(m_value, 0.0f);
    // Five steps lead from 1.25 s to 2.5 s, the end of the second loop, so the callback has run
    // once per loop.
    ticks(5);
    check("assert(calls == 2, 'calls ' .. calls); assert(not s:IsActive())");
}

TEST_F(LuaTweens, EaseCodesAndCustomCurvesFromLua) {
    // Eases can come as a number or as a Lua function. The function gets elapsed time, duration,
    // overshoot and period, and its result is the eased fraction: at 0.5 s of 1 s it returns 0.25,
    // which gives 25 of 100.
    check(R"(
        a = newFloat(100, 1):SetEase(27)
        b = newOther(100, 1):SetEase(function(t, d, overshoot, period)
            seen = {t, d, overshoot, period}
            return t / d * 0.5
        end)
    )");
    ticks(2);
    EXPECT_NEAR(m_value, 100 * evaluateEase(Ease::OutBack, 0.5f), 1e-3);
    EXPECT_FLOAT_EQ(m_other, 25.0f);
    // The overshoot is compared within a tolerance, while 0.5, 1 and 0 are exact in binary and can
    // be compared directly.
    check("assert(seen[1] == 0.5 and seen[2] == 1 and math.abs(seen[3] - 1.70158) < 1e-6 and seen[4] == 0)");
}

TEST_F(LuaTweens, ValueTweenMembersAndKillFromLua) {
    m_value = 3;
    // From() swaps the ends: the value jumps to 10 within the call, before any tick, and the tween
    // then runs back to the 3 it held. Half-way that is 10 - 7 * 0.5 = 6.5.
    check(R"(
        f = newFloat(10, 1):SetEase(Engine.Ease.Linear):From()
        assert(value() == 10)
        killed = false
        g = newOther(5, 1):OnKill(function() killed = true end)
    )");
    ticks(2);
    EXPECT_FLOAT_EQ(m_value, 6.5f);
    check("g:Kill(false); assert(killed and not g:IsActive())");
    check("f:Complete(false); assert(value() == 3)");
    EXPECT_FLOAT_EQ(m_value, 3.0f);
    check(R"(
        r = newFloat(1, 1):SetDelay(-0.5):SetEase(Engine.Ease.Linear):SetUpdate(Engine.UpdateType.Late, true)
        r:SetAutoKill(false)
    )");
    // A negative delay starts the tween part-way in: 0.5 s skipped plus this 0.25 s is progress
    // 0.75, so 3 moves towards 1 and reaches 1.5.
    tick(0.25);
    EXPECT_FLOAT_EQ(m_value, 3.0f + (1.0f - 3.0f) * 0.75f);
    check("r:Restart(); assert(r:IsPlaying()); r:Rewind(); assert(not r:IsPlaying())");
}

TEST_F(LuaTweens, EveryTweenMemberIsReachable) {
    // The name lists come first so that a missing binding fails with the member's name. The calls
    // after them check that the setters chain and take effect.
    check(R"(
        local function members(obj, names, what)
            for _, n in ipairs(names) do assert(obj[n] ~= nil, what .. ' has no member ' .. n) end
        end
        t = newFloat(4, 1)
        members(t, {'Play', 'Pause', 'TogglePause', 'PlayForward', 'PlayBackwards', 'Restart', 'Rewind', 'Complete',
                    'Kill', 'SetDelay', 'SetLoops', 'SetEase', 'SetTimeScale', 'SetUpdate', 'SetAutoKill', 'OnStart',
                    'OnUpdate', 'OnStepComplete', 'OnComplete', 'OnKill', 'IsActive', 'IsPlaying', 'IsComplete',
                    'IsBackwards', 'Duration', 'Elapsed', 'CompletedLoops', 'Delay', 'Loops', 'From', 'SetRelative',
                    'SetSnapping'}, 'tween')
        s = newSequence()
        members(s, {'Append', 'Join', 'Insert', 'Prepend', 'AppendInterval', 'PrependInterval', 'AppendCallback',
                    'InsertCallback', 'StepCount'}, 'sequence')
        t:SetEase(Engine.Ease.Linear):SetDelay(0.5):SetRelative(false):SetSnapping(false)
        assert(t:Delay() == 0.5)
        started, updates = false, 0
        t:OnStart(function() started = true end):OnUpdate(function() updates = updates + 1 end)
        s:Prepend(newOther(1, 0.5)):PrependInterval(0.25):InsertCallback(0, function() inserted = true end)
        assert(s:StepCount() == 2, tostring(s:StepCount())) -- intervals are not steps
    )");
    ticks(6); // 1.5 s: the delay and the whole tween
    // Elapsed leaves out the delay: 1.5 s have passed but it reports 1. No tick runs between the
    // calls on u, so each play state and direction must change within the call itself.
    check(R"(
        assert(started and updates > 0 and inserted)
        assert(t:Elapsed() == 1 and t:CompletedLoops() == 1 and not t:IsBackwards())
        u = newFloat(2, 1)
        u:SetAutoKill(false)
        u:TogglePause()
        assert(not u:IsPlaying())
        u:TogglePause()
        assert(u:IsPlaying())
        u:PlayBackwards()
        assert(u:IsBackwards())
        u:PlayForward()
        assert(not u:IsBackwards())
    )");
}

} // namespace
