// The event-bus bridge client against a scripted loopback peer that plays
// the bridge frame by frame.
#include "NetTestSupport.h"

#include "net/VertxBehaviour.h"

#include "engine/core/SceneObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using chat_test::messageFrame;
using chat_test::NetTest;
using chat_test::parse;
using chat_test::ScriptedPeer;
using Client::Library::BridgeHeaders;
using Client::Library::OnMsgReceivedAction;
using Client::Library::VertxBehaviour;
using engine::LogLevel;
using nlohmann::json;

namespace {

using Result = VertxBehaviour::ConnectResult;

// Outcome of one request. The call count is kept apart from the two optionals, so a callback that
// never ran can be told from one that ran, and a second run shows up as 2.
struct Answer {
    int calls = 0;
    std::optional<std::string> error;
    std::optional<std::string> content;
};

// The callback holds a reference to the Answer, so the Answer must outlive any call the client may
// still make. Each call overwrites error and content, while calls adds up.
VertxBehaviour::ReplyCallback recordInto(Answer& a) {
    return [&a](const std::optional<std::string>& e, const std::optional<std::string>& c) {
        ++a.calls;
        a.error = e;
        a.content = c;
    };
}

// Fixture with one client component on its own scene object. Tests drive both ends by hand: the
// ScriptedPeer accepts, reads and sends, while tick, advance and pumpUntil let the client do its
// part. A frame from the peer therefore has no effect on the client until the test pumps or ticks.
class VertxBehaviourTest : public NetTest {
protected:
    VertxBehaviourTest() { bus = engine::SceneObject::create("chat")->addComponent<VertxBehaviour>(); }
    // The reply timeout is static and outlives the client, so a test that shortens it, as the one
    // with 5 seconds does, would change later tests without this reset.
    ~VertxBehaviourTest() override { VertxBehaviour::SetReplyTimeoutSeconds(30); }

    // Connects to the peer with the ping period given and answers the first ping.
    int connect(ScriptedPeer& peer, int timeoutMs = 5000, int retryCnt = 3, VertxBehaviour::RetryCallback retry = {}) {
        // Ok does not yet mean a standing link: the peer must still accept and the client must be
        // pumped until IsConnected. The ping is answered last, so the caller gets a link with no
        // frame left unread and no reply pending.
        EXPECT_EQ(bus->Connect("127.0.0.1", peer.port(), 1024, timeoutMs, 0, retryCnt, std::move(retry)), Result::Ok);
        const int c = peer.accept();
        // EXPECT instead of ASSERT, because gtest's fatal assertions return without a value and so
        // do not compile in a function returning int. After a failure the helper carries on.
        EXPECT_GE(c, 0);
        EXPECT_TRUE(pumpUntil([&] { return bus->IsConnected(); }));
        answerPing(peer, c);
        return c;
    }
    // Reads the next frame, which must be a ping, and sends its pong.
    void answerPing(ScriptedPeer& peer, int c) {
        tick(0); // the connect marker starts the ping
        json ping = parse(peer.readFrame(c));
        // A fatal assertion here leaves this helper but not the calling test, which goes on with
        // its next statement.
        ASSERT_EQ(ping.value("address", ""), "p") << ping.dump();
        EXPECT_EQ(ping["type"], "send");
        EXPECT_EQ(ping["body"]["msg"], "{}");
        EXPECT_EQ(ping["headers"], json::object());
        const std::string reply = ping.value("replyAddress", "");
        EXPECT_EQ(reply.size(), 36u);
        // The pong is addressed to the ping's reply address and carries the header url "p".
        // Pumping until Pinged makes sure the client has handled it before the helper returns.
        peer.sendFrame(c, messageFrame(reply, "{}", {{"url", "p"}}));
        ASSERT_TRUE(pumpUntil([&] { return bus->Pinged(); }));
    }
    // Scaled and real time move on together, in frames of at most 0.25 s.
    static VertxBehaviour::Handler handler(std::vector<std::string>& into) {
        return std::make_shared<const OnMsgReceivedAction>([&into](const std::string& s) { into.push_back(s); });
    }

