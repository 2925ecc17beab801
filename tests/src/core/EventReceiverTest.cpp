/*
 * Checks how event receivers give out ids, deliver broadcasts and let go of their subscriptions.
 * Handlers append labels to a trace, and the tests compare that trace with the order expected.
 * Receiver ids, subscription ids and the list of live receivers are shared by all receivers, so
 * the fixture resets them around each test and the literal ids below rely on that. Several
 * handlers subscribe, unsubscribe or destroy their receiver while a broadcast is running, which
 * pins down that a pass works on the subscribers it started with.
 */
#include "support/framework/FrameworkFixture.h"

#include "core/EventReceiver.h"

#include <any>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Client::Library;
using engine::LogLevel;

namespace {

using Trace = std::vector<std::string>;

// The reset in the constructor makes ids start from 1 in each test; the one in the destructor
// drops handlers that still point to this fixture's trace.
class EventReceiverTest : public vesk::testing::FrameworkTest {
protected:
    EventReceiverTest() { EventReceiver::ResetForTests(); }
    ~EventReceiverTest() override { EventReceiver::ResetForTests(); }

    // A handler that appends its label to the trace.
    EventReceiver::EventAction rec(const std::string& label) {
        // The label is copied into the handler, but the trace is reached through the fixture, so a
        // handler must not run after the fixture is gone.
        return [this, label](const ObjectArrayPtr&) { trace.push_back(label); };
    }
    Trace trace;
};

TEST_F(EventReceiverTest, IdsStartAtOneAndAreReusedFirstInFirstOut) {
    auto r1 = EventReceiver::Create();
    auto r2 = EventReceiver::Create();
    auto r3 = EventReceiver::Create();
    EXPECT_EQ(r1->m_id, 1u);
    EXPECT_EQ(r3->m_id, 3u);
    // Subscription ids are a series of their own.
    EXPECT_EQ(r2->OnSubscribe("A", rec("a")), 1u);
    EXPECT_EQ(r2->OnSubscribe("A", rec("a")), 2u);
    EXPECT_EQ(r2->OnSubscribe("B", rec("b")), 3u);

    // Receiver 3 is released before 1, so the next ids are 3, then 1, and only then the counter's
    // next value, 4. The receivers created below are dropped at once, yet their ids aren't reused:
    // an id comes back through Destroy, not by letting go of the pointer.
    r3->Destroy();
    r1->Destroy();
    EXPECT_EQ(EventReceiver::Create()->m_id, 3u);
    EXPECT_EQ(EventReceiver::Create()->m_id, 1u);
    EXPECT_EQ(EventReceiver::Create()->m_id, 4u);

    // Ids 2 and 1 are released in that order while B keeps 3, so the next three subscriptions get
    // 2, 1 and 4.
    r2->OnUnSubscribeByID(2, true);
    r2->OnUnSubscribe("A"); // releases 1
    EXPECT_EQ(r2->OnSubscribe("C", rec("c")), 2u);
    EXPECT_EQ(r2->OnSubscribe("C", rec("c")), 1u);
    EXPECT_EQ(r2->OnSubscribe("C", rec("c")), 4u);
}

TEST_F(EventReceiverTest, CountersWrapPastTheLargestId) {
    const auto max = std::numeric_limits<std::uint32_t>::max();
    // Sets the receiver counter and the subscription counter to 4294967294. Each series then goes
    // 4294967294, 0, 1, so the largest value is not handed out.
    EventReceiver::SetIdCountersForTests(max - 1, max - 1);
    auto r = EventReceiver::Create();
    EXPECT_EQ(r->m_id, max - 1);
    EXPECT_EQ(EventReceiver::Create()->m_id, 0u); // the counter at max is set to 0 first
    EXPECT_EQ(EventReceiver::Create()->m_id, 1u);
    EXPECT_EQ(r->OnSubscribe("x", rec("x")), max - 1);
    EXPECT_EQ(r->OnSubscribe("x", rec("x")), 0u);
    EXPECT_EQ(r->OnSubscribe("x", rec("x")), 1u);
}

TEST_F(EventReceiverTest, BroadcastReachesAllEventListenersFirstThenSubscribersInOrder) {
    auto r = EventReceiver::Create();
    r->OnSubscribe("E", rec("s1"));
    r->OnSubscribe("E", rec("s2"));
    r->OnSubscribe("Other", rec("other"));
    std::vector<std::string> names;
    // This kind of listener is identified by the receiver's own id, not by a subscription id,
    // which is why it is removed by receiver id further down.
    EXPECT_EQ(r->OnSubscribe4All([&](const std::string& n, const ObjectArrayPtr&) { names.push_back(n); }), r->m_id);
    auto args = MakeObjectArray(0.5f, std::string("x"));
    ObjectArrayPtr seen;
    r->OnSubscribe("E", [&](const ObjectArrayPtr& a) { seen = a; });
    r->OnBroadcast("E", args);
    EXPECT_EQ(trace, (Trace{"s1", "s2"}));
    EXPECT_EQ(seen, args); // passed through unchanged
    EXPECT_FLOAT_EQ(std::any_cast<float>((*seen)[0]), 0.5f);
    // The all-event listener hears a name that nobody subscribed to, while the named handlers stay
    // silent and seen keeps its earlier value.
    r->OnBroadcast("Nobody");
    EXPECT_EQ(names, (std::vector<std::string>{"E", "Nobody"}));
    EXPECT_EQ(seen, args);

    EventReceiver::OnUnSubscribeAllByReceiverID(r->m_id);
    trace.clear();
    r->OnBroadcast("E");
    EXPECT_EQ(names.size(), 2u);           // all-event listener gone
    EXPECT_EQ(trace, (Trace{"s1", "s2"})); // named ones stay
    EXPECT_EQ(seen, nullptr);              // an absent array stays absent
}

TEST_F(EventReceiverTest, ChangesDuringAPassTakeEffectFromTheNextBroadcast) {
    auto r = EventReceiver::Create();
    // Captured by reference, because the id is known only after the handler that uses it has been
    // subscribed.
    std::uint32_t second = 0;
    r->OnSubscribe("E", [&](const ObjectArrayPtr&) {
        trace.push_back("first");
        // The freed id 2 goes straight to the first "added" handler. In the second broadcast this
        // line therefore removes that handler, and the next line subscribes another; the removed
        // one still runs once because the pass already holds it.
        r->OnUnSubscribeByID(second, true);
        r->OnSubscribe("E", rec("added"));
    });
    second = r->OnSubscribe("E", rec("second"));
    r->OnBroadcast("E");
    EXPECT_EQ(trace, (Trace{"first", "second"}));
    trace.clear();
    r->OnBroadcast("E");
    EXPECT_EQ(trace, (Trace{"first", "added"}));
}

TEST_F(EventReceiverTest, OnceSubscriptionFiresOnceAndFreesItsId) {
    auto r = EventReceiver::Create();
    // The last argument marks the subscription as once-only.
    std::uint32_t once = r->OnSubscribe("E", rec("once"), {}, {}, true);
    r->OnSubscribe("E", rec("always"));
    r->OnBroadcast("E");
    r->OnBroadcast("E");
    // The once-handler is missing from the second pass, while the ordinary one ran in both.
    EXPECT_EQ(trace, (Trace{"once", "always", "always"}));
    EXPECT_FALSE(r->CheckSubscribe(once));
    EXPECT_EQ(r->OnSubscribe("F", rec("f")), once); // its id is free again

    // A throwing once-handler reaches the raiser, and still fires only once.
    trace.clear();
    r->OnSubscribe(
        "T",
        [&](const ObjectArrayPtr&) {
            trace.push_back("boom");
            throw std::runtime_error("handler broke");
        },
        {}, {}, true);
    r->OnSubscribe("T", rec("after"));
    // The exception leaves OnBroadcast and ends the pass, so "after" is not reached. The next
    // broadcast runs only "after", which means that the once-subscription was given up even though
    // its handler threw.
    EXPECT_THROW(r->OnBroadcast("T"), std::runtime_error);
    EXPECT_EQ(trace, (Trace{"boom"}));
    r->OnBroadcast("T");
    EXPECT_EQ(trace, (Trace{"boom", "after"}));
}

TEST_F(EventReceiverTest, OnceSubscriptionDoesNotTakeAnIdReissuedDuringThePass) {
    auto r = EventReceiver::Create();
    std::uint32_t onceId = 0;
    // The first handler frees the once-subscription's id and subscribes
    // again: the new subscription gets that id and must survive.
    r->OnSubscribe("E", [&](const ObjectArrayPtr&) {
        // Acts in the first pass only; in the second it would unsubscribe the newcomer, which by
        // then holds this id.
        if (!trace.empty()) return;
        trace.push_back("first");
        r->OnUnSubscribeByID(onceId, true);
        // The id just freed is the only one waiting for reuse, so the new subscription is bound to
        // receive it.
        EXPECT_EQ(r->OnSubscribe("E", rec("newcomer")), onceId);
    });
    onceId = r->OnSubscribe("E", rec("once"), {}, {}, true);
    r->OnBroadcast("E");
    // The once-handler still runs after its removal, because the pass holds it. Its own clean-up
    // must then not go by id alone, or it would remove the newcomer that now has id 2.
    EXPECT_EQ(trace, (Trace{"first", "once"}));
    EXPECT_TRUE(r->CheckSubscribe(onceId));
    r->OnBroadcast("E");
    EXPECT_EQ(trace, (Trace{"first", "once", "newcomer"}));
}

TEST_F(EventReceiverTest, ReleasingAnIdThatIsNotHeldFreesNothing) {
    auto holder = EventReceiver::Create();
    auto other = EventReceiver::Create();
    std::uint32_t id = holder->OnSubscribe("E", rec("held"));

    // If this released the id anyway, the next subscription would also get 1 and two handlers
    // would share it.
    other->OnUnSubscribeByID(id, false); // not other's id: nothing is released
    std::uint32_t next = other->OnSubscribe("E", rec("other"));
    EXPECT_NE(next, id);
    holder->OnBroadcast("E");
    EXPECT_EQ(trace, (Trace{"held"}));

    m_log->clear();
    // With true as the second argument, an id that isn't found is logged as an error.
    other->OnUnSubscribeByID(999, true);
    EXPECT_EQ(m_log->messages(LogLevel::Error), (std::vector<std::string>{"Can't find taskID:999"}));

    // By task id across receivers: only the holder lets go.
    EventReceiver::OnUnSubscribeByTaskID(id);
    EXPECT_FALSE(holder->CheckSubscribe(id));
    // The first new subscription takes the released id and the second gets a different one, so the
    // id was put back exactly once.
    EXPECT_EQ(other->OnSubscribe("X", rec("x")), id);
    EXPECT_NE(other->OnSubscribe("X", rec("x")), id);

    other->OnUnSubscribe("no such event"); // nothing to do
    trace.clear();
    holder->OnBroadcast("E");
    EXPECT_TRUE(trace.empty());
}

TEST_F(EventReceiverTest, BroadcastToAllAndClearing) {
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_FINISH_BACK_DOWNLOAD); // no receivers: nothing
    auto a = EventReceiver::Create();
    auto b = EventReceiver::Create();
    std::shared_ptr<EventReceiver> late;
    a->OnSubscribe(EventNames::CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED, [&](const ObjectArrayPtr& args) {
        // any_cast needs the exact stored type, so the arguments have to be built from a float
        // literal; a double would throw.
        trace.push_back("a " + std::to_string(std::any_cast<float>(args->at(0))));
        // Creates the extra receiver on the first call only. It joins while the broadcast to all
        // is running and must not disturb that loop.
        if (!late) {
            late = EventReceiver::Create();
            late->OnSubscribe(EventNames::CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED, rec("late"));
        }
    });
    b->OnSubscribe(EventNames::CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED, rec("b"));
    // Passing plain text instead of the constant shows that events are matched by their
    // characters. The late receiver isn't in the trace, as it was created after this pass began,
    // but it does count as live afterwards.
    EventReceiver::OnBoardCast2All("CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED", MakeObjectArray(0.25f));
    EXPECT_EQ(trace, (Trace{"a 0.250000", "b"}));
    EXPECT_EQ(EventReceiver::LiveReceivers().size(), 3u);

