// The TCP socket layer against plain loopback sockets of the test.
#include "engine/async/Scheduler.h"
#include "engine/net/IoThread.h"
#include "engine/net/TcpSocket.h"
#include "support/engine/EngineFixture.h"

#include <asio/error.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using engine::net::IoThread;
using engine::net::TcpSocket;

namespace {

// A listening loopback socket of the test.
class Listener {
public:
    // The zeroed address leaves sin_port at 0, so bind lets the kernel pick a free port.
    // getsockname then writes that port back into a, in network byte order, hence ntohs. Tests
    // therefore ask port() and never assume a number.
    explicit Listener(int backlog = 16) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, backlog);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
    }
    // Accepted connections close together with the listener. A descriptor from accept() is on loan
    // to the test: it must not be closed there, and it is valid no longer than the Listener.
    ~Listener() {
        for (int c : m_conns) ::close(c);
        if (m_fd >= 0) ::close(m_fd);
    }
    int port() const { return m_port; }
    // One accepted connection (at most 5 s of waiting), or -1.
    int accept() {
        pollfd p{m_fd, POLLIN, 0};
        // Polling first turns a connection that never comes into -1 after the wait, where a bare
        // accept would hang the test run.
        if (::poll(&p, 1, 5000) != 1) return -1;
        int c = ::accept(m_fd, nullptr, nullptr);
        if (c >= 0) m_conns.push_back(c);
        return c;
    }
    void close() {
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::vector<int> m_conns;
};

// Reads n bytes, or until end of stream (at most 5 s in all).
std::string readBytes(int fd, std::size_t n) {
    std::string out;
    while (out.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) break;
        char buf[65536];
        // The cap leaves bytes beyond n in the socket for the next call. With n = 11 and 6 bytes
        // already read, the next read takes at most 5. A test can thus read "ping;" and later
        // "more;" from the same stream.
        const ssize_t got = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
        if (got <= 0) break;
        out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
}

// True when the peer has closed (end of stream within 5 s).
bool seesEnd(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return false;
    char c;
    // read gives 0 at end of stream; a leftover byte gives 1 and an error -1, both false here.
    // After a readBytes of the exact length, true therefore also proves that nothing extra was
    // sent.
    return ::read(fd, &c, 1) == 0;
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Outcome of one connect, filled in by its handler. A default ec means success, so done has to be
// checked first to tell a good connect from one still pending. onMain carries a real thread check
// in the first test; elsewhere the handlers just store true.
struct ConnectResult {
    bool done = false;
    std::error_code ec;
    bool onMain = false;
};

class TcpSocketTest : public vesk::testing::EngineTest {
protected:
    // Frames without time passing until pred holds, waiting for the I/O
    // thread between them (bounded).
    template <typename P>
    bool pumpUntil(P pred, int maxWaits = 200) {
        for (int i = 0; i < maxWaits; ++i) {
            // The count is taken before the tick. A completion that lands during or after the tick
            // is then newer than seen, so the wait below does not sleep through it.
            const auto seen = IoThread::completions();
            tick(0);
            if (pred()) return true;
            IoThread::waitForCompletion(seen, 0.05);
        }
        return pred();
    }
    // A socket connected to the listener, and the peer's end of it (-1 when
    // the connect failed).
    int connectTo(Listener& l, std::shared_ptr<TcpSocket>& s) {
        s = std::make_shared<TcpSocket>();
        ConnectResult r;
        s->connect("127.0.0.1", l.port(), 0, [&](std::error_code ec) { r = {true, ec, true}; });
        if (!pumpUntil([&] { return r.done; }) || r.ec) return -1;
        // The kernel finishes the handshake from the listen queue, so the connect can succeed
        // before anyone accepts. That is why pumping first and accepting second does not deadlock
        // on a single test thread.
        return l.accept();
    }
    // Lets everything handed to the I/O thread run, then drains the main-thread queue.
    void settle() {
        ASSERT_TRUE(IoThread::sync());
        tick(0);
    }
};

} // namespace

