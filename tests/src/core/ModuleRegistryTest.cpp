/*
 * Exercises the static module registry of VESKBaseComponent and the root component that drives it
 * from the frame loop. Registering or unregistering only queues a change, which an update pass
 * applies after its walk; a test therefore registers, runs one pass, clears the log and looks at
 * the next pass. Probe modules write their calls to the shared g_calls, whose order shows how
 * ticking, shutdown and restart are sorted. Rejected modules, failed lookups and caught exceptions
 * are checked through the error log.
 */
#include "support/framework/FrameworkFixture.h"

#include "boot/Launcher.h"
#include "core/VESKBaseComponent.h"
#include "resources/AssetBundleManager.h"
#include "resources/ConfigUtil.h"
#include "script/MemoryManager.h"

#include "engine/resources/Resources.h"
#include "engine/runtime/Memory.h"

#include <fstream>

#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Prefs.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace Client::Library::Base;
using engine::LogLevel;
using vesk::testing::FrameworkTest;

namespace regtest {
// An entry is a module's label and a letter: U update, L late update, F fixed update, S shutdown,
// R restart.
std::vector<std::string> g_calls;

// N exists only to make distinct C++ types, because the registry admits one module per class. The
// fields back the interface's getters, so a test can change a module's answers even after it is
// registered.
template <int N>
struct Mod : IGameModule {
    int prio = 0, shut = 0, restart = 0;
    bool update = true, canRestart = true, throwOnShutdown = false;
    std::string label = "m" + std::to_string(N);
    int Priority() const override { return prio; }
    int ShutDownPriority() const override { return shut; }
    int RestartPriority() const override { return restart; }
    bool EnableUpdate() const override { return update; }
    bool EnableRestart() const override { return canRestart; }
    void ModuleUpdate(float, float) override { g_calls.push_back(label + ".U"); }
    void ModuleLateUpdate(float, float) override { g_calls.push_back(label + ".L"); }
    void ModuleFixedUpdate(float, float) override { g_calls.push_back(label + ".F"); }
    void OnShutdown() override {
        g_calls.push_back(label + ".S");
        if (throwOnShutdown) throw std::runtime_error("shutdown broke");
    }
    void OnRestart() override { g_calls.push_back(label + ".R"); }
};
using A = Mod<1>;
using B = Mod<2>;
using C = Mod<3>;
using D = Mod<4>;
using E = Mod<5>;

// Registers a module during its own update.
struct Spawner : IGameModule {
    std::shared_ptr<IGameModule> child;
    bool EnableUpdate() const override { return true; }
    void ModuleUpdate(float, float) override {
        g_calls.push_back("spawner.U");
        // The exchange empties child, so only the first update registers it; a repeat would be
        // rejected as a duplicate.
        if (child) VESKBaseComponent::RegisterComponent(std::exchange(child, nullptr));
    }
};

struct IProbeManager {
    virtual ~IProbeManager() = default;
};
struct ProbeManager : IGameModule, IProbeManager {};
struct INoClass {
    virtual ~INoClass() = default;
};
} // namespace regtest

namespace regtest2 {
struct IMissing {
    virtual ~IMissing() = default;
};
} // namespace regtest2

VESK_REGISTER_INTERFACE(regtest::IProbeManager, "Test.Modules.IProbeManager")
VESK_REGISTER_CLASS(regtest::ProbeManager, "Test.Modules.ProbeManager", Client::Library::Base::IGameModule,
                    regtest::IProbeManager)
VESK_REGISTER_INTERFACE(regtest2::IMissing, "Test.Modules.IMissing")
VESK_REGISTER_CLASS(regtest::A, "Test.Modules.A", Client::Library::Base::IGameModule)

namespace {
using namespace regtest;

// g_calls outlives a test, so the constructor empties it. pass() runs one update walk and with it
// applies the waiting registrations and removals.
class ModuleRegistryTest : public FrameworkTest {
protected:
    ModuleRegistryTest() { g_calls.clear(); }
    static void pass() { VESKBaseComponent::ModuleUpdate(0.016f, 0.016f); }
    template <typename T>
    static std::shared_ptr<T> make(int prio, std::string label) {
        auto m = std::make_shared<T>();
        m->prio = prio;
        m->label = std::move(label);
        return m;
    }
};
} // namespace