    VertxBehaviour* bus = nullptr;
};

} // namespace

TEST_F(VertxBehaviourTest, ConnectResults) {
    ScriptedPeer peer;
    // A client that never got a Connect call: it has no transport, and sending and registering
    // report false instead of queueing.
    VertxBehaviour fresh;
    EXPECT_FALSE(fresh.IsConnected());
    EXPECT_FALSE(fresh.Send("a", {}, "x")) << "nothing without a transport";
    std::vector<std::string> none;
    EXPECT_FALSE(fresh.Register("a", handler(none)));
    EXPECT_EQ(bus->RetryCnt(), 3);
    connect(peer, 5000, 0);
    EXPECT_EQ(bus->RetryCnt(), 3) << "a retry count of 0 keeps the previous one";
    // The retry count of 7 passed here is not taken over, as Connect returns before it changes any
    // setting when the link stands.
    EXPECT_EQ(bus->Connect("127.0.0.1", peer.port(), 0, 5000, 0, 7, {}), Result::Connected);
    EXPECT_EQ(bus->RetryCnt(), 3) << "a standing connection changes nothing";
    EXPECT_FALSE(peer.pending(0.1)) << "and opens no second connection";
}

TEST_F(VertxBehaviourTest, RetryCountIsKeptWhenGiven) {
    ScriptedPeer peer;
    connect(peer, 5000, 5);
    EXPECT_EQ(bus->RetryCnt(), 5);
}

TEST_F(VertxBehaviourTest, ThePingPeriodFollowsTheTimeout) {
    struct Case {
        int timeoutMs;
        double period;
    };
    // The period is the timeout in seconds, but not less than one: 500 ms would be 0.5 s and
    // becomes 1.0 s, 5000 ms gives 5.0 s.
    for (const Case k : {Case{500, 1.0}, Case{5000, 5.0}}) {
        bus = engine::SceneObject::create("chat")->addComponent<VertxBehaviour>();
        ScriptedPeer peer;
        const int c = connect(peer, k.timeoutMs);
        // For the 1.0 s period this stops at 0.75 s, where the line must be silent. The 0.3 s
        // below brings it to 1.05 s, so the second ping is due; for 5.0 s the steps end at 4.75 s
        // and 5.05 s.
        advance(k.period - 0.25);
        settle();
        EXPECT_TRUE(peer.silent(c, 0.05)) << "no second ping before one period (" << k.timeoutMs << ")";
        advance(0.3);
        answerPing(peer, c);
        advance(k.period);
        answerPing(peer, c);
        EXPECT_EQ(bus->Retry(), 0);
        EXPECT_EQ(bus->PendingReplies(), 0u) << "each pong takes its ping's reply entry along";
    }
}

TEST_F(VertxBehaviourTest, AMissingPongLeadsToExactlyOneReconnect) {
    ScriptedPeer peer;
    const int c = connect(peer, 1000);
    // The first ping was answered in connect, so one period later the second is due. It is read
    // here but left without a pong, which makes the next period end in a reconnect.
    advance(1.0);
    tick(0);
    ASSERT_EQ(parse(peer.readFrame(c)).value("address", ""), "p");
    advance(1.0); // no pong within the period
    const int again = peer.accept();
    ASSERT_GE(again, 0) << "reconnected";
    EXPECT_TRUE(peer.seesEnd(c)) << "the old socket is closed";
    EXPECT_EQ(bus->Retry(), 1);
    ASSERT_TRUE(pumpUntil([&] { return bus->IsConnected(); }));
    // Had the timeout started two connects, the second would now be waiting at the listener.
    EXPECT_FALSE(peer.pending(0.1)) << "one reconnect only";
}

// Mend: a pong removes the reply entry of its ping.
TEST_F(VertxBehaviourTest, APongRemovesItsPingsReplyEntry) {
    ScriptedPeer peer;
    // connect returns after the pong has been handled, so the first ping's entry must already be
    // gone without further pumping.
    connect(peer, 1000);
    EXPECT_EQ(bus->PendingReplies(), 0u);
}

