/*
 * Drives the state machine through its life: building, starting, changing state, updating and
 * shutting down, first alone, then through the manager and the facade. The test states write each
 * hook call to a trace in their shared owner, so the order of hooks can be compared as a list.
 * Misuse is expected to be logged and to leave the machine as it was, and those tests therefore
 * compare messages as well as state. The last test lets the engine's own ticks run the machines
 * and covers when a new registration takes effect.
 */
#include "support/framework/FrameworkFixture.h"

#include "core/FsmComponent.h"
#include "core/FsmManager.h"

#include <memory>
#include <string>
#include <vector>

using namespace Client::Library::Fsm;
using Client::Library::Base::VESKBaseComponent;
using engine::LogLevel;

namespace fsmtest {

// All states of a machine write here, which gives one common order across them.
struct Owner {
    std::vector<std::string> trace;
};

enum class Step { First = 1, Second = 2, Third = 3 };
// The log messages expected below name enum states by these words, as in 'Third'.
inline const char* ToString(Step s) {
    switch (s) {
    case Step::First: return "First";
    case Step::Second: return "Second";
    case Step::Third: return "Third";
    }
    return "?";
}

// A state that records its hooks in the owner's trace.
template <int N>
struct S : FsmState<Owner> {
    S() = default;
    // A state built with an enum value can be found by that value as well as by its class.
    explicit S(Step e) : FsmState<Owner>(e) {}
    std::string tag = "s" + std::to_string(N);
    // Optional extra behaviour for one test. Each receives the machine and the state itself, so it
    // can change state from inside a hook.
    std::function<void(IFsm<Owner>*, S*)> onEnter, onLeave, onUpdate;
    int updates = 0;
    // Needs a machine with an owner, since the trace is reached through it.
    void log(IFsm<Owner>* f, const std::string& what) { f->Owner()->trace.push_back(tag + "." + what); }
    void OnInit(IFsm<Owner>* f) override { log(f, "init"); }
    void OnEnter(IFsm<Owner>* f) override {
        // Logged before the extra behaviour runs, so that a state change made inside it appears
        // after this entry.
        log(f, "enter");
        if (onEnter) onEnter(f, this);
    }
    void OnUpdate(IFsm<Owner>* f, float, float) override {
        // Updates are counted rather than traced, which keeps the trace to transitions alone.
        ++updates;
        if (onUpdate) onUpdate(f, this);
    }
    void OnLeave(IFsm<Owner>* f, bool shutdown) override {
        // The flag goes into the text, so a leave caused by shutdown can be told from an ordinary
        // change.
        log(f, shutdown ? "leave(shutdown)" : "leave");
        if (onLeave) onLeave(f, this);
    }
    void OnDestroy(IFsm<Owner>* f) override { log(f, "destroy"); }
    // The protected state changes, for the tests.
    template <typename X>
    void go(IFsm<Owner>* f) {
        ChangeState<X>(f);
    }
    void go(IFsm<Owner>* f, const ClassType& t) { ChangeState(f, t); }
    // A plain Step argument converts to FsmEnum and so selects this overload.
    void go(IFsm<Owner>* f, const FsmEnum& e) { ChangeState(f, e); }
};
using A = S<1>;
using B = S<2>;
using C = S<3>;
// A type that is not a state, used to see that such a class is refused.
struct NotAState {};

} // namespace fsmtest