// c has priority 9 but is still waiting when the pass begins, so that pass ticks only a and b.
// Once applied, c goes ahead of both, while a and b with equal 5 stay in registration order.
TEST_F(ModuleRegistryTest, TicksInDescendingPriorityAndKeepsRegistrationOrderOnTies) {
    VESKBaseComponent::RegisterComponent(make<A>(5, "a"));
    VESKBaseComponent::RegisterComponent(make<B>(5, "b"));
    pass(); // applies
    g_calls.clear();
    VESKBaseComponent::RegisterComponent(make<C>(9, "c"));
    pass();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.U", "b.U"})) << "a module registered now is ticked next pass";
    g_calls.clear();
    pass();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.U", "a.U", "b.U"}));
    // Modules with EnableUpdate off are skipped in every pass.
    std::dynamic_pointer_cast<A>(VESKBaseComponent::GetModule(typeid(A)))->update = false;
    g_calls.clear();
    VESKBaseComponent::ModuleLateUpdate(0, 0);
    VESKBaseComponent::ModuleFixedUpdate(0, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.L", "b.L", "c.F", "b.F"}));
}

// A duplicate is caught in two places with two messages: "second" meets a waiting A and never
// enters the wait list, "third" clashes with the A already in the list. Both times the first
// instance stays.
TEST_F(ModuleRegistryTest, DuplicatesAreRejectedWithTheirMessages) {
    auto first = make<A>(1, "first");
    VESKBaseComponent::RegisterComponent(first);
    VESKBaseComponent::RegisterComponent(make<A>(1, "second")); // same class, same wait list
    EXPECT_EQ(m_log->count(LogLevel::Error, "已经在表里面了!Test.Modules.A"), 1);
    EXPECT_EQ(VESKBaseComponent::PendingAdds(), 1u);
    pass();
    VESKBaseComponent::RegisterComponent(make<A>(1, "third")); // already in the list
    pass();
    EXPECT_EQ(m_log->count(LogLevel::Error, "Game Framework component type 'Test.Modules.A' is already exist."), 1);
    ASSERT_EQ(VESKBaseComponent::Modules().size(), 1u);
    EXPECT_EQ(VESKBaseComponent::Modules()[0], first);
    VESKBaseComponent::RegisterComponent(nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "Game Framework component is invalid."), 1);
}

// UnRegisterComponent gets a different A, and only its class counts, so the registered a is
// removed. The queue is applied after the walk, which is why a is still updated in the pass that
// drops it. Removing b, never registered, ends in an error.
TEST_F(ModuleRegistryTest, RemovalGoesByClassAndIsDeferred) {
    auto a = make<A>(1, "a");
    VESKBaseComponent::RegisterComponent(a);
    pass();
    VESKBaseComponent::UnRegisterComponent(make<A>(0, "other instance"));
    EXPECT_EQ(VESKBaseComponent::GetModule(typeid(A)), a) << "removal waits for the end of a pass";
    g_calls.clear();
    pass();
    EXPECT_EQ(g_calls, std::vector<std::string>{"a.U"}) << "a removed module still gets the rest of that pass";
    EXPECT_EQ(VESKBaseComponent::GetModule(typeid(A)), nullptr);
    VESKBaseComponent::UnRegisterComponent(make<B>(0, "b"));
    pass();
    EXPECT_EQ(m_log->count(LogLevel::Error, "not find."), 1);
}

// The spawner's pass applies b at its end, so the late pass that follows already includes it.
// Spawner does not override the late update, hence b.L alone.
TEST_F(ModuleRegistryTest, RegistrationDuringUpdateReachesTheLatePassOfTheSameFrame) {
    auto spawner = std::make_shared<Spawner>();
    spawner->child = make<B>(0, "b");
    VESKBaseComponent::RegisterComponent(spawner);
    pass();
    g_calls.clear();
    pass();                                    // spawner queues b
    VESKBaseComponent::ModuleLateUpdate(0, 0); // b takes part already
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawner.U", "b.L"}));
}

