// The length-prefixed transport against a scripted loopback peer.
#include "NetTestSupport.h"

#include "net/RawTCP.h"

#include <memory>
#include <string>
#include <vector>

using chat_test::frameBytes;
using chat_test::NetTest;
using chat_test::ScriptedPeer;
using Client::Library::RawTCP;
using engine::LogLevel;
using engine::net::IoThread;

namespace {

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Everything TryGet hands out now: "<connect>" for the marker, else the payload.
std::vector<std::string> drain(RawTCP& t) {
    std::vector<std::string> out;
    RawTCP::Message m;
    while (t.TryGet(m))
        out.push_back(m.IsConnectMessage() ? "<connect>" : std::string(m.Bytes().begin(), m.Bytes().end()));
    return out;
}

// A port with nothing listening on it.
int closedPort() {
    // The peer listens just long enough to learn a free port and gives it up on return, so a
    // connect to that port is refused.
    ScriptedPeer p;
    return p.port();
}

// The frame cap and the connect timeout are static and apply to later transports too, so the
// destructor sets them back after each test.
class RawTCPTest : public NetTest {
protected:
    ~RawTCPTest() override {
        RawTCP::SetMaxFrameBytes(1024 * 1024);
        RawTCP::SetConnectTimeoutSeconds(10);
    }
    // A transport connected to the peer, its marker taken.
    std::unique_ptr<RawTCP> connected(ScriptedPeer& peer, int& conn) {
        auto t = std::make_unique<RawTCP>("127.0.0.1", peer.port());
        conn = peer.accept();
        EXPECT_GE(conn, 0);
        // Waits for the marker as well as for the link and then takes it out. Tests that start
        // from here count received frames from zero.
        EXPECT_TRUE(pumpUntil([&] { return t->Connected() && t->QueuedReceived() > 0; }));
        EXPECT_EQ(drain(*t), std::vector<std::string>{"<connect>"});
        return t;
    }
    // Waits until the I/O thread has handed over what the peer sent, then drains it.
    void deliver(std::uint64_t seen) {
        ASSERT_TRUE(IoThread::waitForCompletion(seen, 5));
        tick(0);
    }
};

} // namespace

TEST_F(RawTCPTest, ConnectsThroughTheHostNameAndFramesPayloads) {
    ScriptedPeer peer;
    RawTCP t("localhost", peer.port());
    // The constructor starts the connect, but its result is handled in a frame. Before the first
    // one the state cannot have changed.
    EXPECT_TRUE(t.Connecting());
    EXPECT_FALSE(t.Connected());
    EXPECT_EQ(t.Hostname(), "localhost");
    EXPECT_EQ(t.Port(), peer.port());
    const int c = peer.accept();
    ASSERT_GE(c, 0);
    ASSERT_TRUE(pumpUntil([&] { return t.Connected(); }));
    EXPECT_FALSE(t.Connecting());
    EXPECT_TRUE(t.SendAsync(bytes("abc")));
    EXPECT_EQ(peer.readRaw(c, 7), std::string("\0\0\0\3abc", 7)) << "3 bytes go out as 00 00 00 03 and the payload";
    peer.sendFrame(c, "hi");
    // Two entries, because the connect marker is queued like a frame.
    ASSERT_TRUE(pumpUntil([&] { return t.QueuedReceived() >= 2; }));
    EXPECT_EQ(drain(t), (std::vector<std::string>{"<connect>", "hi"}));
    RawTCP::Message none;
    EXPECT_FALSE(t.TryGet(none));
}

TEST_F(RawTCPTest, RefusesEmptyAndOverlongPayloads) {
    ScriptedPeer peer;
    int c;
    auto t = connected(peer, c);
    EXPECT_FALSE(t->SendData({})) << "an empty payload is refused";
    EXPECT_FALSE(t->SendAsync({}));
    // The limit is 65535 bytes with the header: 65532 + 4 is one too many, 65531 + 4 just fits.
    EXPECT_FALSE(t->SendData(std::vector<std::uint8_t>(65532, 'y')));
    const std::vector<std::uint8_t> largest(65531, 'x');
    EXPECT_TRUE(t->SendData(largest));
    const std::string got = peer.readRaw(c, 65535);
    ASSERT_EQ(got.size(), 65535u);
    // 65531 is 0xfffb. That the first bytes read are this header also shows that the refused
    // payloads before it wrote nothing.
    EXPECT_EQ(got.substr(0, 4), std::string("\0\0\xff\xfb", 4));
    EXPECT_TRUE(peer.silent(c, 0.2)) << "nothing of the refused payloads was written";
}