    EventReceiver::ClearAllReceiver();
    EXPECT_TRUE(EventReceiver::LiveReceivers().empty());
    trace.clear();
    a->OnBroadcast(EventNames::CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED, MakeObjectArray(1.0f)); // still callable, empty
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED, MakeObjectArray(1.0f));
    EXPECT_TRUE(trace.empty());
    // Their ids come back in the order they were destroyed.
    EXPECT_EQ(EventReceiver::Create()->m_id, 1u);
}

TEST_F(EventReceiverTest, DestroyTwiceLeavesOtherReceiversAlone) {
    auto a = EventReceiver::Create();
    a->Destroy();
    auto b = EventReceiver::Create(); // takes a's id
    // A destroyed receiver keeps its old id value, so a and b now carry the same number.
    EXPECT_EQ(b->m_id, a->m_id);
    // The second call must do nothing. Going by the id alone, it would free b's id, which c would
    // then receive, or take b off the live list.
    a->Destroy();
    auto c = EventReceiver::Create();
    EXPECT_NE(c->m_id, b->m_id);
    ASSERT_EQ(EventReceiver::LiveReceivers().size(), 2u);
    b->OnSubscribe("E", rec("b"));
    EventReceiver::OnBoardCast2All("E");
    EXPECT_EQ(trace, (Trace{"b"}));
}