TEST_F(VertxBehaviourTest, APongCallsNoHandlerEvenWhenOneIsRegistered) {
    ScriptedPeer peer;
    const int c = connect(peer);
    std::vector<std::string> got;
    bus->Register("x", handler(got));
    peer.readFrame(c);
    Answer a;
    bus->Request("echo", {}, "q", recordInto(a));
    const std::string reply = parse(peer.readFrame(c)).value("replyAddress", "");
    // The frame goes to "x", where a handler is registered, yet its url header "p" marks it as a
    // pong. The real answer is sent after it on the same connection, so once the answer has
    // arrived the pong-like frame has been read too and the empty list means something.
    peer.sendFrame(c, messageFrame("x", "pong-like", {{"url", "p"}}));
    peer.sendFrame(c, messageFrame(reply, "answer"));
    ASSERT_TRUE(pumpUntil([&] { return a.calls == 1; }));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.content, "answer");
}

TEST_F(VertxBehaviourTest, FramesAndTheirFields) {
    ScriptedPeer peer;
    const int c = connect(peer);
    bus->Request("no.callback", BridgeHeaders{{"k", "v"}}, "b1", nullptr);
    json f = parse(peer.readFrame(c));
    // Comparing the whole object also catches surplus fields, such as an unwanted replyAddress.
    // The order of the keys does not matter.
    EXPECT_EQ(f, json::parse(R"({"type":"send","address":"no.callback","headers":{"k":"v"},"body":{"msg":"b1"}})"))
        << "a request without callback has no reply address";
    bus->Send("s", std::nullopt, "b2", nullptr);
    f = parse(peer.readFrame(c));
    EXPECT_EQ(f.value("replyAddress", "").size(), 36u) << "Send with a callback slot always asks for a reply";
    EXPECT_EQ(f["headers"], json::object()) << "missing headers become an empty map";
    bus->Publish("room", {}, "b3");
    EXPECT_EQ(parse(peer.readFrame(c)),
              json::parse(R"({"type":"publish","address":"room","headers":{},"body":{"msg":"b3"}})"));
    std::vector<std::string> got;
    bus->Register("room", handler(got));
    EXPECT_EQ(parse(peer.readFrame(c)), json::parse(R"({"type":"register","address":"room"})"));
    bus->Unregister("room");
    // Dropping the address without naming a handler removes it altogether, so it would not be
    // registered again after a reconnect.
    EXPECT_EQ(parse(peer.readFrame(c)), json::parse(R"({"type":"unregister","address":"room"})"));
    EXPECT_TRUE(bus->Addresses().empty());
}

TEST_F(VertxBehaviourTest, RegisteringTheSameHandlerTwiceSendsTwoFramesAndCallsItOnce) {
    ScriptedPeer peer;
    const int c = connect(peer);
    std::vector<std::string> got, other;
    auto h = handler(got);
    bus->Register("room", h);
    // The second call with the same pointer still sends a frame but does not add another entry, so
    // "hello" reaches got once. The third call brings a different handler, which gets its own
    // copy.
    bus->Register("room", h);
    bus->Register("room", handler(other));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(parse(peer.readFrame(c))["type"], "register");
    peer.sendFrame(c, messageFrame("room", "hello"));
    peer.sendFrame(c, R"({"type":"err","address":"room","message":"ignored"})");
    peer.sendFrame(c, messageFrame("elsewhere", "nobody"));
    ASSERT_TRUE(pumpUntil([&] { return !got.empty(); }));
    // The wait above ends with the first delivery. Settling gives the err frame, the frame for the
    // other address and a possible double call time to show before the lists are compared.
    settle();
    EXPECT_EQ(got, std::vector<std::string>{"hello"});
    EXPECT_EQ(other, std::vector<std::string>{"hello"});
}

