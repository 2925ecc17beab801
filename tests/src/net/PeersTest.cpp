// The bridge client against the real peers: the devserver's bus and the JVM
// toolkit's TCP event-bus bridge, each run as a process by the test. The
// same cases run against both.
#include "NetTestSupport.h"

#include "net/VertxBehaviour.h"

#include "engine/core/SceneObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using chat_test::NetTest;
using chat_test::PeerProcess;
using Client::Library::ActionDelegate;
using Client::Library::BridgeHeaders;
using Client::Library::OnMsgReceivedAction;
using Client::Library::VertxBehaviour;

namespace {

constexpr const char* kRoom = "chat.room";

// Runs each case once per peer kind. The process belongs to the fixture, so a test starts with a
// fresh peer and no registrations from another test.
class PeersTest : public NetTest, public ::testing::WithParamInterface<PeerProcess::Kind> {
protected:
    PeersTest() : peer(GetParam()) {}

    void SetUp() override { ASSERT_TRUE(peer.start()) << peer.output(); }

    // Returns after the first pong, so the link has then carried a frame in both directions.
    VertxBehaviour* client(int timeoutMs = 5000, VertxBehaviour::RetryCallback retry = {}) {
        auto* c = engine::SceneObject::create("client")->addComponent<VertxBehaviour>();
        EXPECT_EQ(c->Connect("127.0.0.1", peer.port(), 0, timeoutMs, 0, 3, std::move(retry)),
                  VertxBehaviour::ConnectResult::Ok);
        EXPECT_TRUE(pumpUntil([&] { return c->IsConnected() && c->Pinged(); })) << "connected and pinged";
        return c;
    }
    // A request to the echo consumer, answered: everything this client sent
    // before has been handled by the peer.
    std::optional<std::string> echo(VertxBehaviour* c, const std::string& text, BridgeHeaders headers = {}) {
        std::optional<std::string> got;
        bool done = false;
        c->Request("echo", headers, text,
                   [&](const std::optional<std::string>& e, const std::optional<std::string>& v) {
                       done = true;
                       // An error comes back as text, so a failed comparison shows its reason.
                       got = e ? std::optional<std::string>("error: " + *e) : v;
                   });
        EXPECT_TRUE(pumpUntil([&] { return done; })) << "echo answered";
        return got;
    }
    // The handler keeps a reference to v, which must live as long as messages can arrive.
    static VertxBehaviour::Handler into(std::vector<std::string>& v) {
        return std::make_shared<const OnMsgReceivedAction>([&v](const std::string& s) { v.push_back(s); });
    }

    PeerProcess peer;
};

std::string kindName(const ::testing::TestParamInfo<PeerProcess::Kind>& info) { return PeerProcess::name(info.param); }

} // namespace

TEST_P(PeersTest, SendWithReply) {
    VertxBehaviour* c = client();
    EXPECT_EQ(echo(c, "hello", {{"k", "v"}}), "hello");
    // JSON inside a message is text like any other: its quotes must survive the encoding and it
    // must not come back as an object.
    EXPECT_EQ(echo(c, "{\"json\":\"inside\"}"), "{\"json\":\"inside\"}");
    EXPECT_EQ(echo(c, "中文"), "中文");
    EXPECT_EQ(c->PendingReplies(), 0u);
}

TEST_P(PeersTest, ThePingAndItsPong) {
    VertxBehaviour* c = client(1000);
    for (int i = 0; i < 3; ++i) {
        // One second covers the 1000 ms given to client(), so a ping without a pong would show as
        // a reconnect in the checks below.
        advance(1.0);
        ASSERT_TRUE(pumpUntil([&] { return c->Pinged(); })) << "pong " << i;
    }
    settle();
    EXPECT_EQ(c->Retry(), 0) << "every pong came in time: no reconnect";
    EXPECT_EQ(c->Transport()->Attempts(), 1);
    EXPECT_EQ(c->PendingReplies(), 0u) << "the pongs took their pings' reply entries";
}