TEST_F(EventReceiverTest, EverySubscriptionIdIsReleasedByTheWholesalePaths) {
    // The name is there to tell which path failed, since the same checks run for each of them.
    struct Path {
        const char* name;
        std::function<void(const std::shared_ptr<EventReceiver>&)> release;
    };
    const std::vector<Path> paths = {
        {"OnUnSubscribeAllEvent", [](const std::shared_ptr<EventReceiver>& r) { r->OnUnSubscribeAllEvent(); }},
        {"Destroy", [](const std::shared_ptr<EventReceiver>& r) { r->Destroy(); }},
        {"ClearAllReceiver", [](const std::shared_ptr<EventReceiver>&) { EventReceiver::ClearAllReceiver(); }},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        // Starts each path from id 1, so the exact numbers below hold in every round.
        EventReceiver::ResetForTests();
        auto r = EventReceiver::Create();
        auto other = EventReceiver::Create();
        ASSERT_EQ(r->OnSubscribe("A", rec("a1")), 1u);
        ASSERT_EQ(r->OnSubscribe("B", rec("b")), 2u);
        ASSERT_EQ(r->OnSubscribe("A", rec("a2")), 3u);
        // A holds ids 1 and 3 and B holds 2. Releasing event by event frees 1, 3, 2, so the new
        // subscriptions get those in that order and then 4 from the counter.
        p.release(r);
        for (std::uint32_t id : {1u, 2u, 3u}) EXPECT_FALSE(r->CheckSubscribe(id)) << id;
        // Released in event order, then subscription order; reused first in, first out.
        auto fresh = EventReceiver::Create();
        EXPECT_EQ(fresh->OnSubscribe("X", rec("x")), 1u);
        EXPECT_EQ(fresh->OnSubscribe("X", rec("x")), 3u);
        EXPECT_EQ(fresh->OnSubscribe("X", rec("x")), 2u);
        EXPECT_EQ(fresh->OnSubscribe("X", rec("x")), 4u);
        trace.clear();
        // The test still owns r, so it can be called after its release; it just has nobody left to
        // tell.
        r->OnBroadcast("A");
        r->OnBroadcast("B");
        EXPECT_TRUE(trace.empty());
    }
}

