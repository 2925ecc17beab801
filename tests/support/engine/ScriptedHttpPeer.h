#pragma once
// A raw HTTP peer on 127.0.0.1 (port picked by the system) whose every
// accepted connection runs a script on a thread of its own: read a request,
// answer bytes at the pace the test sets, stall, cut or close. Started and
// stopped by the test; the destructor shuts every connection down and joins.
//
//   ScriptedHttpPeer peer([](ScriptedHttpPeer::Connection& c) {
//       while (auto req = c.readRequest()) c.send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
//   });
//   auto req = WebRequest::get(peer.url("/x"));
//
// PeerGate: a point a script waits at until the test opens it (at most the
// given seconds, so a failing test never hangs).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vesk::testing {

class PeerGate {
public:
    // True when opened, false when the wait ran out.
    bool wait(double maxSeconds = 10.0) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::duration<double>(maxSeconds), [this] { return m_open; });
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    void close() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

class ScriptedHttpPeer {
public:
    struct Request {
        int connection = 0; // index of the connection it came on
        std::string head;   // request line and headers, as received
        std::string method;
        std::string path;
        std::string body;
        std::optional<std::string> header(const std::string& name) const {
            std::size_t at = head.find("\r\n");
            while (at != std::string::npos && at + 2 < head.size()) {
                const std::size_t end = head.find("\r\n", at + 2);
                const std::string line = head.substr(at + 2,
                                                     end == std::string::npos ? std::string::npos : end - at - 2);
                const auto colon = line.find(':');
                if (colon != std::string::npos && colon == name.size() &&
                    std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) ==
                               std::tolower(static_cast<unsigned char>(b));
                    })) {
                    std::string v = line.substr(colon + 1);
                    v.erase(0, v.find_first_not_of(" \t"));
                    return v;
                }
                at = end;
            }
            return std::nullopt;
        }
    };

    class Connection {
    public:
        Connection(ScriptedHttpPeer& peer, int fd, int index) : m_peer(peer), m_fd(fd), m_index(index) {}
        int index() const { return m_index; }
        // One request: head, then the body by its Content-Length. Nothing
        // when the client closed first.
        std::optional<Request> readRequest() {
            std::size_t end;
            while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos)
                if (!fill()) return std::nullopt;
            Request r;
            r.connection = m_index;
            r.head = m_buffer.substr(0, end + 2);
            m_buffer.erase(0, end + 4);
            const auto sp = r.head.find(' ');
            r.method = r.head.substr(0, sp);
            r.path = r.head.substr(sp + 1, r.head.find(' ', sp + 1) - sp - 1);
            const std::size_t length = r.header("Content-Length")
                                           ? std::strtoull(r.header("Content-Length")->c_str(), nullptr, 10)
                                           : 0;
            while (m_buffer.size() < length)
                if (!fill()) return std::nullopt;
            r.body = m_buffer.substr(0, length);
            m_buffer.erase(0, length);
            m_peer.record(r);
            return r;
        }
        // False once the client has gone.
        bool send(std::string_view bytes) {
            while (!bytes.empty()) {
                const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (n <= 0) return false;
                bytes.remove_prefix(static_cast<std::size_t>(n));
            }
            return true;
        }
        // A whole answer with a Content-Length.
        bool answer(int status, const std::string& body, const std::string& extraHeaders = "") {
            return send("HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
        }
        // Waits until the client closes (or the peer stops).
        void waitForClose() {
            char buf[4096];
            while (::recv(m_fd, buf, sizeof buf, 0) > 0) {
            }
        }
        void close() { ::shutdown(m_fd, SHUT_RDWR); }
        bool stopping() const { return m_peer.m_stop.load(); }

        static std::string reason(int status) {
            switch (status) {
            case 200: return "OK";
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 307: return "Temporary Redirect";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            case 503: return "Service Unavailable";
            default: return "Status";
            }
        }

    private:
        bool fill() {
            char buf[16384];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            m_buffer.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        ScriptedHttpPeer& m_peer;
        int m_fd;
        int m_index;
        std::string m_buffer;
    };

    using Script = std::function<void(Connection&)>;

    explicit ScriptedHttpPeer(Script script) : m_script(std::move(script)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 128);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~ScriptedHttpPeer() { stop(); }
    ScriptedHttpPeer(const ScriptedHttpPeer&) = delete;
    ScriptedHttpPeer& operator=(const ScriptedHttpPeer&) = delete;

    void stop() {
        if (m_stop.exchange(true)) return;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_acceptor.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            for (int fd : m_open) ::shutdown(fd, SHUT_RDWR);
            threads.swap(m_threads);
        }
        for (auto& t : threads) t.join();
    }

    int port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::vector<Request> requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    int connections() const { return m_connections.load(); }

private:
    void record(const Request& r) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(r);
    }
    void acceptLoop() {
        while (!m_stop.load()) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const int index = m_connections.fetch_add(1);
            std::lock_guard lock(m_mutex);
            m_open.push_back(c);
            m_threads.emplace_back([this, c, index] {
                {
                    Connection conn(*this, c, index);
                    try {
                        m_script(conn);
                    } catch (...) {
                    }
                }
                std::lock_guard l(m_mutex);
                m_open.erase(std::remove(m_open.begin(), m_open.end(), c), m_open.end());
                ::shutdown(c, SHUT_RDWR);
                ::close(c);
            });
        }
    }

    Script m_script;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_open;
    std::vector<std::thread> m_threads;
    std::vector<Request> m_requests;
};

} // namespace vesk::testing