TEST_F(VertxBehaviourTest, AfterAReconnectEveryAddressIsRegisteredAgainFirst) {
    ScriptedPeer peer;
    const int c = connect(peer);
    std::vector<std::string> got;
    bus->Register("a", handler(got));
    bus->Register("b", handler(got));
    // Both register frames are taken off the old connection, so that the ones read later can be
    // told to come from the reconnect.
    peer.readFrame(c);
    peer.readFrame(c);
    Answer pending;
    bus->Request("echo", {}, "waits", recordInto(pending));
    peer.readFrame(c);
    peer.close(c); // the server goes away
    ASSERT_TRUE(pumpUntil([&] { return !bus->IsConnected(); }));
    advance(1.25); // automatic reconnects are at least a second apart
    ASSERT_TRUE(pumpUntil([&] { return pending.calls == 1; }));
    EXPECT_EQ(pending.error, VertxBehaviour::kGiveUpError) << "a pending request is given up with the link";
    EXPECT_FALSE(pending.content);
    // This is queued before the new link is up, and still it must leave after the register frames:
    // the client restores its addresses first, then sends what waited.
    EXPECT_TRUE(bus->Publish("a", {}, "later")) << "queued while connecting";
    const int again = peer.accept();
    ASSERT_GE(again, 0);
    ASSERT_TRUE(pumpUntil([&] { return bus->IsConnected(); }));
    EXPECT_EQ(parse(peer.readFrame(again)), json::parse(R"({"type":"register","address":"a"})"));
    EXPECT_EQ(parse(peer.readFrame(again)), json::parse(R"({"type":"register","address":"b"})"));
    EXPECT_EQ(parse(peer.readFrame(again)).value("type", ""), "publish");
    // The peer has sent nothing on the new connection yet, so the count has not been reset.
    EXPECT_EQ(bus->Retry(), 1);
}

TEST_F(VertxBehaviourTest, ReconnectSeriesCallTheRetryCallbackWithTheTotal) {
    ScriptedPeer peer;
    std::vector<int> totals;
    std::vector<Client::Library::ActionDelegate> actions;
    // The port is noted before the listener closes, because the second peer must listen on the
    // same one for the client to find it.
    const int port = peer.port();
    const int c = connect(peer, 5000, 3, [&](int total, Client::Library::ActionDelegate a) {
        totals.push_back(total);
        actions.push_back(std::move(a));
    });
    // The listener closes before the connection does. The other way round, the first reconnect
    // could still be accepted.
    peer.closeListener();
    peer.close(c);
    ASSERT_TRUE(pumpUntil([&] { return !bus->IsConnected(); }));
    // Reconnects at least one second apart; every attempt is refused.
    std::vector<double> attemptTimes;
    int lastAttempts = bus->Transport()->Attempts();
    // At most 40 steps of 0.25 s, or 10 s of time. Waiting for each attempt to finish before the
    // next step lets a change in Attempts be given the time at which it happened.
    for (int i = 0; i < 40 && totals.size() < 2; ++i) {
        advance(0.25);
        ASSERT_TRUE(pumpUntil([&] { return !bus->Transport()->Connecting(); }));
        if (bus->Transport()->Attempts() != lastAttempts) {
            attemptTimes.push_back(engine::Time::realtimeSinceStartupAsDouble());
            lastAttempts = bus->Transport()->Attempts();
        }
    }
    // With a retry count of 3 the callback comes after attempts 3 and 6 with the running total,
    // not the size of the series. The actions are merely stored during the loop, so the second
    // series starts without one being run.
    ASSERT_EQ(totals, (std::vector<int>{3, 6}));
    ASSERT_GE(attemptTimes.size(), 6u);
    for (std::size_t i = 1; i < attemptTimes.size(); ++i) EXPECT_GT(attemptTimes[i] - attemptTimes[i - 1], 1.0);
    // The server comes back: the callback's action reconnects, and the first frame resets the count.
    ScriptedPeer back(16, port);
    actions.back()();
    const int d = back.accept();
    ASSERT_GE(d, 0);
    ASSERT_TRUE(pumpUntil([&] { return bus->IsConnected(); }));
    // An open connection alone does not clear the total. The pong sent by answerPing is the first
    // frame on this link, and after it both counts are 0.
    EXPECT_GT(bus->TotalRetry(), 0);
    answerPing(back, d);
    EXPECT_EQ(bus->TotalRetry(), 0);
    EXPECT_EQ(bus->Retry(), 0);
}