TEST_P(PeersTest, PublishReachesEveryClientInTheRoom) {
    VertxBehaviour* a = client();
    VertxBehaviour* b = client();
    std::vector<std::string> atA, atB;
    a->Register(kRoom, into(atA));
    b->Register(kRoom, into(atB));
    echo(a, "sync");
    // Each client has its own connection, and the order between connections is open. Without this
    // echo, a's message could reach the peer before b's registration.
    echo(b, "sync");
    a->Publish(kRoom, {}, "hello room");
    ASSERT_TRUE(pumpUntil([&] { return atA.size() == 1 && atB.size() == 1; }));
    EXPECT_EQ(atA[0], "hello room");
    EXPECT_EQ(atB[0], "hello room");
}

TEST_P(PeersTest, RegisterAndUnregister) {
    VertxBehaviour* a = client();
    VertxBehaviour* b = client();
    std::vector<std::string> x, y;
    b->Register("x", into(x));
    b->Register("y", into(y));
    echo(b, "sync");
    a->Publish("x", {}, "1");
    ASSERT_TRUE(pumpUntil([&] { return x.size() == 1; }));
    b->Unregister("x");
    echo(b, "sync");
    a->Publish("x", {}, "2");
    a->Publish("y", {}, "3");
    // "3" follows "2" on the same connection, so once it has arrived the message to "x" has been
    // dealt with too. That shows its absence without a fixed waiting time.
    ASSERT_TRUE(pumpUntil([&] { return y.size() == 1; }));
    settle();
    EXPECT_EQ(x, std::vector<std::string>{"1"}) << "nothing after the unregister";
    EXPECT_EQ(y, std::vector<std::string>{"3"});
}

TEST_P(PeersTest, TheServerGoesAwayAndComesBack) {
    std::vector<int> totals;
    std::vector<ActionDelegate> actions;
    VertxBehaviour* c = client(5000, [&](int total, ActionDelegate a) {
        totals.push_back(total);
        actions.push_back(std::move(a));
    });
    std::vector<std::string> room;
    c->Register(kRoom, into(room));
    echo(c, "sync");
    std::optional<std::string> abandoned;
    // Stays unanswered on purpose: it must not hang when the link is lost, but end with the
    // give-up error once the reconnects are used up.
    c->Request("nobody.answers", {}, "?", [&](const std::optional<std::string>& e, const std::optional<std::string>&) {
        abandoned = e.value_or("no error");
    });
    // Remembered because the client will go back to this port, so the new process has to listen
    // there.
    const int port = peer.port();
    peer.stop();
    ASSERT_TRUE(pumpUntil([&] { return !c->IsConnected(); }));
    // Steps a quarter of a second at a time and lets a running connect attempt end before more
    // time passes. Forty rounds are ten seconds of frame time at most.
    for (int i = 0; i < 40 && totals.empty(); ++i) {
        advance(0.25);
        pumpUntil([&] { return !c->Transport()->Connecting(); });
    }
    EXPECT_EQ(totals, std::vector<int>{3}) << "three reconnects, then the retry callback";
    EXPECT_EQ(abandoned, VertxBehaviour::kGiveUpError);

    ASSERT_TRUE(peer.start(port)) << peer.output();
    ASSERT_FALSE(actions.empty());
    // The delegate handed to the retry callback is what starts connecting again.
    actions.back()();
    ASSERT_TRUE(pumpUntil([&] { return c->IsConnected(); }));
    // Connected, but no frame has come in yet, so the count of the lost attempts still stands.
    EXPECT_EQ(c->TotalRetry(), 3);
    EXPECT_TRUE(pumpUntil([&] { return c->TotalRetry() == 0; })) << "the first frame (the pong) resets the count";
    VertxBehaviour* other = client();
    // The test did not call Register() again: the client renewed it by itself, and this echo waits
    // until the peer has handled that.
    echo(c, "sync"); // the renewed registration has been handled
    other->Publish(kRoom, {}, "welcome back");
    ASSERT_TRUE(pumpUntil([&] { return room.size() == 1; })) << "registered again after the reconnect";
    EXPECT_EQ(room[0], "welcome back");
}

// kindName makes the test names end in the peer's name, so a failure tells which of the two it
// concerns.
INSTANTIATE_TEST_SUITE_P(Chat, PeersTest, ::testing::Values(PeerProcess::Kind::Devserver, PeerProcess::Kind::Bridge),
                         kindName);