TEST_F(TcpSocketTest, ConnectsSendsAndReceivesOnTheMainThread) {
    Listener l;
    auto s = std::make_shared<TcpSocket>();
    ConnectResult r;
    // This connect goes through name resolution; the other tests pass a numeric address.
    s->connect("localhost", l.port(), 10.0, [&](std::error_code ec) {
        r = {true, ec, engine::async::Scheduler::instance().isMainThread()};
    });
    ASSERT_TRUE(pumpUntil([&] { return r.done; }));
    EXPECT_FALSE(r.ec) << r.ec.message();
    EXPECT_TRUE(r.onMain);
    EXPECT_TRUE(s->isOpen());
    const int peer = l.accept();
    ASSERT_GE(peer, 0);

    std::string received;
    std::optional<std::error_code> ended;
    // The handler serves both data and the end: without an error it appends, since a stream may
    // deliver "abc" in several pieces, and with an error it stores the reason.
    s->startReceiving([&](std::error_code ec, std::vector<std::uint8_t> bytes) {
        EXPECT_TRUE(engine::async::Scheduler::instance().isMainThread());
        if (ec) ended = ec;
        else received.append(bytes.begin(), bytes.end());
    });
    std::vector<std::size_t> written;
    s->send(bytesOf("hello "), [&](std::error_code ec, std::size_t n) {
        EXPECT_FALSE(ec);
        written.push_back(n);
    });
    s->send(bytesOf("world"), [&](std::error_code ec, std::size_t n) {
        EXPECT_FALSE(ec);
        written.push_back(n);
    });
    // No frame runs between the sends and this read, so the bytes must leave without a tick. The
    // send handlers do need frames, which is why their sizes are checked after pumping.
    EXPECT_EQ(readBytes(peer, 11), "hello world") << "sends go out whole and in order";
    ASSERT_TRUE(pumpUntil([&] { return written.size() == 2; }));
    EXPECT_EQ(written, (std::vector<std::size_t>{6, 5}));

    ASSERT_EQ(::write(peer, "abc", 3), 3);
    ASSERT_TRUE(pumpUntil([&] { return received == "abc"; }));
    ::shutdown(peer, SHUT_WR);
    // The peer shut down its sending direction alone, yet the socket reports eof through the
    // receive handler and no longer counts as open.
    ASSERT_TRUE(pumpUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, asio::error::eof);
    EXPECT_FALSE(s->isOpen());
}

TEST_F(TcpSocketTest, RefusedConnectReportsTheError) {
    int port;
    {
        // The inner scope closes the listener again before the connect. The port was free a moment
        // ago and nobody listens on it now, so loopback refuses at once.
        Listener gone;
        port = gone.port();
    }
    auto s = std::make_shared<TcpSocket>();
    ConnectResult r;
    s->connect("127.0.0.1", port, 10.0, [&](std::error_code ec) { r = {true, ec, true}; });
    ASSERT_TRUE(pumpUntil([&] { return r.done; }));
    EXPECT_EQ(r.ec, asio::error::connection_refused);
    EXPECT_EQ(engine::net::socketErrorName(r.ec), "ConnectionRefused");
    EXPECT_FALSE(s->isOpen());
}

TEST_F(TcpSocketTest, ConnectTimesOutOnTheFrameClock) {
    // A full accept queue: the kernel drops further handshakes, so the connect stalls.
    Listener l(0);
    // On Linux a backlog of 0 still admits one finished connection. This blocking connect takes
    // that place before the tested one starts, and it is never accepted, so the queue stays full.
    int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<unsigned short>(l.port()));
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    auto s = std::make_shared<TcpSocket>();
    ConnectResult r;
    s->connect("127.0.0.1", l.port(), 2.0, [&](std::error_code ec) { r = {true, ec, true}; });
    settle();
    tick(1.0);
    settle();
    EXPECT_FALSE(r.done) << "still connecting after one second";
    // Engine time is now 1.0 + 1.5 = 2.5 s, past the limit of 2.0 s. The pumping that follows adds
    // no time, so the time-out has to come from these ticks and not from the wall clock.
    tick(1.5);
    ASSERT_TRUE(pumpUntil([&] { return r.done; }));
    EXPECT_EQ(r.ec, asio::error::timed_out);
    EXPECT_EQ(engine::net::socketErrorName(r.ec), "TimedOut");
    ::close(filler);
}

TEST_F(TcpSocketTest, CloseEndsPendingOperationsOnceWithAborted) {
    Listener l;
    auto s = std::make_shared<TcpSocket>();
    ConnectResult r;
    s->connect("127.0.0.1", l.port(), 0, [&](std::error_code ec) { r = {true, ec, true}; });
    ASSERT_TRUE(pumpUntil([&] { return r.done; }));
    ASSERT_FALSE(r.ec);
    int ends = 0;
    std::error_code end;
    s->startReceiving([&](std::error_code ec, std::vector<std::uint8_t>) {
        if (ec) {
            ++ends;
            end = ec;
        }
    });
    // The receive has to reach the I/O thread before close(); otherwise there might be no pending
    // operation to abort.
    settle();
    s->close();
    EXPECT_FALSE(s->isOpen());
    int sendCalls = 0;
    std::error_code sendError;
    // A send on a closed socket still owes its handler one call. The test asks for some error
    // here, not for a particular one.
    s->send(bytesOf("late"), [&](std::error_code ec, std::size_t) {
        ++sendCalls;
        sendError = ec;
    });
    s.reset(); // completions still arrive after the handle is gone
    ASSERT_TRUE(pumpUntil([&] { return ends == 1 && sendCalls == 1; }));
    EXPECT_EQ(end, asio::error::operation_aborted);
    EXPECT_TRUE(sendError);
    // One more round through the I/O thread and the main queue gives a duplicate completion the
    // chance to show up before the counts are checked.
    settle();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(sendCalls, 1);
}