TEST_F(EventReceiverTest, AHandlerMayTearItsReceiverDownDuringTheBroadcast) {
    // The boot states' rule: unsubscribe all, Destroy, drop the last owner.
    std::shared_ptr<EventReceiver> r = EventReceiver::Create();
    // Works on r by reference, so the reset drops the test's last owner while OnBroadcast is still
    // on the stack. The broadcast has to keep the receiver alive by itself until it returns.
    auto teardown = [&] {
        r->OnUnSubscribeAll();
        r->OnUnSubscribeAllEvent();
        r->Destroy();
        r.reset();
    };
    // From an all-event listener, before the named subscribers are looked up.
    r->OnSubscribe4All([&](const std::string&, const ObjectArrayPtr&) {
        trace.push_back("all");
        teardown();
    });
    r->OnSubscribe("E", rec("named"));
    // Tells whether the object is really freed once the broadcast ends; a forgotten owner would
    // keep it from expiring.
    std::weak_ptr<EventReceiver> watch = r;
    r->OnBroadcast("E");
    EXPECT_TRUE(watch.expired());
    // "named" is missing because the listener emptied the receiver before its subscribers were
    // looked up.
    EXPECT_EQ(trace, (Trace{"all"}));

    // From a once-subscription, with more subscribers behind it.
    trace.clear();
    r = EventReceiver::Create();
    r->OnSubscribe(
        "E",
        [&](const ObjectArrayPtr&) {
            trace.push_back("once");
            teardown();
        },
        {}, {}, true);
    // Also a once-subscription, so its removal is attempted on a receiver that has already been
    // torn down.
    r->OnSubscribe("E", rec("after"), {}, {}, true);
    r->OnSubscribe("E", rec("last"));
    watch = r;
    r->OnBroadcast("E");
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(trace, (Trace{"once", "after", "last"})) << "the pass in progress runs to its end";
    EXPECT_TRUE(EventReceiver::LiveReceivers().empty());
}