namespace {
using namespace fsmtest;
using Trace = std::vector<std::string>;

// The facade is a singleton, so it is reset on both sides of a test to keep machines from carrying
// over.
class FsmTest : public vesk::testing::FrameworkTest {
protected:
    FsmTest() { FsmComponent::ResetSingletonForTests(); }
    ~FsmTest() override { FsmComponent::ResetSingletonForTests(); }
    std::string aName = ClassType::Of<A>().FullName();
    std::string bName = ClassType::Of<B>().FullName();
    std::string ownerName = ClassType::Of<Owner>().FullName();
    // Machines keep a pointer to it; as a fixture member it outlives those that are local to a
    // test body.
    Owner owner;
};

TEST_F(FsmTest, NamesOfMachinesAndStates) {
    EXPECT_EQ(aName, "fsmtest.S<1>");
    // An empty machine name adds nothing, not even the dot; "boot" gives the owner's name, a dot
    // and then the name.
    EXPECT_EQ(FsmUtility::GetFullName<Owner>(""), "fsmtest.Owner");
    EXPECT_EQ(FsmUtility::GetFullName(ClassType::Of<Owner>(), "boot"), "fsmtest.Owner.boot");
    // A type that names no class gives an empty string and a log entry.
    EXPECT_EQ(FsmUtility::GetFullName(ClassType(), "boot"), "");
    EXPECT_TRUE(m_log->contains("Type is invalid."));
}

TEST_F(FsmTest, BuildStartChangeAndShutdown) {
    auto a = std::make_shared<A>(Step::First);
    auto b = std::make_shared<B>(Step::Second);
    // Building the machine initialises the states in list order but starts none of them.
    Fsm<Owner> fsm("", &owner, {a, b});
    EXPECT_EQ(owner.trace, (Trace{"s1.init", "s2.init"}));
    EXPECT_FALSE(fsm.IsRunning());
    EXPECT_EQ(fsm.FsmStateCount(), 2);
    EXPECT_EQ(fsm.CurrentStateName(), "");

    fsm.Start<A>();
    EXPECT_EQ(fsm.CurrentState(), a);
    EXPECT_EQ(fsm.CurrentStateName(), aName);
    fsm.Update(0.25f, 1.0f);
    fsm.Update(0.25f, 1.0f);
    // The first argument adds up, 0.25 + 0.25 = 0.5; had the second been counted, the time would
    // be 2.
    EXPECT_FLOAT_EQ(fsm.CurrentStateTime(), 0.5f);
    EXPECT_EQ(a->updates, 2);

    a->go<B>(&fsm);
    EXPECT_EQ(fsm.CurrentState(), b);
    // The time belongs to the current state, so a change sets it back to zero.
    EXPECT_FLOAT_EQ(fsm.CurrentStateTime(), 0.0f);
    a->go(&fsm, FsmEnum(Step::First)); // by enum, called from any state
    EXPECT_EQ(fsm.CurrentState(), a);

    // Paused game: time stands still, OnUpdate still runs.
    fsm.Update(0.0f, 0.016f);
    EXPECT_EQ(a->updates, 3);
    EXPECT_FLOAT_EQ(fsm.CurrentStateTime(), 0.0f);

    owner.trace.clear();
    // Only the current state is left, then each state is destroyed in list order.
    fsm.Shutdown();
    EXPECT_EQ(owner.trace, (Trace{"s1.leave(shutdown)", "s1.destroy", "s2.destroy"}));
    EXPECT_TRUE(fsm.IsDestroyed());
    EXPECT_FALSE(fsm.IsRunning());
    EXPECT_EQ(fsm.FsmStateCount(), 0);
    EXPECT_TRUE(fsm.GetAllStates().empty());
    // The enum map goes with the states.
    EXPECT_EQ(fsm.GetState(Step::First), nullptr);
    fsm.Start(Step::First);
    EXPECT_FALSE(fsm.IsRunning());
    EXPECT_TRUE(m_log->contains("FSM 'fsmtest.Owner' can not start state 'First' which is not exist."));
    // The one error is from Start; looking up a missing state returns null without logging.
    EXPECT_EQ(m_log->count(LogLevel::Error), 1);
}

TEST_F(FsmTest, ChangeStateOrderAndNesting) {
    auto a = std::make_shared<A>();
    auto b = std::make_shared<B>();
    auto c = std::make_shared<C>();
    Fsm<Owner> fsm("m", &owner, {a, b, c});
    std::shared_ptr<FsmState<Owner>> currentInLeave;
    // Records what the machine reports as current while the old state is being left.
    a->onLeave = [&](IFsm<Owner>* f, A*) { currentInLeave = f->CurrentState(); };
    // B moves on to C from its OnEnter: the inner change completes first.
    b->onEnter = [&](IFsm<Owner>* f, B* self) { self->go<C>(f); };
    fsm.Start<A>();
    owner.trace.clear();
    a->go<B>(&fsm);
    // The new state is already current when the old one's OnLeave runs, so that hook can't learn
    // from CurrentState what is being left.
    EXPECT_EQ(currentInLeave, b);
    EXPECT_EQ(owner.trace, (Trace{"s1.leave", "s2.enter", "s2.leave", "s3.enter"}));
    // The outer change to B returns after the inner change to C has finished, and it must not put
    // B back.
    EXPECT_EQ(fsm.CurrentState(), c);

    // Changing to the current state runs its OnLeave and OnEnter again.
    owner.trace.clear();
    c->go<C>(&fsm);
    EXPECT_EQ(owner.trace, (Trace{"s3.leave", "s3.enter"}));
}

TEST_F(FsmTest, MisuseIsLoggedAndChangesNothing) {
    auto a = std::make_shared<A>(Step::First);
    auto b = std::make_shared<B>(Step::Second);
    Fsm<Owner> fsm("", &owner, {a, b});

    // The machine hasn't been started, so there is no current state to leave.
    a->go<B>(&fsm);
    EXPECT_TRUE(m_log->contains("Current state is invalid."));

    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // The cases cover an empty type, a class that isn't a state, a state the machine doesn't own,
    // an empty enum and an enum value without a state.
    std::vector<Case> startCases = {
        {[&] { fsm.Start(ClassType()); }, "State type is invalid."},
        {[&] { fsm.Start(ClassType::Of<NotAState>()); }, "State type 'fsmtest.NotAState' is invalid."},
        {[&] { fsm.Start(ClassType::Of<C>()); },
         "FSM 'fsmtest.Owner' can not start state 'fsmtest.S<3>' which is not exist."},
        {[&] { fsm.Start(FsmEnum()); }, "State enum is invalid."},
        {[&] { fsm.Start(Step::Third); }, "FSM 'fsmtest.Owner' can not start state 'Third' which is not exist."},
        {[&] { fsm.Start<C>(); }, "FSM 'fsmtest.Owner' can not start state 'fsmtest.S<3>' which is not exist."},
    };
    for (auto& c : startCases) {
        // Cleared for each case, so the comparison also fails if a call logs a second message.
        m_log->clear();
        c.call();
        EXPECT_EQ(m_log->messages(LogLevel::Error), (std::vector<std::string>{c.message}));
        EXPECT_FALSE(fsm.IsRunning());
    }

    fsm.Start<A>();
    // Started once: every variant refuses a second start.
    for (auto start :
         std::vector<std::function<void()>>{[&] { fsm.Start<B>(); }, [&] { fsm.Start(ClassType::Of<B>()); },
                                            [&] { fsm.Start(Step::Second); }}) {
        m_log->clear();
        start();
        EXPECT_EQ(m_log->messages(LogLevel::Error), (std::vector<std::string>{"FSM is running, can not start again."}));
        EXPECT_EQ(fsm.CurrentState(), a);
    }

    // After a refused change the current state is still a.
    std::vector<Case> changeCases = {
        {[&] { a->go<C>(&fsm); }, "FSM 'fsmtest.Owner' can not change state to 'fsmtest.S<3>' which is not exist."},
        {[&] { a->go(&fsm, Step::Third); }, "FSM 'fsmtest.Owner' can not change state to 'Third' which is not exist."},
        {[&] { a->go(nullptr, ClassType::Of<B>()); }, "FSM is invalid."},
        {[&] { a->go(&fsm, ClassType()); }, "State type is invalid."},
        {[&] { a->go(&fsm, ClassType::Of<NotAState>()); }, "State type 'fsmtest.NotAState' is invalid."},
        {[&] { a->go(&fsm, FsmEnum()); }, "State enum is invalid."},
    };
    for (auto& c : changeCases) {
        m_log->clear();
        c.call();
        EXPECT_EQ(m_log->messages(LogLevel::Error), (std::vector<std::string>{c.message}));
        EXPECT_EQ(fsm.CurrentState(), a);
    }

    m_log->clear();
    EXPECT_EQ(fsm.GetState(ClassType()), nullptr);
    EXPECT_FALSE(fsm.HasState(ClassType::Of<NotAState>()));
    // One error from the empty type and one from the class that isn't a state.
    EXPECT_EQ(m_log->count(LogLevel::Error), 2);
    EXPECT_TRUE(fsm.HasState<B>());
    EXPECT_EQ(fsm.GetState<B>(), b);
    EXPECT_EQ(fsm.GetState(ClassType::Of<B>()), b);
    EXPECT_EQ(fsm.GetState(Step::Second), b);

    // The integer overloads exist but throw; a bare number isn't taken as an enum value.
    EXPECT_THROW(fsm.Start(1), NotImplementedException);
    EXPECT_THROW(fsm.HasState(1), NotImplementedException);
    EXPECT_THROW(fsm.GetState(1), NotImplementedException);
}

TEST_F(FsmTest, BrokenStateListsKeepWhatCameBefore) {
    {
        auto a = std::make_shared<A>();
        auto b = std::make_shared<B>();
        Fsm<Owner> fsm("x", &owner, {a, std::make_shared<A>(), b});
        // Building stops at the duplicate: the first state stays, and b, which follows it, is not
        // added.
        EXPECT_EQ(fsm.FsmStateCount(), 1);
        EXPECT_TRUE(m_log->contains("FSM 'fsmtest.Owner.x' state 'fsmtest.S<1>' is already exist."));
        EXPECT_FALSE(fsm.HasState<B>());
    }
    {
        m_log->clear();
        // A null entry ends the list in the same way, so only the state before it is kept.
        Fsm<Owner> fsm("", &owner, {std::make_shared<A>(), nullptr, std::make_shared<B>()});
        EXPECT_EQ(fsm.FsmStateCount(), 1);
        EXPECT_EQ(m_log->messages(LogLevel::Error), (std::vector<std::string>{"FSM states is invalid."}));
    }
    {
        m_log->clear();
        // An empty list and a missing owner are both refused, each with one message.
        Fsm<Owner> empty("", &owner, {});
        Fsm<Owner> ownerless("", nullptr, {std::make_shared<A>()});
        EXPECT_EQ(ownerless.FsmStateCount(), 0);
        EXPECT_EQ(m_log->messages(LogLevel::Error),
                  (std::vector<std::string>{"FSM states is invalid.", "FSM owner is invalid."}));
    }
    {
        // Same enum twice: the second is reachable by class only, and still initialised.
        m_log->clear();
        owner.trace.clear();
        auto a = std::make_shared<A>(Step::First);
        auto b = std::make_shared<B>(Step::First);
        Fsm<Owner> fsm("", &owner, {a, b});
        EXPECT_EQ(owner.trace, (Trace{"s1.init", "s2.init"}));
        EXPECT_TRUE(m_log->contains("EnumMap already has First"));
        // The enum keeps pointing to the first state that claimed it.
        EXPECT_EQ(fsm.GetState(Step::First), a);
        EXPECT_EQ(fsm.GetState<B>(), b);
    }
}

TEST_F(FsmTest, ManagerCreatesFindsAndDestroysMachines) {
    FsmManager mgr;
    // A machine is identified by its owner's type and its name together, so an unnamed one and
    // "second" can exist side by side.
    auto m1 = mgr.CreateFsm(&owner, std::make_shared<A>());
    auto m2 = mgr.CreateFsm("second", &owner, std::make_shared<A>(), std::make_shared<B>());
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(mgr.Count(), 2);
    EXPECT_TRUE(mgr.HasFsm<Owner>());
    EXPECT_TRUE(mgr.HasFsm<Owner>("second"));
    EXPECT_TRUE(mgr.HasFsm(ClassType::Of<Owner>(), "second"));
    EXPECT_EQ(mgr.GetFsm<Owner>("second"), m2);
    EXPECT_EQ(mgr.GetFsm(ClassType::Of<Owner>())->Name(), "");
    auto all = mgr.GetAllFsms();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->Name(), "second");

