/*
 * Pins down when and in which order component callbacks run as objects are created, switched,
 * ticked and destroyed. Probes append to one shared list, which the fixture clears before each
 * test, and the tests compare that list after steps of a chosen length. Awake and OnEnable run
 * inside addComponent on an active object, while Start, the updates and the deferred destruction
 * wait for a tick. Further tests cover the clock, the frame hooks, throwing callbacks and the run
 * loop.
 */
#include "support/engine/EngineFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using vesk::testing::EngineTest;

namespace {
std::vector<std::string> g_calls;

struct Probe : Component {
    // Awake and OnEnable run before addComponent returns, so they are recorded under this default
    // even if the caller sets another tag right afterwards.
    std::string tag = "p";
    void awake() override { g_calls.push_back(tag + ".Awake"); }
    void onEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void start() override { g_calls.push_back(tag + ".Start"); }
    void update() override { g_calls.push_back(tag + ".Update"); }
    void lateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
    void fixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
    void onDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void onDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

// Counts before it throws, so updates shows how often the call was reached although none of them
// finished.
struct Thrower : Component {
    int updates = 0;
    void start() override { throw std::runtime_error("start failed"); }
    void update() override {
        ++updates;
        throw std::logic_error("update failed");
    }
};

struct Counter : Component {
    int updates = 0, fixed = 0;
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixed; }
};

class LifecycleTest : public EngineTest {
protected:
    // The list is global and would carry entries from one test into the next.
    LifecycleTest() { g_calls.clear(); }
};
} // namespace

TEST_F(LifecycleTest, OrderFromAddToDestroy) {
    auto* go = SceneObject::create("a");
    auto* p = go->addComponent<Probe>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g_calls.clear();
    tick(0.02); // exactly one fixed step at the default 0.02 s
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
    g_calls.clear();
    destroy(go);
    EXPECT_TRUE(g_calls.empty()) << "destroy is deferred";
    Ref<Probe> ref(p);
    EXPECT_TRUE(ref);
    // One millisecond is too short for another fixed step, so no FixedUpdate shows up. The doomed
    // object still gets this frame's Update and LateUpdate, and its removal follows at the end
    // with OnDisable before OnDestroy.
    tick(0.001);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(ref, nullptr);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
    auto* go = SceneObject::create("a");
    // The object is switched off before the component is added, so even Awake is held back until
    // the first activation.
    go->setActive(false);
    go->addComponent<Probe>();
    EXPECT_TRUE(g_calls.empty());
    tick();
    EXPECT_TRUE(g_calls.empty()) << "inactive objects get no updates";
    go->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}