TEST_F(EventReceiverTest, EventNameTable) {
    // These constants hold their own names as text, so a caller that passes the bare string
    // reaches the same event.
    EXPECT_STREQ(EventNames::CSE_EVENT_JKTIPS_FADE_FINISH, "CSE_EVENT_JKTIPS_FADE_FINISH");
    EXPECT_STREQ(EventNames::CSE_EVENT_UPDATE_FINISH, "CSE_EVENT_UPDATE_FINISH");
    EXPECT_STREQ(EventNames::CSE_EVENT_LEAVE_GAMERUN_STATE, "CSE_EVENT_LEAVE_GAMERUN_STATE");
    EXPECT_STREQ(EventNames::CSE_EVENT_IN_GAME_UPDATE, "CSE_EVENT_IN_GAME_UPDATE");
    EXPECT_STREQ(EventNames::CSE_EVENT_START_BACK_DOWNLOAD, "CSE_EVENT_START_BACK_DOWNLOAD");
    EXPECT_STREQ(EventNames::CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH, "CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH");
    EXPECT_STREQ(EventNames::CHANGE_UI_TOP_HEIGHT, "CHANGE_UI_TOP_HEIGHT");
    EXPECT_STREQ(EventNames::VIDEO_PLAY_FINISH, "VIDEO_PLAY_FINISH");
    EXPECT_STREQ(EventNames::ADD_RESOURCE_DOWNLOAD_MASK, "ADD_RESOURCE_DOWNLOAD_MASK");
    EXPECT_STREQ(EventNames::REMOVE_RESOURCE_DOWNLOAD_MASK, "REMOVE_RESOURCE_DOWNLOAD_MASK");
}

} // namespace