TEST_F(RawTCPTest, FramingEdgeCases) {
    const std::string big(70000, 'z');
    struct Case {
        const char* name;
        std::vector<std::string> pieces; // written one by one, each delivered before the next
        std::vector<std::string> expected;
    };
    const std::string two = frameBytes("one") + frameBytes("two");
    const std::string split = frameBytes("split");
    // 70,000 bytes are more than a send may carry, but under the receive cap of 1 MiB. The
    // three-piece case cuts inside the header and again inside the payload: 3 bytes, then the last
    // header byte with 39,999 of the payload, then the remaining 30,001. In the last case the two
    // halves join to 00 00 00 01, a frame of one byte.
    std::vector<Case> cases = {
        {"header and payload byte by byte", {}, {"split"}},
        {"two frames in one write", {two}, {"one", "two"}},
        {"a frame of 70,000 bytes", {frameBytes(big)}, {big}},
        {"a frame of 70,000 bytes in pieces",
         {frameBytes(big).substr(0, 3), frameBytes(big).substr(3, 40000), frameBytes(big).substr(40003)},
         {big}},
        {"an empty payload", {frameBytes("")}, {""}},
        {"a frame ending inside the next header",
         {frameBytes("a") + std::string("\0\0", 2), std::string("\0\1b", 3)},
         {"a", "b"}},
    };
    // Fills the first case, which was left empty above and must stay at index 0: four header bytes
    // and five of payload make nine writes.
    for (char ch : split) cases[0].pieces.emplace_back(1, ch);
    for (const Case& k : cases) {
        ScriptedPeer peer;
        int c;
        auto t = connected(peer, c);
        std::vector<std::string> got;
        for (const std::string& piece : k.pieces) {
            // Read before each write, as deliver() needs it.
            const auto seen = IoThread::completions();
            peer.sendRaw(c, piece);
            deliver(seen);
            for (auto& m : drain(*t)) got.push_back(m);
        }
        // A long piece may come in more than one read.
        pumpUntil([&] {
            for (auto& m : drain(*t)) got.push_back(m);
            return got.size() >= k.expected.size();
        });
        ASSERT_EQ(got.size(), k.expected.size()) << k.name;
        // Compared inside EXPECT_TRUE, so a mismatch prints the case and the index and not 70,000
        // characters.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == k.expected[i]) << k.name << " #" << i;
        EXPECT_TRUE(t->Connected()) << k.name;
    }
}

TEST_F(RawTCPTest, SendsDuringConnectGoOutInOrderAfterTheConnect) {
    ScriptedPeer peer;
    RawTCP t("127.0.0.1", peer.port());
    ASSERT_TRUE(t.Connecting());
    EXPECT_TRUE(t.SendAsync(bytes("first")));
    EXPECT_TRUE(t.SendAsync(bytes("second")));
    EXPECT_TRUE(t.SendAsync(bytes("third")));
    EXPECT_FALSE(t.SendAsync(std::vector<std::uint8_t>(70000, 'x'))) << "refused at once, not queued";
    // The overlong payload took no place in the queue.
    EXPECT_EQ(t.QueuedSends(), 3u);
    const int c = peer.accept();
    ASSERT_TRUE(pumpUntil([&] { return t.Connected(); }));
    // Sent once the link is up, and must still come behind the three that waited for it.
    EXPECT_TRUE(t.SendAsync(bytes("after")));
    for (const char* want : {"first", "second", "third", "after"}) EXPECT_EQ(peer.readFrame(c).value_or("?"), want);
    peer.sendFrame(c, "reply");
    ASSERT_TRUE(pumpUntil([&] { return t.QueuedReceived() >= 2; }));
    EXPECT_EQ(drain(t), (std::vector<std::string>{"<connect>", "reply"})) << "the marker comes before any frame";
}

// Mend: frames that arrived before the connection was lost are still handed out.
TEST_F(RawTCPTest, FramesReceivedBeforeALossAreHandedOut) {
    ScriptedPeer peer;
    int c;
    auto t = connected(peer, c);
    peer.sendFrame(c, "last words");
    peer.close(c);
    // The frame is left in the transport until the loss has been noticed, and has to be there
    // afterwards. There is no marker in the result, as connected() took it.
    ASSERT_TRUE(pumpUntil([&] { return !t->Connected(); }));
    EXPECT_EQ(m_log->count(LogLevel::Error, "Disconnected: No data received."), 1);
    EXPECT_EQ(drain(*t), std::vector<std::string>{"last words"});
    EXPECT_FALSE(t->SendAsync(bytes("x"))) << "a lost link refuses sends";
}