TEST_F(ModuleRegistryTest, ShutdownOrderErrorGuardAndSkippedRemovals) {
    auto* root = engine::SceneObject::create("root")->addComponent<VESKBaseComponent>();
    // Registered in an order that neither the list order nor its reverse
    // matches: only the sort by ShutDownPriority gives a, d, c, b.
    auto a = make<A>(0, "a");
    a->shut = 1;
    auto b = make<B>(0, "b");
    b->shut = 3;
    // b is last in the order; its exception must not keep the list from being emptied or the quit
    // from being requested.
    b->throwOnShutdown = true;
    auto c = make<C>(0, "c");
    c->shut = 2;
    auto d = make<D>(0, "d"); // ties with c, one place later in the list
    d->shut = 2;
    auto e = make<E>(0, "e");
    for (auto m : std::vector<std::shared_ptr<IGameModule>>{a, b, c, d, e}) VESKBaseComponent::RegisterComponent(m);
    pass();
    // No pass follows, so e is still in the list with its removal waiting. Shutdown has to skip
    // it: with priority 0 it would otherwise log e.S first.
    VESKBaseComponent::UnRegisterComponent(e);
    g_calls.clear();
    root->Shutdown();
    // Lowest first; equal values in reverse list order (the walk runs from the end).
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.S", "d.S", "c.S", "b.S"}));
    EXPECT_EQ(m_log->count(LogLevel::Error, "shutdown broke"), 1);
    EXPECT_TRUE(VESKBaseComponent::Modules().empty());
    EXPECT_TRUE(engine::Application::quitRequested());
}

// Sorted by descending RestartPriority the list is b 3, c 2, d 2, a 1, e 0. Restart walks it from
// the end: e is skipped by its flag, then come a, d, c and b. Unlike Shutdown, it includes modules
// whose removal is waiting.
TEST_F(ModuleRegistryTest, RestartOrderAndRestartFlag) {
    auto a = make<A>(0, "a");
    a->restart = 1;
    auto b = make<B>(0, "b");
    b->restart = 3;
    auto c = make<C>(0, "c");
    c->restart = 2;
    auto d = make<D>(0, "d"); // ties with c, one place later in the list
    d->restart = 2;
    auto e = make<E>(0, "e");
    e->canRestart = false;
    for (auto m : std::vector<std::shared_ptr<IGameModule>>{a, b, c, d, e}) VESKBaseComponent::RegisterComponent(m);
    pass();
    VESKBaseComponent::UnRegisterComponent(a); // waiting removals are still restarted
    g_calls.clear();
    VESKBaseComponent::Restart();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.R", "d.R", "c.R", "b.R"}));
    EXPECT_FALSE(engine::Application::quitRequested());
    // The list keeps the restart order (descending RestartPriority).
    auto list = VESKBaseComponent::Modules();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[3], a);
}

// Priorities of -1 put the thrower before a, which has 0, in both walks, so a.R and a.S appear
// only if the walk survives the exception. Neither Odd nor int derives from std::exception, so a
// handler for that type alone would miss them.
TEST_F(ModuleRegistryTest, ShutdownAndRestartGuardsCatchEveryKindOfError) {
    struct Odd {}; // not a std::exception
    struct Thrower : IGameModule {
        bool EnableRestart() const override { return true; }
        int ShutDownPriority() const override { return -1; }
        int RestartPriority() const override { return -1; }
        void OnShutdown() override { throw Odd{}; }
        void OnRestart() override { throw 42; }
    };
    auto* root = engine::SceneObject::create("root")->addComponent<VESKBaseComponent>();
    VESKBaseComponent::RegisterComponent(std::make_shared<Thrower>());
    VESKBaseComponent::RegisterComponent(make<A>(0, "a"));
    pass();
    g_calls.clear();
    EXPECT_NO_THROW(VESKBaseComponent::Restart());
    EXPECT_EQ(g_calls, std::vector<std::string>{"a.R"}) << "the walk goes on after the thrower";
    EXPECT_EQ(m_log->count(LogLevel::Error, "unknown exception"), 1);
    EXPECT_NO_THROW(root->Shutdown());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.R", "a.S"}));
    EXPECT_EQ(m_log->count(LogLevel::Error, "unknown exception"), 2);
    EXPECT_TRUE(VESKBaseComponent::Modules().empty());
    EXPECT_TRUE(engine::Application::quitRequested());
}

