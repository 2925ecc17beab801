// The tween-sequence registry and the tween controls of TweenUtils, in C++
// and from a Lua script.
#include "support/engine/EngineFixture.h"
#include "support/engine/LuaScripts.h"

#include "script/TweenUtils.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/Lua.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/TweenAnimation.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Client::Library::TweenUtils;
using namespace engine::tween;

namespace {

// Engine and registry are reached through shared, static entry points, so the engine is reset
// around each test. Most tests drive plain floats with linear tweens in quarter-second steps,
// which makes the expected values simple fractions of the end value.
class TweenUtilsTest : public vesk::testing::EngineTest {
protected:
    TweenUtilsTest() { TweenEngine::instance().reset(); }
    ~TweenUtilsTest() override { TweenEngine::instance().reset(); }

    // The tween keeps a reference to v, so the float must exist for as long as the tween is
    // updated. Linear is set explicitly because an unset ease means out-quad, and the expected
    // values count on equal steps.
    std::shared_ptr<Tween> linear(float& v, float end, float duration) {
        auto t = to<float>([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
        t->setEase(Ease::Linear);
        return t;
    }
    // A quarter second is exact in binary, so the times add up without rounding and a tween of 1 s
    // ends on the fourth step.
    void quarter(int n = 1) { ticks(n, 0.25); }

    float x = 0, y = 0;
};

TEST_F(TweenUtilsTest, CreateTwiceGivesTheSameSequence) {
    auto a = TweenUtils::CreateSequence("intro");
    auto b = TweenUtils::CreateSequence("intro");
    EXPECT_EQ(a, b);
    EXPECT_EQ(TweenUtils::GetSequence("intro"), a);
    EXPECT_EQ(TweenUtils::GetSequence("other"), nullptr);
    // Looking up "other" must not have left an entry behind, and the second create must not have
    // added one.
    EXPECT_EQ(TweenUtils::Sequences().size(), 1u);
}

// Removing drops the name, not the sequence. The old one plays on, to 4 * 0.5 = 2 after two
// quarters, while the same name already stands for a new one.
TEST_F(TweenUtilsTest, RemoveLeavesTheSequenceRunning) {
    auto a = TweenUtils::CreateSequence("s");
    TweenUtils::AddTweener("s", linear(x, 4, 1));
    quarter();
    TweenUtils::Remove("s");
    EXPECT_EQ(TweenUtils::GetSequence("s"), nullptr);
    auto b = TweenUtils::CreateSequence("s");
    EXPECT_NE(a, b);
    quarter();
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_TRUE(a->isActive());
    TweenUtils::Remove("missing"); // nothing
}

TEST_F(TweenUtilsTest, AddTweenerAppendsAndInsertTweenerPlacesAtPointThree) {
    auto s = TweenUtils::CreateSequence("s");
    TweenUtils::AddTweener("s", linear(x, 1, 0.5f));
    TweenUtils::AddTweener("s", linear(y, 1, 0.5f));
    EXPECT_FLOAT_EQ(s->duration(), 1.0f);

    auto empty = TweenUtils::CreateSequence("gap");
    float z = 0;
    TweenUtils::InsertTweener("gap", linear(z, 1, 1));
    // Even in an empty sequence the tween is placed at 0.3 s, so the length is 0.3 + 1. At 0.25 s
    // it has not begun; at 0.5 s it has run for 0.2 s.
    EXPECT_NEAR(empty->duration(), 1.3f, 1e-6);
    quarter();
    EXPECT_FLOAT_EQ(z, 0.0f); // waits 0.3 s
    quarter();
    EXPECT_NEAR(z, 0.2f, 1e-5);

    // Unknown names do nothing: the tween plays on its own.
    float w = 0;
    auto lone = linear(w, 1, 1);
    TweenUtils::AddTweener("nope", lone);
    TweenUtils::InsertTweener("nope", lone);
    EXPECT_FALSE(lone->isNested());
    quarter();
    EXPECT_FLOAT_EQ(w, 0.25f);
}

TEST_F(TweenUtilsTest, PlayAppendsTheCallbackAndPlays) {
    // Switched off before the sequence is created, so it stands still until Play is called by
    // name. The quarter that leaves x at 0 proves it.
    TweenEngine::instance().defaults().autoPlay = false;
    auto s = TweenUtils::CreateSequence("p");
    TweenUtils::AddTweener("p", linear(x, 4, 0.5f));
    quarter();
    EXPECT_FLOAT_EQ(x, 0.0f);
    int finished = 0;
    TweenUtils::Play("p", false, [&] { ++finished; });
    // The tween and the callback that Play appended behind it. The callback is a step of its own,
    // so it runs after the tween has ended.
    EXPECT_EQ(s->stepCount(), 2);
    quarter(2);
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_EQ(finished, 1);
    // An unknown name never calls its callback.
    TweenUtils::Play("unknown", false, [&] { ++finished; });
    quarter();
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenUtilsTest, PlayBackwards) {
    auto s = TweenUtils::CreateSequence("r");
    TweenUtils::AddTweener("r", linear(x, 4, 1));
    // Without this the engine would kill the sequence on completion and the lookup would drop it,
    // leaving Play nothing to run backwards.
    s->setAutoKill(false);
    quarter(4);
    EXPECT_FLOAT_EQ(x, 4.0f);
    TweenUtils::Play("r", true);
    EXPECT_TRUE(s->isBackwards());
    quarter(2);
    EXPECT_FLOAT_EQ(x, 2.0f);
}

// Mend: a killed sequence is dropped at lookup, and clearing the tween
// engine empties the registry, so no name hands back a dead sequence.
TEST_F(TweenUtilsTest, KilledSequencesAreDroppedAndClearingEmptiesTheTable) {
    auto a = TweenUtils::CreateSequence("k");
    TweenUtils::DoKill(a);
    EXPECT_EQ(TweenUtils::GetSequence("k"), nullptr);
    EXPECT_TRUE(TweenUtils::Sequences().empty());
    auto b = TweenUtils::CreateSequence("k");
    EXPECT_NE(a, b);
    EXPECT_TRUE(b->isActive());
    // A sequence that completes is killed by the engine and dropped the same way.
    TweenUtils::AddTweener("k", linear(x, 1, 0.25f));
    quarter();
    EXPECT_FALSE(b->isActive());
    float z = 0;
    auto lone = linear(z, 1, 1);
    // The lookup finds the completed sequence dead and drops the name, so both calls act as they
    // do for an unknown name: the tween stays on its own and the callback is not called.
    TweenUtils::AddTweener("k", lone); // dead sequence: not added
    EXPECT_FALSE(lone->isNested());
    int finished = 0;
    TweenUtils::Play("k", false, [&] { ++finished; });
    EXPECT_EQ(finished, 0);

    TweenUtils::CreateSequence("one");
    TweenUtils::CreateSequence("two");
    EXPECT_EQ(TweenUtils::Sequences().size(), 2u);
    TweenEngine::instance().clear();
    EXPECT_TRUE(TweenUtils::Sequences().empty());
    EXPECT_EQ(TweenUtils::GetSequence("one"), nullptr);
}

TEST_F(TweenUtilsTest, Controls) {
    auto t = linear(x, 4, 1);
    EXPECT_EQ(TweenUtils::DoPlay(t), t);
    int updates = 0, firstUpdates = 0, completes = 0;
    TweenUtils::OnUpdateAction(t, [&] { ++firstUpdates; });
    EXPECT_EQ(TweenUtils::OnUpdateAction(t, [&] { ++updates; }), t); // replaces
    EXPECT_EQ(TweenUtils::OnCompleteAction(t, [&] { ++completes; }), t);
    // Set before the first frame. Of the two quarters that follow, one is spent waiting, so x has
    // moved for 0.25 s and stands at 1.
    TweenUtils::DoDelay(t, 0.25f);
    quarter(2);
    EXPECT_FLOAT_EQ(x, 1.0f);
    TweenUtils::DoKill(t, true);
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(firstUpdates, 0);
    // Just two frames have run, so the completing kill must have made an update call as well.
    EXPECT_EQ(updates, 3);

    auto s = TweenUtils::CreateSequence("c");
    TweenUtils::AddTweener("c", linear(y, 4, 1));
    quarter();
    TweenUtils::DoPause(s);
    quarter();
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_EQ(TweenUtils::DoPlay(s), s);
    quarter();
    EXPECT_FLOAT_EQ(y, 2.0f);
    TweenUtils::DoKill(s);
    quarter();
    EXPECT_FLOAT_EQ(y, 2.0f);
    // The typed empty pointer selects the tween overload; a bare nullptr would not say which is
    // meant. An absent tween is an error here, whereas an absent transform is let pass.
    EXPECT_THROW(TweenUtils::DoKill(std::shared_ptr<Tween>()), std::invalid_argument);
    EXPECT_THROW(TweenUtils::DoPlay(std::shared_ptr<Tween>()), std::invalid_argument);
}

TEST_F(TweenUtilsTest, DoKillByTransform) {
    auto* go = engine::SceneObject::create("mover");
    auto* t = go->transform();
    int completes = 0;
    // Both tweens have the transform as their target, which is how the kill finds them. The float
    // tween has no such target and must stay active.
    tweenLocalPositionX(t, 10, 1)->onComplete([&] { ++completes; });
    tweenLocalScale(t, {2, 2, 2}, 1);
    auto elsewhere = linear(x, 1, 1);
    quarter();
    TweenUtils::DoKill(t, true);
    EXPECT_FLOAT_EQ(t->localPosition().x, 10.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(TweenEngine::instance().isTweening(t));
    EXPECT_TRUE(elsewhere->isActive());
    tweenLocalPositionX(t, 0, 1)->onComplete([&] { ++completes; });
    // Killed without completing, so the second callback is not run and the count stays at 1.
    TweenUtils::DoKill(t);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(TweenEngine::instance().isTweening(t));
    TweenUtils::DoKill(static_cast<engine::Transform*>(nullptr)); // nothing
}

TEST_F(TweenUtilsTest, StopAllTweenerRewindsEverythingAndKillsNothing) {
    auto t = linear(x, 4, 1);
    // The delay sets the two apart: after 0.75 s, x has run for 0.5 s and y for 0.75 s. It also
    // lets the test see that stopping rewinds the delay to 0, not just the value.
    t->setDelay(0.25f);
    auto s = TweenUtils::CreateSequence("all");
    TweenUtils::AddTweener("all", linear(y, 4, 1));
    quarter(3);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 3.0f);
    TweenUtils::StopAllTweener();
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_TRUE(t->isActive());
    EXPECT_TRUE(s->isActive());
    EXPECT_FALSE(t->isPlaying());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(t->elapsedDelay(), 0.0f);
    // Stopped tweens stay alive but paused, so time passes without moving them, and the sequence
    // can still be found by name.
    quarter(2);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_EQ(TweenUtils::GetSequence("all"), s);
}

TEST_F(TweenUtilsTest, PlayTweenAnimationsRestartsActiveOnes) {
    auto* root = engine::SceneObject::create("root");
    auto* child = engine::SceneObject::create("child");
    auto* hidden = engine::SceneObject::create("hidden");
    child->transform()->setParent(root->transform());
    hidden->transform()->setParent(root->transform());
    auto setUp = [](engine::SceneObject* go) {
        auto* a = go->addComponent<TweenAnimation>();
        a->settings().endValue = {8, 0, 0};
        a->settings().ease = Ease::Linear;
        return a;
    };
    setUp(root);
    setUp(child);
    setUp(hidden);
    quarter(2);
    // Switched off after its tween has reached 4, half of 8. A restart would put it back to 0, so
    // staying at 4 shows that inactive objects are skipped.
    hidden->setActive(false);
    EXPECT_FLOAT_EQ(root->transform()->localPosition().x, 4.0f);
    TweenUtils::PlayTweenAnimations(root);
    EXPECT_FLOAT_EQ(root->transform()->localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(child->transform()->localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(hidden->transform()->localPosition().x, 4.0f); // skipped
    EXPECT_THROW(TweenUtils::PlayTweenAnimations(nullptr), std::invalid_argument);
}

TEST_F(TweenUtilsTest, FromLua) {
    engine::lua::State lua;
    lua.applyBindings();
    // Gives scripts a tween they could not build themselves. It writes the fixture's x, which
    // outlives the local Lua state.
    lua.function("makeTween", [this](float end, float duration) { return linear(x, end, duration); });
    auto* go = engine::SceneObject::create("lua");
    lua.setGlobal("transform", go->transform());
    lua.setGlobal("object", go);
    tweenLocalScale(go->transform(), {3, 3, 3}, 1);
    auto run = [&](const std::string& script) { vesk::testing::luaCheck(lua, script); };
    // The names finished, updated and t are left global on purpose: the second script reads them,
    // while TU and s end with this one. The controls are tried both as functions taking the tween
    // and as methods on it.
    run(R"(
        local TU = Client.Library.TweenUtils
        local s = TU.CreateSequence("lua")
        assert(TU.CreateSequence("lua") == s and TU.GetSequence("lua") == s)
        TU.AddTweener("lua", makeTween(4, 1))
        finished = 0
        TU.Play("lua", false, function() finished = finished + 1 end)
        assert(s:DoPlay() == s)
        t = makeTween(4, 1):OnUpdateAction(function() updated = true end)
        TU.DoDelay(t, 0.5)
        t:DoDelay(0.25)
    )");
    // One second completes the sequence, so its finish function has run and its name no longer
    // finds anything. The tween t was delayed and is still under way, which leaves the second
    // script something to kill.
    ticks(4, 0.25);
    run(R"(
        assert(finished == 1, 'finished ' .. finished)
        assert(updated)
        Client.Library.TweenUtils.DoKill(t, true)
        assert(not t:IsActive())
        transform:DoKill(true)
        object:PlayTweenAnimations()
        Client.Library.TweenUtils.StopAllTweener()
        assert(Client.Library.TweenUtils.GetSequence("lua") == nil)
        local ok, err = pcall(Client.Library.TweenUtils.DoDelay, nil, 1)
        assert(not ok and tostring(err):find('absent'), tostring(err))
    )");
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 3.0f);
    EXPECT_FALSE(TweenEngine::instance().isTweening(go->transform()));
}

} // namespace