TEST_F(RawTCPTest, FirstFailureRetriesOnceThenStaysIdleAndReportsQueuedSends) {
    // Nothing listens on this port, so both attempts are refused.
    RawTCP t("127.0.0.1", closedPort());
    std::vector<std::string> failed;
    t.SetSendFailedHandler([&](const RawTCP::Message& m) { failed.emplace_back(m.Bytes().begin(), m.Bytes().end()); });
    EXPECT_TRUE(t.SendAsync(bytes("a")));
    EXPECT_TRUE(t.SendAsync(bytes("b")));
    ASSERT_TRUE(pumpUntil([&] { return !t.Connecting(); }));
    EXPECT_EQ(t.Attempts(), 2) << "exactly one immediate second attempt";
    EXPECT_FALSE(t.Connected());
    // One line for each of the two attempts.
    EXPECT_EQ(m_log->count(LogLevel::Error, "Connect to chat server failed: Connection refused."), 2);
    // Each queued payload is reported once, in the order of sending, although two attempts failed.
    EXPECT_EQ(failed, (std::vector<std::string>{"a", "b"})) << "queued sends are reported, not dropped silently";
    EXPECT_EQ(t.QueuedSends(), 0u);
    // Five seconds pass and the I/O thread is emptied, so an attempt started by a timer would show
    // in the count.
    tick(5);
    settle();
    EXPECT_EQ(t.Attempts(), 2) << "no further attempt by itself";
}

// Mend: the one immediate retry keeps what was queued during the first attempt.
TEST_F(RawTCPTest, TheRetryKeepsQueuedSends) {
    const int port = closedPort();
    // Taken before the constructor, since that already starts the first connect.
    const auto seen = IoThread::completions();
    RawTCP t("127.0.0.1", port);
    EXPECT_TRUE(t.SendAsync(bytes("kept 1")));
    EXPECT_TRUE(t.SendAsync(bytes("kept 2")));
    // The refusal is handed over but not yet handled: open the port before the retry starts.
    ASSERT_TRUE(IoThread::waitForCompletion(seen, 5));
    ScriptedPeer peer(16, port);
    ASSERT_TRUE(pumpUntil([&] { return !t.Connecting(); }));
    ASSERT_TRUE(t.Connected()) << m_log->count(LogLevel::Error);
    // Two attempts show that the first really was refused and the payloads went through the retry.
    EXPECT_EQ(t.Attempts(), 2);
    const int c = peer.accept();
    ASSERT_GE(c, 0);
    EXPECT_EQ(peer.readFrame(c).value_or("?"), "kept 1");
    EXPECT_EQ(peer.readFrame(c).value_or("?"), "kept 2");
}

TEST_F(RawTCPTest, CloseAsyncClosesAfterTheLastSendCompletes) {
    ScriptedPeer peer;
    int c;
    auto t = connected(peer, c);
    ASSERT_TRUE(t->SendData(bytes("one")));
    ASSERT_TRUE(t->SendData(bytes("two")));
    // Neither completion has been handled, as no frame has run since the sends. The close is
    // therefore only noted and happens later.
    t->CloseAsync();
    EXPECT_TRUE(t->Connected()) << "two sends in flight: not closed yet";
    ASSERT_TRUE(pumpUntil([&] { return !t->Connected(); }));
    EXPECT_EQ(peer.readFrame(c).value_or("?"), "one");
    EXPECT_EQ(peer.readFrame(c).value_or("?"), "two");
    EXPECT_TRUE(peer.seesEnd(c));

    // With nothing in flight it closes at once.
    ScriptedPeer other;
    int d;
    auto u = connected(other, d);
    u->CloseAsync();
    // No frame runs between the call and this check, so the close must take effect inside
    // CloseAsync().
    EXPECT_FALSE(u->Connected());
    EXPECT_TRUE(other.seesEnd(d));
}

