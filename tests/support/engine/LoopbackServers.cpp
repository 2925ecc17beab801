/*
 * Provides loopback TCP servers for tests. HttpServer and RawServer answer on a background thread
 * that is joined when they end, while LoopbackPeer does its work on the caller's thread.
 * RawServer's thread and the test share the recorded requests under a mutex. LoopbackPeer names
 * connections by their index in m_conns, where a closed one becomes -1 instead of being removed.
 */
#include "support/engine/LoopbackServers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vesk::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Negative times become 0, because a negative time-out would make poll wait forever.
int ms(double seconds) { return seconds > 0 ? static_cast<int>(seconds * 1000) : 0; }

// Also true at the end of the stream or on a socket error; only recv tells these from data. poll
// ignores a negative descriptor, so a closed connection is never readable.
bool readable(int fd, double maxSeconds) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms(maxSeconds)) == 1;
}

double secondsLeft(Clock::time_point until) { return std::chrono::duration<double>(until - Clock::now()).count(); }

} // namespace

int listenOnLoopback(int backlog, int port, int& boundPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<unsigned short>(port));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) {
        ADD_FAILURE() << "listen on 127.0.0.1:" << port << ": " << std::strerror(errno);
        if (fd >= 0) ::close(fd);
        boundPort = 0;
        return -1;
    }
    // With port 0 the system chose the number, so it is read back from the socket.
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    boundPort = ntohs(a.sin_port);
    return fd;
}

// ---- HttpServer ----

void HttpServer::start() {
    // One request per connection, so stop() never waits for an idle keep-alive.
    server.set_keep_alive_max_count(1);
    server.set_tcp_nodelay(true);
    // Bound before the thread starts, so the port is known by the time start() returns.
    m_port = server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { server.listen_after_bind(); });
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && Clock::now() < until) std::this_thread::yield();
    if (!server.is_running()) ADD_FAILURE() << "the HTTP server on port " << m_port << " did not start";
}

void HttpServer::stop() {
    // Lets stop() run without a start(), and again from the destructor.
    if (m_thread.joinable()) {
        server.stop();
        m_thread.join();
    }
}

// ---- RawServer ----

RawServer::RawServer(std::string response) : m_response(std::move(response)) {
    // The socket listens before the thread exists, so a client that connects early waits in the
    // backlog.
    m_fd = listenOnLoopback(8, 0, m_port);
    m_thread = std::thread([this] { loop(); });
}

RawServer::~RawServer() {
    // The flag is set first, then shutdown wakes an accept() blocked in loop(). The join keeps the
    // members alive until the thread has finished with them.
    m_stop = true;
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    m_thread.join();
}

std::vector<std::string> RawServer::requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void RawServer::loop() {
    while (!m_stop) {
        int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0) return;
        std::string req;
        char buf[4096];
        // The whole text is searched, so a blank line split across two reads is found. Body bytes
        // that came with the headers are recorded too.
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the answer is sent, so a test that has its response will find the
            // request in requests(). A client that closes early leaves a partial entry.
            m_requests.push_back(req);
        }
        ::send(c, m_response.data(), m_response.size(), MSG_NOSIGNAL);
        ::shutdown(c, SHUT_RDWR);
        ::close(c);
    }
}

// ---- LoopbackPeer ----

LoopbackPeer::LoopbackPeer(int backlog, int port) { m_listen = listenOnLoopback(backlog, port, m_port); }

LoopbackPeer::~LoopbackPeer() {
    for (int c : m_conns)
        if (c >= 0) ::close(c);
    closeListener();
}

int LoopbackPeer::accept(double maxSeconds) {
    // Polling first bounds the wait, as accept() on this blocking socket has no time limit.
    if (!pending(maxSeconds)) return -1;
    const int c = ::accept(m_listen, nullptr, nullptr);
    if (c < 0) return -1;
    // Small writes go out at once instead of being gathered into larger segments.
    int on = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_conns.push_back(c);
    return static_cast<int>(m_conns.size()) - 1;
}

bool LoopbackPeer::pending(double maxSeconds) const { return m_listen >= 0 && readable(m_listen, maxSeconds); }

void LoopbackPeer::closeListener() {
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

void LoopbackPeer::sendRaw(int conn, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // send may take only part of the bytes. MSG_NOSIGNAL turns a closed connection into an
        // error here instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(fd(conn), bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) {
            ADD_FAILURE() << "peer send failed: " << std::strerror(errno);
            return;
        }
        at += static_cast<std::size_t>(n);
    }
}

std::string LoopbackPeer::readRaw(int conn, std::size_t n, double maxSeconds) {
    std::string out;
    const auto until = Clock::now() +
                       std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
    while (out.size() < n) {
        const double left = secondsLeft(until);
        if (left <= 0 || !readable(fd(conn), left)) break;
        char buf[65536];
        // Never asks for more than is missing, so later bytes stay in the socket: with n = 10 and
        // 4 read, the next call asks for at most 6.
        const ssize_t got = ::recv(fd(conn), buf, std::min(sizeof buf, n - out.size()), 0);
        if (got <= 0) break;
        out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
}

bool LoopbackPeer::seesEnd(int conn, double maxSeconds) {
    const auto until = Clock::now() +
                       std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
    for (;;) {
        const double left = secondsLeft(until);
        if (left <= 0 || !readable(fd(conn), left)) return false;
        char buf[4096];
        const ssize_t got = ::recv(fd(conn), buf, sizeof buf, 0);
        // 0 is an orderly close and a negative value an error such as a reset; both count as the
        // end.
        if (got <= 0) return true;
    }
}

// A connection closed by the other side is readable, so it does not count as silent.
bool LoopbackPeer::silent(int conn, double maxSeconds) { return !readable(fd(conn), maxSeconds); }

void LoopbackPeer::close(int conn) {
    int& c = m_conns.at(static_cast<std::size_t>(conn));
    if (c >= 0) ::close(c);
    // Keeps the other indexes valid and stops the destructor from closing a descriptor number that
    // may since have been reused.
    c = -1;
}

} // namespace vesk::testing
