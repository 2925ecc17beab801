#include "NetTestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace chat_test {

namespace {
int ms(double seconds) { return static_cast<int>(seconds * 1000); }

bool readable(int fd, double maxSeconds) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms(maxSeconds)) == 1;
}
} // namespace

ScriptedPeer::ScriptedPeer(int backlog, int port) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<unsigned short>(port));
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind: " << std::strerror(errno);
    ::listen(m_listen, backlog);
    socklen_t n = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
    m_port = ntohs(a.sin_port);
}

ScriptedPeer::~ScriptedPeer() {
    for (int c : m_conns)
        if (c >= 0) ::close(c);
    closeListener();
}

int ScriptedPeer::accept(double maxSeconds) {
    if (!pending(maxSeconds)) return -1;
    const int c = ::accept(m_listen, nullptr, nullptr);
    if (c < 0) return -1;
    int on = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_conns.push_back(c);
    return static_cast<int>(m_conns.size()) - 1;
}

bool ScriptedPeer::pending(double maxSeconds) const { return m_listen >= 0 && readable(m_listen, maxSeconds); }

void ScriptedPeer::closeListener() {
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

void ScriptedPeer::sendRaw(int conn, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd(conn), bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) {
            ADD_FAILURE() << "peer send failed: " << std::strerror(errno);
            return;
        }
        at += static_cast<std::size_t>(n);
    }
}

void ScriptedPeer::sendFrame(int conn, const std::string& payload) { sendRaw(conn, frameBytes(payload)); }

std::string ScriptedPeer::readRaw(int conn, std::size_t n, double maxSeconds) {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (out.size() < n) {
        const double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !readable(fd(conn), left)) break;
        char buf[65536];
        const ssize_t got = ::recv(fd(conn), buf, std::min(sizeof buf, n - out.size()), 0);
        if (got <= 0) break;
        out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
}

std::optional<std::string> ScriptedPeer::readFrame(int conn, double maxSeconds) {
    const std::string h = readRaw(conn, 4, maxSeconds);
    if (h.size() < 4) return std::nullopt;
    const auto* u = reinterpret_cast<const unsigned char*>(h.data());
    const std::size_t n = (std::size_t(u[0]) << 24) | (std::size_t(u[1]) << 16) | (std::size_t(u[2]) << 8) | u[3];
    std::string body = readRaw(conn, n, maxSeconds);
    if (body.size() < n) return std::nullopt;
    return body;
}

bool ScriptedPeer::seesEnd(int conn, double maxSeconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    for (;;) {
        const double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !readable(fd(conn), left)) return false;
        char buf[4096];
        const ssize_t got = ::recv(fd(conn), buf, sizeof buf, 0);
        if (got <= 0) return true;
    }
}

bool ScriptedPeer::silent(int conn, double maxSeconds) { return !readable(fd(conn), maxSeconds); }

void ScriptedPeer::close(int conn) {
    int& c = m_conns.at(static_cast<std::size_t>(conn));
    if (c >= 0) ::close(c);
    c = -1;
}

std::string frameBytes(const std::string& payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string out = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
    return out + payload;
}

nlohmann::json parse(const std::optional<std::string>& frame) {
    if (!frame) return nlohmann::json();
    return nlohmann::json::parse(*frame, nullptr, false);
}

std::string messageFrame(const std::string& address, const std::string& msg, const nlohmann::json& headers) {
    return nlohmann::json{{"type", "message"}, {"address", address}, {"headers", headers}, {"body", {{"msg", msg}}}}
        .dump();
}

// ---- child processes ----

namespace {
std::string vertxHome() {
    if (const char* dir = std::getenv("VESK_VERTX_DIR")) return std::string(dir) + "/node_modules/vertx3-full/vertx";
    return VESK_VERTX_HOME;
}
} // namespace

PeerProcess::PeerProcess(Kind kind) : m_kind(kind) {}
PeerProcess::~PeerProcess() { stop(); }

bool PeerProcess::start(int port) {
    stop();
    m_output.clear();
    std::vector<std::string> args;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::string prefix;
    if (m_kind == Kind::Devserver) {
        args = {VESK_DEVSERVER, "--port", "0", "--bus-port", std::to_string(port)};
        prefix = "bus port ";
    } else {
        const std::string vertx = vertxHome() + "/bin/vertx";
        if (::access(vertx.c_str(), X_OK) != 0) {
            m_output = "no JVM bridge at " + vertx + " (run scripts/install-vertx.sh)";
            return false;
        }
        std::filesystem::copy_file(VESK_BRIDGE_SOURCE, m_dir.file("Bridge.java"),
                                   std::filesystem::copy_options::overwrite_existing);
        args = {vertx, "run", "Bridge.java", "-conf", "{\"port\":" + std::to_string(port) + "}"};
        // C1 only and a small heap: the bridge starts faster and stays small.
        env.push_back("JAVA_OPTS=-XX:TieredStopAtLevel=1 -Xmx256m -Dvertx.cacheDirBase=" + m_dir.file(".vertx"));
        prefix = "bridge port ";
    }
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string cwd = m_dir.str();

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return false;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test
        if (::getppid() != parent) ::_exit(127);
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return false;
    }
    m_pid = pid;
    m_out = pipeFds[0];
    // Bounded wait for the port line: up to 240 polls of 0.25 s (the JVM takes seconds).
    for (int tries = 0; tries < 240; ++tries) {
        if (!readable(m_out, 0.25)) continue;
        char buf[4096];
        const ssize_t n = ::read(m_out, buf, sizeof buf);
        if (n <= 0) break;
        m_output.append(buf, static_cast<std::size_t>(n));
        const auto at = m_output.find(prefix);
        if (at != std::string::npos) {
            const auto end = m_output.find('\n', at);
            if (end == std::string::npos) continue;
            m_port = std::atoi(m_output.c_str() + at + prefix.size());
            // Keep the pipe drained without blocking the child.
            ::fcntl(m_out, F_SETFL, O_NONBLOCK);
            return m_port > 0;
        }
        if (m_output.find("Failed in deploying") != std::string::npos) break;
    }
    stop();
    return false;
}

void PeerProcess::stop() {
    if (m_pid > 0) {
        ::kill(-m_pid, SIGTERM);
        int status = 0;
        bool gone = false;
        for (int i = 0; i < 100 && !gone; ++i) { // at most 5 s, then killed
            gone = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!gone) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (m_out >= 0) ::close(m_out);
    m_out = -1;
}

} // namespace chat_test
