#include "support/framework/FrameworkFixture.h"

#include "core/GameZentrix.h"
#include "core/Singleton.h"

#include "engine/core/TypeRegistry.h"

#include <stdexcept>

using namespace Client::Library;
using namespace Client::Library::Base;
using engine::LogLevel;
using vesk::testing::FrameworkTest;

namespace stest {
struct Plain : Singleton<Plain> {
    int inits = 0;
    std::string arg = "none";
    Plain() = default;
    explicit Plain(const std::string& a) : arg(a) {}
    void Initialize() override { ++inits; }
};
struct NoStringCtor : Singleton<NoStringCtor> {
    void Initialize() override {}
};
struct Exploding : Singleton<Exploding> {
    Exploding() { throw std::runtime_error("ctor failed"); }
    void Initialize() override {}
};
struct AudioManager : SingletonComponent<AudioManager> {
    int inits = 0, shutdowns = 0;
    void Initialize() override { ++inits; }
    void OnShutdown() override { ++shutdowns; }
};
// A module that moves its own object in every pass.
struct Mover : SingletonComponent<Mover> {
    int moves = 0, restarts = 0;
    bool EnableUpdate() const override { return true; }
    bool EnableRestart() const override { return true; }
    void Initialize() override {}
    void move() {
        transform()->setPosition(transform()->position() + glm::vec3(1, 0, 0));
        ++moves;
    }
    void ModuleUpdate(float, float) override { move(); }
    void ModuleLateUpdate(float, float) override { move(); }
    void ModuleFixedUpdate(float, float) override { move(); }
    void OnRestart() override {
        transform()->setPosition({0, 0, 0});
        ++restarts;
    }
};
struct Counter : SingletonBehaviour<Counter> {
    int afterAwake = 0;
    void AfterAwake() override { ++afterAwake; }
};
struct Config : SingletonScriptable<Config> {
    int created = 0;
    void AfterCreate() override { ++created; }
    void onDestroy() override {}
};
struct Zen : GameZentrix {};
} // namespace stest
VESK_REGISTER_CLASS(stest::AudioManager, "Client.Library.AudioManager")

namespace {
using namespace stest;
class SingletonTest : public FrameworkTest {
protected:
    SingletonTest() { reset(); }
    ~SingletonTest() override { reset(); }
    static void reset() {
        Plain::ResetSingletonForTests();
        NoStringCtor::ResetSingletonForTests();
        Exploding::ResetSingletonForTests();
        AudioManager::ResetSingletonForTests();
        Mover::ResetSingletonForTests();
        Counter::ResetSingletonForTests();
        Config::ResetSingletonForTests();
    }
    static void pass() { VESKBaseComponent::ModuleUpdate(0, 0); }
};
} // namespace

TEST_F(SingletonTest, PlainSingletonIsCreatedOnceAndRegistered) {
    auto a = Plain::Instance();
    auto b = Plain::Instance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->inits, 1);
    EXPECT_TRUE(Plain::Inited());
    EXPECT_EQ(VESKBaseComponent::PendingAdds(), 1u);
    pass();
    EXPECT_EQ(VESKBaseComponent::GetModule(typeid(Plain)), a);
}

TEST_F(SingletonTest, CreateWithArgumentsUsesMatchingConstructorOrFallsBack) {
    EXPECT_EQ(Plain::Create(std::string("x"))->arg, "x");
    auto n = NoStringCtor::Create(std::string("x"));
    ASSERT_NE(n, nullptr) << "falls back to the parameterless constructor";
    EXPECT_TRUE(m_log->entries().empty()) << "the fallback warning is dropped by the logging front";
    EXPECT_THROW(Exploding::Instance(), std::runtime_error);
    EXPECT_FALSE(Exploding::Inited());
    EXPECT_EQ(VESKBaseComponent::PendingAdds(), 2u);
}

TEST_F(SingletonTest, DestroyedForGoodOrRecreated) {
    auto first = Plain::Instance();
    pass();
    Plain::DestroySingleton(false);
    EXPECT_FALSE(Plain::Inited());
    pass();
    EXPECT_EQ(VESKBaseComponent::GetModule(typeid(Plain)), nullptr);
    auto second = Plain::Instance();
    EXPECT_NE(second, first);
    Plain::DestroySingleton(true);
    EXPECT_EQ(Plain::Instance(), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "Singleton has destroyed!!"), 1);
    EXPECT_TRUE(Plain::Destroyed());
    Plain::DestroySingleton(false);
    EXPECT_EQ(m_log->count(LogLevel::Error, "null~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"), 1);
    EXPECT_EQ(m_log->messages(LogLevel::Error).back(), "null" + std::string(32, '~'));
}