// Inserting goes by Priority, but Restart re-sorts by RestartPriority, so afterwards the list need
// not be in Priority order. y moves ahead of x with 9 against 0. A duplicate search that stopped
// at the insert position, before y, would miss x; the whole list has to be searched.
TEST_F(ModuleRegistryTest, AtMostOneModulePerClassAfterARestartReorderedTheList) {
    auto x = make<A>(5, "x");
    x->restart = 0;
    auto y = make<B>(1, "y");
    y->restart = 9;
    VESKBaseComponent::RegisterComponent(x);
    VESKBaseComponent::RegisterComponent(y);
    pass();
    VESKBaseComponent::Restart(); // the list is now y, x
    ASSERT_EQ(VESKBaseComponent::Modules(), (std::vector<std::shared_ptr<IGameModule>>{y, x}));
    // A second A would go before y by its Priority; x sits behind y.
    VESKBaseComponent::RegisterComponent(make<A>(5, "second x"));
    pass();
    EXPECT_EQ(m_log->count(LogLevel::Error, "Game Framework component type 'Test.Modules.A' is already exist."), 1);
    EXPECT_EQ(VESKBaseComponent::Modules(), (std::vector<std::shared_ptr<IGameModule>>{y, x}));
    g_calls.clear();
    pass();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"y.U", "x.U"}));
}

// Restart sorts the very list the outer pass is walking. The restarter runs first and its call
// logs a.R; the pass must then go on to a exactly once.
TEST_F(ModuleRegistryTest, RestartFromInsideAPassDoesNotBreakTheWalk) {
    struct Restarter : IGameModule {
        bool EnableUpdate() const override { return true; }
        bool EnableRestart() const override { return true; }
        void ModuleUpdate(float, float) override { VESKBaseComponent::Restart(); }
    };
    VESKBaseComponent::RegisterComponent(std::make_shared<Restarter>());
    VESKBaseComponent::RegisterComponent(make<A>(-1, "a"));
    pass();
    g_calls.clear();
    pass();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.R", "a.U"}));
}

TEST_F(ModuleRegistryTest, APassRunFromInsideAPassMayRemoveTheModuleThatRunsIt) {
    // The module leaves the registry and runs a pass of its own: that pass
    // applies the removal while the outer pass still stands on the module.
    struct Leaver : IGameModule {
        std::shared_ptr<IGameModule> self;
        int Priority() const override { return 10; }
        bool EnableUpdate() const override { return true; }
        void ModuleUpdate(float, float) override {
            g_calls.push_back("leaver.U");
            // The nested pass calls this module again, as its removal is applied only after the
            // nested walk. self is empty by then, so this return ends the recursion.
            if (!self) return;
            VESKBaseComponent::UnRegisterComponent(std::exchange(self, nullptr));
            VESKBaseComponent::ModuleUpdate(0.016f, 0.016f);
        }
    };
    auto leaver = std::make_shared<Leaver>();
    leaver->self = leaver;
    VESKBaseComponent::RegisterComponent(leaver);
    VESKBaseComponent::RegisterComponent(make<A>(5, "a"));
    VESKBaseComponent::RegisterComponent(make<B>(1, "b"));
    pass(); // registers
    g_calls.clear();
    // The outer pass logs leaver.U and starts the inner one, which logs leaver.U, a.U and b.U and
    // then removes the leaver. The outer pass still goes on to a and b.
    pass();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"leaver.U", "leaver.U", "a.U", "b.U", "a.U", "b.U"}));
    EXPECT_EQ(VESKBaseComponent::Modules().size(), 2u);
    g_calls.clear();
    pass();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.U", "b.U"}));
}

// Asking by the concrete class is refused with an error even though the module is registered.
// IMissing passes the interface check, but no class carries the derived name, so the lookup fails
// later with another message.
TEST_F(ModuleRegistryTest, LookupByInterface) {
    auto pm = std::make_shared<ProbeManager>();
    VESKBaseComponent::RegisterComponent(pm);
    EXPECT_EQ(VESKBaseComponent::GetModule<IProbeManager>(), nullptr) << "waiting modules are not found";
    pass();
    EXPECT_EQ(VESKBaseComponent::GetModule<IProbeManager>().get(), static_cast<IProbeManager*>(pm.get()));
    EXPECT_EQ(VESKBaseComponent::GetModule<ProbeManager>(), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "You must get module by interface, but '"), 1);
    EXPECT_EQ(VESKBaseComponent::GetModule<regtest2::IMissing>(), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "Can not find Game Framework module type 'Test.Modules.Missing'."), 1);
}

