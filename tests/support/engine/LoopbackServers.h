#pragma once
// Servers on 127.0.0.1 with a port picked by the system, started and stopped
// by the test: a cpp-httplib server, a raw one that answers canned bytes and
// records each request as received (header order included), and a TCP peer
// the test drives byte by byte. Every wait is bounded.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vesk::testing {

// A listening TCP socket on 127.0.0.1 (port 0: one the system picks); its
// descriptor, with the port bound in boundPort. A failure is a test failure
// and answers -1.
int listenOnLoopback(int backlog, int port, int& boundPort);

class HttpServer {
public:
    httplib::Server server;
    // Listens at a new port; returns once the server takes requests.
    void start();
    ~HttpServer() { stop(); }
    void stop();
    int port() const { return m_port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string url(const std::string& path) const { return base() + path; }

private:
    int m_port = 0;
    std::thread m_thread;
};

// A gate a slow handler waits at until the test opens it.
class Gate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// Answers every connection with the same bytes, after reading the request
// up to the end of its headers, and closes it.
class RawServer {
public:
    explicit RawServer(std::string response);
    ~RawServer();
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::vector<std::string> requests();

private:
    void loop();
    std::string m_response;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A listening socket of the test and the connections it accepted, each
// known by its index.
class LoopbackPeer {
public:
    explicit LoopbackPeer(int backlog = 16, int port = 0);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return m_port; }
    // Accepts one connection; its index, or -1 when none came in time.
    int accept(double maxSeconds = 5);
    // True when a connection waits to be accepted.
    bool pending(double maxSeconds = 0) const;
    void closeListener();

    void sendRaw(int conn, const std::string& bytes);
    // Exactly n bytes, or fewer on time-out or end of stream.
    std::string readRaw(int conn, std::size_t n, double maxSeconds = 5);
    // True when the connection has ended (end of stream or reset) in time;
    // bytes still coming are skipped.
    bool seesEnd(int conn, double maxSeconds = 5);
    // True when nothing arrives within the time.
    bool silent(int conn, double maxSeconds);
    void close(int conn);
    int fd(int conn) const { return m_conns.at(static_cast<std::size_t>(conn)); }

private:
    int m_listen = -1;
    int m_port = 0;
    std::vector<int> m_conns;
};

} // namespace vesk::testing
