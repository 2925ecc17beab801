/*
 * Writes and reads the bus frames for the scripted peer, and runs a real bus peer as a child
 * process. Frames are a four-byte big-endian length and the payload, so "abc" goes out as 00 00 00
 * 03 61 62 63. PeerProcess::start() ends an earlier child, launches the chosen program and takes
 * the port from the line it prints; stop() ends the child and keeps its output for failure
 * messages.
 */
#include "NetTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace chat_test {

void ScriptedPeer::sendFrame(int conn, const std::string& payload) { sendRaw(conn, frameBytes(payload)); }

std::optional<std::string> ScriptedPeer::readFrame(int conn, double maxSeconds) {
    // The limit holds for each of the two reads, so one frame may take up to twice maxSeconds.
    const std::string h = readRaw(conn, 4, maxSeconds);
    if (h.size() < 4) return std::nullopt;
    const auto* u = reinterpret_cast<const unsigned char*>(h.data());
    const std::size_t n = (std::size_t(u[0]) << 24) | (std::size_t(u[1]) << 16) | (std::size_t(u[2]) << 8) | u[3];
    std::string body = readRaw(conn, n, maxSeconds);
    if (body.size() < n) return std::nullopt;
    return body;
}

std::string frameBytes(const std::string& payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string out = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
    return out + payload;
}

// No frame gives a null value. Text that is not JSON gives a discarded value and throws nothing,
// because exceptions are switched off.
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
    // stop() may still write to m_output, so the clearing has to come after it.
    stop();
    m_output.clear();
    vesk::testing::ChildProcess::Options options;
    options.cwd = m_dir.str();
    std::vector<std::string> args;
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
        // The program is named relative to the working directory, which is m_dir. A second start()
        // finds the copy of the first there, hence the overwriting.
        std::filesystem::copy_file(VESK_BRIDGE_SOURCE, m_dir.file("Bridge.java"),
                                   std::filesystem::copy_options::overwrite_existing);
        args = {vertx, "run", "Bridge.java", "-conf", "{\"port\":" + std::to_string(port) + "}"};
        // C1 only and a small heap: the bridge starts faster and stays small.
        options.env.push_back("JAVA_OPTS=-XX:TieredStopAtLevel=1 -Xmx256m -Dvertx.cacheDirBase=" +
                              m_dir.file(".vertx"));
        prefix = "bridge port ";
    }
    if (!m_process.start(args, options)) {
        m_output = m_process.error();
        return false;
    }
    // The port line, or the bridge's report that it failed (the JVM takes seconds).
    const auto line = m_process.waitForLine(
        [&](std::string_view l) {
            // The failure line ends the wait as well; otherwise a failed deployment would take the
            // full 60 seconds.
            return l.find(prefix) != std::string_view::npos || l.find("Failed in deploying") != std::string_view::npos;
        },
        60);
    m_output = m_process.output();
    if (line && line->find(prefix) != std::string::npos) {
        m_port = std::atoi(line->c_str() + line->find(prefix) + prefix.size());
        // Text without a number after the prefix reads as 0 and counts as a failed start.
        if (m_port > 0) return true;
    }
    stop();
    return false;
}

void PeerProcess::stop() {
    m_process.stop(5);
    // Adds what the child printed while ending. A shorter text does not replace the one already
    // kept, such as an error message from start().
    if (m_process.output().size() > m_output.size()) m_output = m_process.output();
}

} // namespace chat_test