    m1->Start<A>();
    // The type and the empty name are taken, so the caller gets null and has to check for it; the
    // running machine isn't touched.
    EXPECT_EQ(mgr.CreateFsm(&owner, std::make_shared<B>()), nullptr);
    EXPECT_TRUE(m_log->contains("Already exist FSM 'fsmtest.Owner'."));
    EXPECT_TRUE(m1->IsRunning());

    m_log->clear();
    // A machine that doesn't exist is an ordinary false, with no error logged; an empty owner type
    // is logged by each of the three calls that follow.
    EXPECT_FALSE(mgr.DestroyFsm<Owner>("missing"));
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
    EXPECT_FALSE(mgr.HasFsm(ClassType()));
    EXPECT_EQ(mgr.GetFsm(ClassType(), "x"), nullptr);
    EXPECT_FALSE(mgr.DestroyFsm(ClassType()));
    EXPECT_EQ(m_log->count(LogLevel::Error, "Owner type is invalid."), 3);
    // The cast picks the overload for a machine pointer, since a bare nullptr doesn't say which is
    // meant.
    EXPECT_FALSE(mgr.DestroyFsm(static_cast<FsmBase*>(nullptr)));
    EXPECT_TRUE(m_log->contains("FSM is invalid."));

    owner.trace.clear();
    EXPECT_TRUE(mgr.DestroyFsm<Owner>(m1));
    EXPECT_EQ(owner.trace, (Trace{"s1.leave(shutdown)", "s1.destroy"}));
    // The test still holds m1, so the destroyed machine can be asked about its state.
    EXPECT_TRUE(m1->IsDestroyed());
    EXPECT_TRUE(mgr.DestroyFsm(ClassType::Of<Owner>(), "second"));
    EXPECT_EQ(mgr.Count(), 0);
}