// Each call builds a new ProbeManager and queues it. The second clashes with the first when it is
// applied, so its caller keeps an object that the registry does not hold: one error, one module.
TEST_F(ModuleRegistryTest, ExtentionCreatesAndRegistersEachCall) {
    auto made = IGameModuleExtention::GetModule<IProbeManager>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(VESKBaseComponent::PendingAdds(), 1u);
    pass();
    auto second = IGameModuleExtention::GetModule<IProbeManager>();
    EXPECT_NE(second, made) << "never returns the registered one";
    pass();
    EXPECT_EQ(m_log->count(LogLevel::Error, "is already exist."), 1);
    EXPECT_EQ(VESKBaseComponent::Modules().size(), 1u);
}

TEST_F(ModuleRegistryTest, ProcessSettingsOnCreationAndBootBeforeFirstFrame) {
    using Client::Library::ConfigUtil;
    // An earlier test could have left the config loaded, and the check that m_loaded is false
    // before the first frame would then fail.
    ConfigUtil::ResetSingletonForTests();
    engine::Resources::setRoot(m_dir.str());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // tick() leads to its being read.
    std::ofstream(m_dir.file("appConfig.txt"))
        << "eyJzZXJ2ZXIiOiJodHRwOi8vZ2FtZS50ZXN0In0="; // {"server":"http://game.test"}
    auto* go = engine::SceneObject::create("root");
    auto* root = go->addComponent<VESKBaseComponent>();
    EXPECT_EQ(VESKBaseComponent::GetInstance(), root);
    EXPECT_EQ(engine::Application::targetFrameRate(), 200) << "no stored LockFrame: m_highFrame";
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
    EXPECT_TRUE(engine::Application::runInBackground());
    EXPECT_FALSE(engine::Application::multiTouchEnabled());
    EXPECT_EQ(go->scene(), engine::SceneManager::persistentScene());
    EXPECT_FALSE(ConfigUtil::instance()->m_loaded);
    tick();
    EXPECT_TRUE(ConfigUtil::instance()->m_loaded);
    EXPECT_EQ(ConfigUtil::instance()->LoadStrValue("server"), "http://game.test");
    EXPECT_EQ(go->getComponents<Client::Library::Launcher>().size(), 1u);
    root->GameStart();
    root->onNoticeOkBtnClicked();
    EXPECT_EQ(go->getComponents<Client::Library::Launcher>().size(), 1u) << "one launcher per root";
    EXPECT_EQ(engine::Prefs::getInt("SbNotice"), 1);
    engine::Resources::reset();
    ConfigUtil::ResetSingletonForTests();

    // A stored LockFrame wins over the default.
    vesk::testing::resetEngineState();
    VESKBaseComponent::ResetRegistry();
    engine::Prefs::setInt("LockFrame", 45);
    engine::SceneObject::create("root")->addComponent<VESKBaseComponent>();
    EXPECT_EQ(engine::Application::targetFrameRate(), 45);
}

TEST_F(ModuleRegistryTest, RootComponentDrivesThePassesFromTheFrameLoop) {
    auto* root = engine::SceneObject::create("root")->addComponent<VESKBaseComponent>();
    (void)root;
    VESKBaseComponent::RegisterComponent(make<A>(0, "a"));
    tick(0.02); // start (launcher), fixed, update (applies), late
    g_calls.clear();
    tick(0.02);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.F", "a.U", "a.L"}));
    // Destroying the root shuts the modules down and asks to quit.
    g_calls.clear();
    VESKBaseComponent::ShutdownGame();
    tick(0.001);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.U", "a.L", "a.S"}));
    EXPECT_EQ(VESKBaseComponent::GetInstance(), nullptr);
    EXPECT_TRUE(engine::Application::quitRequested());
}

// The second PauseGame must not save the speed again, or ResumeGame would bring back 0 instead of
// 1.5. A negative speed is clamped to 0, and that counts as paused too.
TEST_F(ModuleRegistryTest, PauseSpeedAndSleep) {
    auto* root = engine::SceneObject::create("root")->addComponent<VESKBaseComponent>();
    root->SetGameSpeed(1.5f);
    root->PauseGame();
    root->PauseGame();
    EXPECT_TRUE(root->IsGamePaused());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    root->ResumeGame();
    EXPECT_FLOAT_EQ(root->GameSpeed(), 1.5f) << "the speed before the first pause";
    EXPECT_FALSE(root->IsNormalGameSpeed());
    root->SetGameSpeed(-2);
    EXPECT_EQ(root->GameSpeed(), 0.0f);
    EXPECT_TRUE(root->IsGamePaused());
    root->ResetNormalGameSpeed();
    EXPECT_TRUE(root->IsNormalGameSpeed());
    root->SetNeverSleep(false);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::SystemSetting);
    root->SetFrameRate(50);
    EXPECT_EQ(root->FrameRate(), 50);
    EXPECT_EQ(engine::Application::targetFrameRate(), 50);
    EXPECT_FALSE(engine::Prefs::hasKey("LockFrame"));
}