TEST_F(VertxBehaviourTest, WithoutARetryCallbackTheSeriesGoesOnAtOnce) {
    ScriptedPeer peer;
    const int c = connect(peer, 5000, 1);
    peer.closeListener();
    peer.close(c);
    ASSERT_TRUE(pumpUntil([&] { return !bus->IsConnected(); }));
    // Twelve steps of 0.25 s make 3 s, enough for more than one series of a single attempt at the
    // spacing of a little over a second.
    for (int i = 0; i < 12; ++i) {
        advance(0.25);
        pumpUntil([&] { return !bus->Transport()->Connecting(); });
    }
    EXPECT_GE(bus->TotalRetry(), 1);
}

// Mend: a request waiting for its reply times out with the give-up answer.
TEST_F(VertxBehaviourTest, ARequestWithoutReplyTimesOut) {
    VertxBehaviour::SetReplyTimeoutSeconds(5);
    ScriptedPeer peer;
    // A timeout of 60000 ms puts the next ping a minute away, so the 5.5 s that pass here bring
    // neither a ping nor a reconnect, and the one pending entry is the request's.
    const int c = connect(peer, 60000);
    Answer a;
    ASSERT_TRUE(bus->Request("silent", {}, "?", recordInto(a)));
    peer.readFrame(c);
    // 4.5 s is still inside the 5 s limit; the next second brings it to 5.5 s and the callback
    // runs with the error and no content.
    advance(4.5);
    EXPECT_EQ(a.calls, 0);
    advance(1.0);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.error, VertxBehaviour::kGiveUpError);
    EXPECT_FALSE(a.content);
    EXPECT_EQ(bus->PendingReplies(), 0u);
}

// Mend: a reply that arrived just before the link went down is delivered as a reply.
TEST_F(VertxBehaviourTest, AReplyBeforeTheLossIsDeliveredAsAReply) {
    ScriptedPeer peer;
    const int c = connect(peer);
    Answer a;
    bus->Request("echo", {}, "q", recordInto(a));
    const std::string reply = parse(peer.readFrame(c)).value("replyAddress", "");
    peer.sendFrame(c, messageFrame(reply, "made it"));
    // Closing directly after the frame lets the client find the reply and the end of the stream
    // together. It must work through what it has received before it gives up pending requests, or
    // the callback would get kGiveUpError.
    peer.close(c);
    ASSERT_TRUE(pumpUntil([&] { return a.calls == 1; }));
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.content, "made it");
}

// Mend: a frame too long for the transport is refused to the caller, not dropped.
TEST_F(VertxBehaviourTest, AFrameTooLongIsRefusedToTheCaller) {
    ScriptedPeer peer;
    const int c = connect(peer);
    const std::string huge(70000, 'h');
    Answer a;
    // The callback runs inside Request, before it returns false, so calls is checked without a
    // tick. A caller gets both signals and must not handle the failure twice.
    EXPECT_FALSE(bus->Request("echo", {}, huge, recordInto(a)));
    EXPECT_EQ(a.calls, 1) << "answered at once";
    EXPECT_EQ(a.error, VertxBehaviour::kGiveUpError);
    EXPECT_EQ(bus->PendingReplies(), 0u);
    EXPECT_FALSE(bus->Publish("room", {}, huge));
    // One error for the request and one for the publish, which has no callback and reports through
    // its return value.
    EXPECT_EQ(m_log->count(LogLevel::Error, "Chat frame not sent"), 2);
    EXPECT_TRUE(peer.silent(c, 0.1));
}