TEST_F(FsmTest, ManagerPassWorksOnACopy) {
    FsmManager mgr;
    auto a = std::make_shared<A>();
    auto b = std::make_shared<B>();
    auto m1 = mgr.CreateFsm("one", &owner, a);
    auto m2 = mgr.CreateFsm("two", &owner, b);
    std::shared_ptr<IFsm<Owner>> spawned;
    auto c = std::make_shared<C>();
    // The first machine creates a third and shuts the second down during the pass.
    a->onUpdate = [&](IFsm<Owner>*, A*) {
        // One creation is enough; without this check the second pass would ask for the name
        // "three" again.
        if (spawned) return;
        spawned = mgr.CreateFsm("three", &owner, c);
        spawned->Start<C>();
        m2->IsDestroyed();
        // Shuts the machine down directly instead of through the manager, so the manager meets a
        // dead machine in its own pass.
        dynamic_cast<FsmBase*>(m2.get())->Shutdown();
    };
    m1->Start<A>();
    m2->Start<B>();
    mgr.ModuleUpdate(0.1f, 0.1f);
    EXPECT_EQ(a->updates, 1);
    // The copy still contains the second machine, so the pass has to notice that it was shut down
    // and skip it.
    EXPECT_EQ(b->updates, 0); // shut down before its turn
    EXPECT_EQ(c->updates, 0); // not in this pass's copy
    mgr.ModuleUpdate(0.1f, 0.1f);
    // The third machine joins at the next pass and gets its first update there.
    EXPECT_EQ(c->updates, 1);

    owner.trace.clear();
    mgr.OnShutdown();
    EXPECT_EQ(mgr.Count(), 0);
    // The second machine leaves no entries here, because its states were already destroyed and
    // mustn't be destroyed twice.
    EXPECT_EQ(owner.trace, (Trace{"s1.leave(shutdown)", "s1.destroy", "s3.leave(shutdown)", "s3.destroy"}));
}