TEST_F(ModuleRegistryTest, AgreementNoticeButtonsAndLowMemory) {
    auto* go = engine::SceneObject::create("root");
    // The object stays inactive until the notices and the server URL are set, so the component
    // becomes active with them in place.
    go->setActive(false);
    auto* root = go->addComponent<VESKBaseComponent>();
    auto* notice = engine::SceneObject::create("notice");
    auto* exitNotice = engine::SceneObject::create("exit");
    exitNotice->setActive(false);
    root->m_notice = engine::Ref<engine::SceneObject>(notice);
    root->m_exitNotice = engine::Ref<engine::SceneObject>(exitNotice);
    root->m_agreementServerUrl = "https://agreements.test";
    go->setActive(true);

    root->onNoticeUserUrlClicked();
    root->onNoticeGameUrlClicked();
    EXPECT_EQ(engine::Application::openedUrls(),
              (std::vector<std::string>{"https://agreements.test/contract?id=1002",
                                        "https://agreements.test/contract?id=1003"}));

    // Low memory: the memory manager frees, bundles included, unforced (the
    // interval decides).
    using Client::Library::AssetBundleManager;
    using Client::Library::MemoryManager;
    engine::Memory::reset();
    MemoryManager::ResetStateForTests();
    MemoryManager::m_interval = 10.5f;
    // The bundle enters with a life time of 30, so 0 after the first event shows that the memory
    // manager reached it. No tick runs between the two events, so the second frees nothing and the
    // count stays at 1.
    AssetBundleManager::Instance()->AddItemToZeroRefBundlesList("b", 30.0f);
    engine::Application::raiseLowMemory();
    EXPECT_EQ(AssetBundleManager::Instance()->ZeroRefBundles().at(0).m_lifeTime, 0.0f) << "bundles released";
    EXPECT_EQ(engine::Memory::unloadUnusedAssetsCalls(), 1);
    engine::Application::raiseLowMemory();
    EXPECT_EQ(engine::Memory::unloadUnusedAssetsCalls(), 1) << "not forced: within the interval nothing is freed";
    MemoryManager::ResetStateForTests();
    AssetBundleManager::ResetSingletonForTests();

    root->onNoticeExitBtnClicked();
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_TRUE(exitNotice->activeSelf());
    // The exit button quits with a delay. After 10 ticks of 0.1 s nothing has been requested; 11
    // more bring the total to 2.1 s, by which the quit must have come.
    ticks(10, 0.1); // one second of game time
    EXPECT_FALSE(engine::Application::quitRequested());
    ticks(11, 0.1);
    EXPECT_TRUE(engine::Application::quitRequested());
}

#include "engine/lua/Lua.h"

// Runs on a bare lua::State, so applyBindings alone has to provide the names. The speed goes from
// 1.5 to paused and back, so the script returns true, 1.5 and false. Restart is static and called
// with a dot; it reaches a because the pass before the script applied the registration.
TEST_F(ModuleRegistryTest, RootComponentIsOfferedToLua) {
    auto* root = engine::SceneObject::create("root")->addComponent<VESKBaseComponent>();
    VESKBaseComponent::RegisterComponent(make<A>(0, "a"));
    VESKBaseComponent::ModuleUpdate(0, 0);
    g_calls.clear();
    engine::lua::State lua;
    lua.applyBindings();
    auto r = lua.run(R"(
        local R = Client.Library.Base.VESKBaseComponent
        local b = R.GetInstance
        b.GameSpeed = 1.5
        b:PauseGame()
        local paused = b.IsGamePaused
        b:ResumeGame()
        R.Restart()
        return paused, b.GameSpeed, b.IsNormalGameSpeed
    )");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].as<bool>());
    EXPECT_FLOAT_EQ(r[1].as<float>(), 1.5f);
    EXPECT_FALSE(r[2].as<bool>());
    EXPECT_FLOAT_EQ(root->GameSpeed(), 1.5f);
    EXPECT_EQ(g_calls, std::vector<std::string>{"a.R"});
}