TEST_F(LifecycleTest, EnableCallbacksOnlyOnRealChange) {
    auto* parent = SceneObject::create("parent");
    auto* child = SceneObject::create("child");
    child->transform()->setParent(parent->transform());
    auto* p = child->addComponent<Probe>();
    g_calls.clear();
    child->setActive(true); // no change
    p->setEnabled(true);    // no change
    EXPECT_TRUE(g_calls.empty());
    // What counts is the combined state: the component enabled, its object active and the parent
    // active. A callback fires when that result flips, so the switches that follow stay silent
    // while another of the three is still off.
    parent->setActive(false); // child leaves the hierarchy's active set
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDisable"}));
    child->setActive(false); // already inactive in hierarchy: nothing
    p->setEnabled(false);
    EXPECT_EQ(g_calls.size(), 1u);
    parent->setActive(true); // child still inactive itself
    EXPECT_EQ(g_calls.size(), 1u);
    child->setActive(true); // still disabled
    EXPECT_EQ(g_calls.size(), 1u);
    // This is the last of the three switches to come back on, so OnEnable fires here.
    p->setEnabled(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDisable", "p.OnEnable"}));
    EXPECT_FALSE(child->activeSelf() && !child->activeInHierarchy());
}

TEST_F(LifecycleTest, ExceptionsAreLoggedAndTheFrameGoesOn) {
    auto* go = SceneObject::create("a");
    auto* t = go->addComponent<Thrower>();
    auto* c = go->addComponent<Counter>();
    tick();
    tick();
    // The failed Start neither blocks the Update of the same tick nor disables the component for
    // the next one.
    EXPECT_EQ(t->updates, 2);
    // Counter sits behind Thrower on the same object and must still get its turn.
    EXPECT_EQ(c->updates, 2);
    auto entries = m_log->entries();
    int exceptions = 0;
    for (auto& e : entries)
        if (e.level == LogLevel::Exception) {
            ++exceptions;
            EXPECT_FALSE(e.exceptionType.empty());
        }
    EXPECT_EQ(exceptions, 3); // one Start, two Updates
    EXPECT_TRUE(m_log->contains("update failed"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void update() override {
            // Without this guard each further tick would add another Probe.
            if (done) return;
            done = true;
            auto* p = sceneObject()->addComponent<Probe>();
            p->tag = "late";
        }
    };
    auto* go = SceneObject::create("a");
    go->addComponent<Spawner>();
    tick();
    // The new component woke inside the running frame but got neither Start nor Update from it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g_calls.clear();
    tick();
    // The tag was changed after Awake, so Start is the first call recorded under the new name.
    EXPECT_EQ(g_calls.front(), "late.Start");
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenAndComponent) {
    auto* parent = SceneObject::create("parent");
    auto* child = SceneObject::create("child");
    child->transform()->setParent(parent->transform());
    Ref<SceneObject> childRef(child);
    auto* c = parent->addComponent<Counter>();
    Ref<Counter> cref(c);
    // Destroying a component leaves its object alive, which the lookup on parent below depends on.
    destroy(c);
    tick();
    EXPECT_EQ(cref, nullptr);
    EXPECT_EQ(parent->getComponent<Counter>(), nullptr);
    destroy(parent);
    tick();
    EXPECT_EQ(childRef, nullptr);
    // The count also shows that the child left the world, not merely that its handle reads null.
    EXPECT_EQ(World::instance().objectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyTwiceAndDestroyInsideOnDestroy) {
    struct Chain : Component {
        Ref<SceneObject> other;
        void onDestroy() override {
            // Runs while another destruction is being carried out, so this request arrives in the
            // middle of that work.
            if (other) destroy(other.get());
        }
    };
    auto* a = SceneObject::create("a");
    auto* b = SceneObject::create("b");
    a->addComponent<Chain>()->other = Ref<SceneObject>(b);
    Ref<SceneObject> rb(b);
    destroy(a);
    // Asking twice for the same object has to be harmless.
    destroy(a);
    tick();
    EXPECT_EQ(rb, nullptr) << "destroys requested while destroying apply in the same frame";
}

TEST_F(LifecycleTest, FixedStepsPerFrameFollowTimeScale) {
    struct Case {
        float scale;
        double dt;
        int frames;
        int fixedSteps;
    };
    // The expected count is frames * dt * scale / 0.02. For scale 1, dt 0.05 and 4 frames that is
    // 0.2 / 0.02 = 10, which means 2.5 steps a frame, so the remainder must carry over to the next
    // frame.
    const Case cases[] = {
        {1.0f, 0.02, 10, 10}, {1.0f, 0.01, 10, 5},  {1.0f, 0.05, 4, 10},
        {0.5f, 0.02, 10, 5},  {2.0f, 0.02, 10, 20}, {0.0f, 0.02, 10, 0},
    };
    for (const auto& k : cases) {
        // Each case needs a fresh clock, since time left over from the one before could add a
        // step.
        vesk::testing::resetEngineState();
        auto* go = SceneObject::create("f");
        auto* c = go->addComponent<Counter>();
        Time::setTimeScale(k.scale);
        ticks(k.frames, k.dt);
        EXPECT_EQ(c->fixed, k.fixedSteps) << "scale " << k.scale << " dt " << k.dt;
        // Updates run once a frame whatever the scale, even at 0, where the fixed steps stop.
        EXPECT_EQ(c->updates, k.frames);
    }
}

TEST_F(LifecycleTest, TimeAdvancesScaledAndUnscaled) {
    Time::setTimeScale(0.5f);
    ticks(4, 0.25);
    // Four frames of 0.25 s make 1 s of real time and, at half speed, 0.5 s of game time.
    EXPECT_NEAR(Time::time(), 0.5, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-6);
    EXPECT_NEAR(Time::deltaTime(), 0.125, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.25, 1e-6);
    EXPECT_EQ(Time::frameCount(), 4);
    tick(5.0); // a long stall is clamped to the maximum delta
    // The clamp comes before the scale, so the result is half the maximum delta.
    EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime() * 0.5, 1e-6);
    // A negative scale is clamped to 0, so time can stand still but not run backwards.
    Time::setTimeScale(-3.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(LifecycleTest, PhaseHooksRunInFrameOrder) {
    std::vector<std::string> order;
    auto* go = SceneObject::create("a");
    struct Rec : Component {
        // The callbacks use this pointer unchecked, so it has to be set before the first tick.
        std::vector<std::string>* out = nullptr;
        void update() override { out->push_back("Update"); }
        void lateUpdate() override { out->push_back("LateUpdate"); }
        void fixedUpdate() override { out->push_back("FixedUpdate"); }
    };
    go->addComponent<Rec>()->out = &order;
    // The hooks are added in the reverse of their frame order, so the expected list can come from
    // the phases alone and not from the order of registration.
    m_runtime->addHook(FramePhase::EndOfFrame, [&] { order.push_back("EndOfFrame"); });
    m_runtime->addHook(FramePhase::AfterLateUpdate, [&] { order.push_back("AfterLate"); });
    m_runtime->addHook(FramePhase::AfterUpdate, [&] { order.push_back("AfterUpdate"); });
    m_runtime->addHook(FramePhase::AfterFixedUpdate, [&] { order.push_back("AfterFixed"); });
    m_runtime->addHook(FramePhase::FrameStart, [&] { order.push_back("FrameStart"); });
    // At 0.02 s the frame holds exactly one fixed step, so FixedUpdate and its hook appear once
    // each.
    tick(0.02);
    EXPECT_EQ(order, (std::vector<std::string>{"FrameStart", "FixedUpdate", "AfterFixed", "Update", "AfterUpdate",
                                               "LateUpdate", "AfterLate", "EndOfFrame"}));
}

TEST_F(LifecycleTest, RunStopsWhenQuitIsAsked) {
    struct Quitter : Component {
        int n = 0;
        void update() override {
            if (++n == 3) Application::quit();
        }
    };
    SceneObject::create("q")->addComponent<Quitter>();
    int quitting = 0;
    Application::quitting().subscribe([&] { ++quitting; });
    // The third update asks to quit and run returns the 3 frames done. The limit of 100 keeps a
    // failing test from looping without end.
    EXPECT_EQ(m_runtime->run(100), 3);
    EXPECT_EQ(quitting, 1);
}