TEST_F(FsmTest, FacadeRunsMachinesThroughTheRootComponent) {
    auto facade = FsmComponent::Instance();
    ASSERT_TRUE(facade && facade->Manager());
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
    auto mgr = std::dynamic_pointer_cast<FsmManager>(facade->Manager());
    ASSERT_TRUE(mgr);
    EXPECT_EQ(mgr->Priority(), 60);
    // Update order and shutdown order are separate numbers, so changing one leaves the other as it
    // is.
    EXPECT_EQ(mgr->ShutDownPriority(), -1);
    EXPECT_TRUE(mgr->EnableUpdate());
    EXPECT_FALSE(mgr->EnableRestart());
    EXPECT_EQ(facade->Priority(), 0);
    // The manager receives the updates, not the facade; if both did, machines could advance twice
    // per tick.
    EXPECT_FALSE(facade->EnableUpdate());

    auto a = std::make_shared<A>();
    auto fsm = facade->CreateFsm(&owner, a);
    fsm->Start<A>();
    EXPECT_EQ(owner.trace.back(), "s1.enter"); // at once
    EXPECT_EQ(facade->Count(), 1);
    EXPECT_EQ(facade->GetFsm<Owner>(), fsm);

    // Far longer than the 0.1 second ticks below, so no fixed step falls due during the test.
    engine::Time::setFixedDeltaTime(100.0f); // no fixed passes in the way
    engine::SceneObject::create("root")->addComponent<VESKBaseComponent>();
    // The first tick only takes up what was registered, so the state isn't updated until the
    // second one.
    tick(0.1); // the pass that applies the registrations
    EXPECT_EQ(a->updates, 0);
    tick(0.1);
    EXPECT_EQ(a->updates, 1);
    EXPECT_NEAR(fsm->CurrentStateTime(), 0.1f, 1e-6);

    // With game time stopped the state is still updated, but its time stays at 0.1.
    engine::Time::setTimeScale(0.0f);
    tick(0.1);
    EXPECT_EQ(a->updates, 2);
    EXPECT_NEAR(fsm->CurrentStateTime(), 0.1f, 1e-6);

    // The count was 1 before the root existed and is 1 again now, but for a different machine,
    // which is why the lookup by owner has to fail.
    EXPECT_TRUE(facade->DestroyFsm<Owner>(fsm));
    // The root's launcher keeps its boot machine.
    EXPECT_EQ(facade->Count(), 1);
    EXPECT_FALSE(facade->HasFsm<Owner>());
}

} // namespace