TEST_F(SingletonTest, RecreatedPlainSingletonIsTheRegisteredModule) {
    // Destroyed after its registration was applied, recreated before the next pass.
    auto first = Plain::Instance();
    pass();
    Plain::DestroySingleton(false);
    auto second = Plain::Instance();
    pass();
    EXPECT_EQ(VESKBaseComponent::GetModule(typeid(Plain)), second);
    EXPECT_EQ(VESKBaseComponent::Modules().size(), 1u);

    // Created, destroyed and recreated before any pass.
    VESKBaseComponent::ResetRegistry();
    Plain::ResetSingletonForTests();
    auto a = Plain::Instance();
    Plain::DestroySingleton(false);
    auto b = Plain::Instance();
    pass();
    EXPECT_NE(a, b);
    EXPECT_EQ(VESKBaseComponent::GetModule(typeid(Plain)), b);
    EXPECT_EQ(VESKBaseComponent::Modules().size(), 1u);
    EXPECT_EQ(m_log->count(LogLevel::Error), 0) << m_log->messages(LogLevel::Error).front();
}

TEST_F(SingletonTest, ComponentSingletonMakesItsOwnPersistentObject) {
    auto* am = AudioManager::Instance();
    ASSERT_NE(am, nullptr);
    EXPECT_EQ(am->sceneObject()->name(), "[AudioManager]");
    EXPECT_EQ(am->sceneObject()->scene(), engine::SceneManager::persistentScene());
    EXPECT_EQ(am->inits, 1);
    EXPECT_EQ(AudioManager::Instance(), am);
    EXPECT_EQ(am->ModuleText(), "[AudioManager] (stest::AudioManager)");
    pass();
    EXPECT_NE(VESKBaseComponent::GetModule(typeid(AudioManager)), nullptr);
    // A parent given to Create re-parents, keeping the world position.
    auto* holder = engine::SceneObject::create("holder");
    holder->transform()->setPosition({5, 7, -2});
    am->transform()->setPosition({1, 2, 3});
    AudioManager::Create(holder->transform());
    EXPECT_EQ(am->transform()->parent(), holder->transform());
    const glm::vec3 world = am->transform()->position(), local = am->transform()->localPosition();
    EXPECT_NEAR(world.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.y, 2.0f, 1e-5f);
    EXPECT_NEAR(world.z, 3.0f, 1e-5f);
    EXPECT_NEAR(local.x, -4.0f, 1e-5f);
    EXPECT_NEAR(local.y, -5.0f, 1e-5f);
    EXPECT_NEAR(local.z, 5.0f, 1e-5f);
}

TEST_F(SingletonTest, SecondSceneComponentDestroysItsOwnObject) {
    auto* am = AudioManager::Instance();
    auto* extra = engine::SceneObject::create("extra");
    engine::Ref<engine::SceneObject> extraRef(extra);
    extra->addComponent<AudioManager>();
    tick();
    EXPECT_FALSE(extraRef);
    EXPECT_EQ(AudioManager::Instance(), am);
    EXPECT_EQ(am->inits, 1);
}

TEST_F(SingletonTest, DestroyingComponentSingletonShutsDownOnceAndUnregisters) {
    auto* am = AudioManager::Instance();
    pass();
    engine::Ref<AudioManager> ref(am);
    auto held = std::dynamic_pointer_cast<AudioManager>(VESKBaseComponent::GetModule(typeid(AudioManager)));
    engine::destroy(am->sceneObject());
    tick();
    EXPECT_FALSE(ref);
    EXPECT_EQ(held->shutdowns, 1);
    EXPECT_EQ(VESKBaseComponent::PendingRemoves(), 1u);
    pass();
    EXPECT_EQ(VESKBaseComponent::GetModule(typeid(AudioManager)), nullptr);
    EXPECT_EQ(AudioManager::Instance(), nullptr) << "a destroyed component singleton is never made again";
    EXPECT_EQ(m_log->count(LogLevel::Error, "Singleton has destroyed!!"), 1);
}

TEST_F(SingletonTest, ExistingSceneComponentIsTakenAndMoreThanOneIsReported) {
    // Two components placed in the scene before anyone asked.
    auto* a = engine::SceneObject::create("a");
    auto* b = engine::SceneObject::create("b");
    a->setActive(false);
    b->setActive(false);
    a->addComponent<AudioManager>();
    b->addComponent<AudioManager>();
    AudioManager::ResetSingletonForTests();
    a->setActive(true); // wakes: becomes the instance
    EXPECT_EQ(AudioManager::Instance(), a->getComponent<AudioManager>());
    b->setActive(true); // wakes: another instance exists, so it removes itself at the end of the frame
    EXPECT_EQ(m_log->count(LogLevel::Error, "More than 1!"), 0);
    // Asked for while both are still in the scene and nobody holds the
    // instance: the first found is taken and the second one is reported.
    AudioManager::ResetSingletonForTests();
    EXPECT_EQ(AudioManager::Instance(), a->getComponent<AudioManager>());
    EXPECT_EQ(m_log->messages(LogLevel::Error), std::vector<std::string>{"More than 1!"});
    tick();
    EXPECT_EQ(engine::World::instance().findObjectsOfType<AudioManager>().size(), 1u);
    EXPECT_EQ(AudioManager::Instance(), a->getComponent<AudioManager>());
    EXPECT_EQ(m_log->count(LogLevel::Error, "More than 1!"), 1);
}