// Mend: an announced length above the cap (or below zero) closes the connection.
TEST_F(RawTCPTest, AnnouncedLengthsAboveTheCapCloseTheConnection) {
    // A cap, four raw header bytes, whether they must close the link, and a part of the log line
    // expected in that case. The log is null where nothing closes, and is not looked at there.
    struct Case {
        int cap;
        std::string header;
        bool closes;
        const char* log;
    };
    // The length is read as a signed 32-bit number, so ff ff ff fe is -2. 00 10 00 01 is 1048577,
    // one above 1 MiB. With a cap of 100, 0x65 = 101 closes the link while 0x64 = 100 is still
    // accepted: the cap itself is allowed.
    const Case cases[] = {
        {1024 * 1024, std::string("\x7f\xff\xff\xff", 4), true, "over the limit of 1048576 bytes"},
        {1024 * 1024, std::string("\x00\x10\x00\x01", 4), true, "frame of 1048577 bytes"},
        {1024 * 1024, std::string("\xff\xff\xff\xfe", 4), true, "negative length (-2)"},
        {100, std::string("\x00\x00\x00\x65", 4), true, "frame of 101 bytes is over the limit of 100 bytes"},
        {100, std::string("\x00\x00\x00\x64", 4), false, nullptr},
    };
    for (const Case& k : cases) {
        RawTCP::SetMaxFrameBytes(k.cap);
        m_log->clear();
        ScriptedPeer peer;
        int c;
        auto t = connected(peer, c);
        const auto seen = IoThread::completions();
        // Just the header is sent. The announced length must decide, before any payload has come
        // in.
        peer.sendRaw(c, k.header);
        deliver(seen);
        if (k.closes) {
            EXPECT_FALSE(t->Connected()) << k.log;
            EXPECT_EQ(m_log->count(LogLevel::Error, k.log), 1) << k.log;
            EXPECT_TRUE(peer.seesEnd(c)) << k.log;
        } else {
            EXPECT_TRUE(t->Connected());
            // The header alone left the link open and waiting; these 100 bytes complete the frame.
            peer.sendRaw(c, std::string(100, 'k'));
            ASSERT_TRUE(pumpUntil([&] { return t->QueuedReceived() == 1; }));
            EXPECT_EQ(drain(*t), std::vector<std::string>{std::string(100, 'k')});
        }
    }
}

// Mend: each attempt has a generation; the late completion of a replaced socket is ignored.
TEST_F(RawTCPTest, ALateCompletionOfAReplacedSocketIsIgnored) {
    ScriptedPeer peer;
    const auto seen = IoThread::completions();
    RawTCP t("127.0.0.1", peer.port());
    ASSERT_TRUE(IoThread::waitForCompletion(seen, 5)); // the connect is done, not yet handled
    // Replaces the socket while the first one's success is still waiting to be handled.
    t.Reconnect();
    ASSERT_TRUE(pumpUntil([&] { return t.Connected(); }));
    settle();
    // The replaced attempt counts too.
    EXPECT_EQ(t.Attempts(), 2);
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
    EXPECT_EQ(drain(t), std::vector<std::string>{"<connect>"})
        << "one marker: the replaced socket's success was ignored";
    // The first connect had succeeded on the network, so the peer has both connections and accepts
    // them in the order they were made.
    const int first = peer.accept();
    const int second = peer.accept();
    ASSERT_GE(second, 0);
    EXPECT_TRUE(peer.seesEnd(first)) << "the replaced socket is closed";
    EXPECT_TRUE(t.SendAsync(bytes("on the new one")));
    EXPECT_EQ(peer.readFrame(second).value_or("?"), "on the new one");
}

TEST_F(RawTCPTest, ConnectAttemptsTimeOutAsFailures) {
    RawTCP::SetConnectTimeoutSeconds(3);
    ScriptedPeer peer(0);
    // Takes the peer's waiting place and is not accepted, so the next connect gets no answer at
    // all instead of a refusal.
    RawTCP filler("127.0.0.1", peer.port());
    ASSERT_TRUE(pumpUntil([&] { return filler.Connected(); }));
    RawTCP t("127.0.0.1", peer.port());
    settle();
    // The timeout follows frame time, so the test need not really wait. After 2 of 3 seconds the
    // attempt is still running; 1.5 more make 3.5, which ends it and starts the one retry.
    tick(2);
    settle();
    EXPECT_TRUE(t.Connecting());
    tick(1.5);
    ASSERT_TRUE(pumpUntil([&] { return t.Attempts() == 2; }));
    EXPECT_EQ(m_log->count(LogLevel::Error, "Connect to chat server failed: Connection timed out."), 1);
    // The retry has a full 3 seconds of its own. After them there is no third attempt and the
    // transport stays idle.
    tick(3.5);
    ASSERT_TRUE(pumpUntil([&] { return !t.Connecting(); }));
    EXPECT_FALSE(t.Connected());
}