// Mend: Connect closes the previous transport instead of leaving its socket open.
TEST_F(VertxBehaviourTest, ConnectClosesThePreviousTransport) {
    ScriptedPeer first;
    const int c = connect(first);
    ::shutdown(first.fd(c), SHUT_WR); // the link is lost for the client, the peer still reads
    ASSERT_TRUE(pumpUntil([&] { return !bus->IsConnected(); }));
    ScriptedPeer second;
    // Ok and not Connected, because the earlier link is already lost even though its socket has
    // not been closed from this side.
    EXPECT_EQ(bus->Connect("127.0.0.1", second.port(), 0, 5000, 0, 3, {}), Result::Ok);
    EXPECT_TRUE(first.seesEnd(c)) << "the old socket is closed";
    EXPECT_GE(second.accept(), 0);
}

TEST_F(VertxBehaviourTest, AFrameThatIsNotJsonIsLostAndTheRestWaitsForTheNextFrame) {
    ScriptedPeer peer;
    const int c = connect(peer);
    std::vector<std::string> got;
    bus->Register("room", handler(got));
    peer.readFrame(c);
    // Both frames go out in one write, so the client can find the good one behind the bad one in
    // the same read.
    peer.sendRaw(c, chat_test::frameBytes("{not json") + chat_test::frameBytes(messageFrame("room", "next")));
    ASSERT_TRUE(pumpUntil([&] { return m_log->count(LogLevel::Exception) + m_log->count(LogLevel::Error) > 0; }));
    // Either state is accepted: the good frame may be handled in the same pass as the bad one or
    // in a later one.
    EXPECT_TRUE(got.empty() || got == std::vector<std::string>{"next"});
    ASSERT_TRUE(pumpUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<std::string>{"next"});
}

// A frame nested deeper than the reader takes (256 levels) is lost like a
// frame that is not JSON, whatever it carries; the next frame arrives.
TEST_F(VertxBehaviourTest, AFrameNestedTooDeeplyIsLostAndTheNextFrameArrives) {
    ScriptedPeer peer;
    const int c = connect(peer);
    std::vector<std::string> got;
    bus->Register("room", handler(got));
    peer.readFrame(c);
    std::string deep = R"({"type":"message","address":"room","body":{"msg":"deep"},"x":)";
    // The outer object is level 1 and the loop adds 256 more, so the depth is 257, one above the
    // limit. The last brace below closes the outer object. Type, address and body are valid, so
    // "deep" would reach the handler if the frame were accepted.
    for (int i = 0; i < 256; ++i) deep += "{\"a\":";
    deep += "1" + std::string(256, '}') + "}";
    peer.sendRaw(c, chat_test::frameBytes(deep) + chat_test::frameBytes(messageFrame("room", "next")));
    ASSERT_TRUE(pumpUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<std::string>{"next"});
    EXPECT_TRUE(m_log->contains("bridge frame: nested too deeply"));
}

TEST_F(VertxBehaviourTest, DestructionUnregistersEveryAddressAndCloses) {
    ScriptedPeer peer;
    const int c = connect(peer);
    std::vector<std::string> got;
    bus->Register("a", handler(got));
    bus->Register("b", handler(got));
    peer.readFrame(c);
    peer.readFrame(c);
    Answer a;
    bus->Request("echo", {}, "never answered", recordInto(a));
    peer.readFrame(c);
    // The unregister frames must leave before the socket closes, which is why the peer reads them
    // first and then sees the end.
    engine::destroy(bus);
    tick(0);
    EXPECT_EQ(parse(peer.readFrame(c)), json::parse(R"({"type":"unregister","address":"a"})"));
    EXPECT_EQ(parse(peer.readFrame(c)), json::parse(R"({"type":"unregister","address":"b"})"));
    EXPECT_TRUE(peer.seesEnd(c));
    settle();
    // This differs from a lost link, where a pending request is answered with kGiveUpError. On
    // destruction the callback is dropped, so callers must not count on it for cleaning up.
    EXPECT_EQ(a.calls, 0) << "pending replies are not called";
}