TEST_F(TcpSocketTest, CloseAfterSendsWritesEverythingFirst) {
    Listener l;
    std::shared_ptr<TcpSocket> s;
    const int peer = connectTo(l, s);
    ASSERT_GE(peer, 0);
    const std::string big(300000, 'x');
    s->send(bytesOf(big));
    s->send(bytesOf("end"));
    s->closeAfterSends();
    s.reset();
    // The handle is gone and the main thread sits in this read without ticking, so the queued
    // 300003 bytes must be written with no help from frames or from the owner.
    EXPECT_EQ(readBytes(peer, big.size() + 3), big + "end");
    EXPECT_TRUE(seesEnd(peer));
}

// The first send of a frame on an idle connection is written by the main
// thread itself, so it goes out even while the I/O thread is busy; the
// next ones of that frame wait for the I/O thread. Bytes and handlers keep
// the order of the sends.
TEST_F(TcpSocketTest, TheFirstSendOfAFrameNeedsNoHopToTheIoThread) {
    Listener l;
    std::shared_ptr<TcpSocket> s;
    const int peer = connectTo(l, s);
    ASSERT_GE(peer, 0);
    tick(0); // a fresh frame
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // This parks the I/O thread until release is set, so whatever reaches the peer meanwhile was
    // written by another thread. The 5 s bound frees the thread even if the test stops early.
    IoThread::post([&] {
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
    });
    std::vector<std::string> done;
    s->send(bytesOf("ping;"),
            [&](std::error_code ec, std::size_t n) { done.push_back("ping " + std::to_string(n) + ec.message()); });
    s->send(bytesOf("more;"),
            [&](std::error_code ec, std::size_t n) { done.push_back("more " + std::to_string(n) + ec.message()); });
    EXPECT_EQ(readBytes(peer, 5), "ping;") << "written while the I/O thread is held";
    pollfd p{peer, POLLIN, 0};
    // A poll result of 0 means 50 ms passed with nothing to read.
    EXPECT_EQ(::poll(&p, 1, 50), 0) << "the second send of the frame waits for the I/O thread";
    {
        std::lock_guard lock(m);
        // Setting the flag under the mutex keeps the waiter from testing it just before the change
        // and then sleeping through the notification.
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(readBytes(peer, 5), "more;");
    // A new frame begins, so the next send is again the first of its frame.
    tick(0);
    s->send(bytesOf("next;"),
            [&](std::error_code ec, std::size_t n) { done.push_back("next " + std::to_string(n) + ec.message()); });
    EXPECT_EQ(readBytes(peer, 5), "next;");
    ASSERT_TRUE(pumpUntil([&] { return done.size() == 3; }));
    // Each entry is the name, the byte count and the error text run together: "ping ", 5 and
    // "Success", the text of a zero error code on Linux. A failed send would show its own message
    // here.
    EXPECT_EQ(done, (std::vector<std::string>{"ping 5Success", "more 5Success", "next 5Success"}));
}

// EIO stands for codes without a name of their own, which fall back to "SocketError". asio keeps
// host_not_found in a category separate from the system errors, so a lookup by number alone could
// confuse it with an errno.
TEST_F(TcpSocketTest, ErrorNames) {
    const std::pair<std::error_code, const char*> cases[] = {
        {std::error_code(ECONNRESET, std::system_category()), "ConnectionReset"},
        {std::error_code(ECONNABORTED, std::system_category()), "ConnectionAborted"},
        {std::error_code(EHOSTUNREACH, std::system_category()), "HostUnreachable"},
        {std::error_code(ENETUNREACH, std::system_category()), "NetworkUnreachable"},
        {std::error_code(EPIPE, std::system_category()), "Shutdown"},
        {asio::error::operation_aborted, "OperationAborted"},
        {asio::error::host_not_found, "HostNotFound"},
        {std::error_code(EIO, std::system_category()), "SocketError"},
    };
    for (const auto& [ec, name] : cases) EXPECT_EQ(engine::net::socketErrorName(ec), name) << ec.message();
}