TEST_F(SingletonTest, DestroyedComponentModuleIsLeftAloneUntilItsRemovalApplies) {
    auto* m = Mover::Instance();
    pass(); // registers
    pass();
    ASSERT_EQ(m->moves, 1);
    VESKBaseComponent::Restart();
    EXPECT_EQ(m->restarts, 1);
    auto held = std::dynamic_pointer_cast<Mover>(VESKBaseComponent::GetModule(typeid(Mover)));
    ASSERT_NE(held, nullptr);
    engine::destroy(m->sceneObject());
    tick(); // destroyed at the end of the frame; its removal waits for the next pass
    ASSERT_EQ(VESKBaseComponent::PendingRemoves(), 1u);
    EXPECT_EQ(VESKBaseComponent::GetModule(typeid(Mover)), nullptr);
    VESKBaseComponent::Restart();
    VESKBaseComponent::ModuleFixedUpdate(0.02f, 0.02f); // applies the removal
    EXPECT_EQ(VESKBaseComponent::PendingRemoves(), 0u);
    EXPECT_TRUE(VESKBaseComponent::Modules().empty());
    VESKBaseComponent::ModuleUpdate(0, 0);
    VESKBaseComponent::ModuleLateUpdate(0, 0);
    EXPECT_EQ(held->moves, 1);
    EXPECT_EQ(held->restarts, 1);
}

TEST_F(SingletonTest, DestroyedComponentModuleIsSkippedByEveryPass) {
    // The same, with the removal held back: every pass skips the module.
    auto* m = Mover::Instance();
    pass(); // registers
    pass();
    auto held = std::dynamic_pointer_cast<Mover>(VESKBaseComponent::GetModule(typeid(Mover)));
    engine::destroy(m->sceneObject());
    tick();
    VESKBaseComponent::ResetRegistry();
    VESKBaseComponent::RegisterComponent(held); // a destroyed component in the list
    pass();
    ASSERT_EQ(VESKBaseComponent::Modules().size(), 1u);
    VESKBaseComponent::ModuleUpdate(0, 0);
    VESKBaseComponent::ModuleLateUpdate(0, 0);
    VESKBaseComponent::ModuleFixedUpdate(0, 0);
    VESKBaseComponent::Restart();
    EXPECT_EQ(held->moves, 1);
    EXPECT_EQ(held->restarts, 0);
    EXPECT_EQ(VESKBaseComponent::GetModule(typeid(Mover)), nullptr);
}

TEST_F(SingletonTest, BehaviourSingletonAndScriptableSingleton) {
    auto* c = Counter::instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sceneObject()->name(), "__Counter");
    EXPECT_EQ(c->afterAwake, 1);
    EXPECT_EQ(Counter::instance(), c);
    EXPECT_EQ(c->sceneObject()->scene(), engine::SceneManager::persistentScene());
    // Two of them in the scene are reported with their count.
    engine::SceneObject::create("dup")->addComponent<Counter>();
    EXPECT_EQ(m_log->count(LogLevel::Error, "has been created.Count:2"), 1);
    int oldId = c->instanceId();
    engine::destroy(c->sceneObject());
    tick();
    auto* again = Counter::instance();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->instanceId(), oldId);

    auto* cfg = Config::instance();
    EXPECT_EQ(cfg, Config::instance());
    EXPECT_EQ(cfg->created, 1);
    MultiObjectsOfSingletonBehaviourCreated<Counter> ex;
    EXPECT_EQ(std::string(ex.what()), "Multi objects of Singleton Behaviour stest.Counter has been Created.");
}

TEST_F(SingletonTest, GameZentrixCachesAndCreates) {
    auto* z = GameZentrix::New<Zen>({}, glm::vec3(1, 2, 3));
    EXPECT_EQ(z->sceneObject()->name(), "NewObject_Zen");
    EXPECT_EQ(z->InstanceID(), z->sceneObject()->instanceId());
    EXPECT_EQ(z->CachedTransform(), z->transform());
    EXPECT_NEAR(z->position().z, 3.0f, 1e-6f);
    auto* named = GameZentrix::New<Zen>("hero");
    EXPECT_EQ(named->CachedGameObject()->name(), "hero");
}
