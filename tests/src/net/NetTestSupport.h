#pragma once
// Test support of the chat tests: a scripted loopback TCP peer, the real
// peers as child processes (the devserver's bus, the JVM bridge), and a
// fixture that runs frames until the I/O thread has delivered.
#include "support/engine/ChildProcess.h"
#include "support/engine/LoopbackServers.h"
#include "support/framework/FrameworkFixture.h"

#include "engine/net/IoThread.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace chat_test {

// A loopback peer that also speaks the bridge's frames (a 4-byte big-endian
// length, then the JSON payload). Every wait is bounded (a few seconds at most).
class ScriptedPeer : public vesk::testing::LoopbackPeer {
public:
    using LoopbackPeer::LoopbackPeer;
    void sendFrame(int conn, const std::string& payload);
    // One frame's payload; nothing on time-out or end of stream.
    std::optional<std::string> readFrame(int conn, double maxSeconds = 5);
};

std::string frameBytes(const std::string& payload);
nlohmann::json parse(const std::optional<std::string>& frame);
// A "message" frame as the bridge sends it.
std::string messageFrame(const std::string& address, const std::string& msg,
                         const nlohmann::json& headers = nlohmann::json::object());

// A real event-bus peer as a child process, stopped at the end.
class PeerProcess {
public:
    enum class Kind { Devserver, Bridge };
    explicit PeerProcess(Kind kind);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts on the port (0: any) and waits for it to listen (the JVM takes
    // seconds; the wait is bounded). False with the output kept on failure.
    bool start(int port = 0);
    void stop();
    int port() const { return m_port; }
    const std::string& output() const { return m_output; }
    Kind kind() const { return m_kind; }
    static const char* name(Kind kind) { return kind == Kind::Devserver ? "devserver" : "bridge"; }

private:
    Kind m_kind;
    vesk::testing::ChildProcess m_process;
    int m_port = 0;
    std::string m_output;
    vesk::testing::TempDir m_dir;
};

class NetTest : public vesk::testing::FrameworkTest {
protected:
    // Frames without time passing until pred holds, waiting for the I/O
    // thread between them (bounded: 10 s of waiting at most).
    template <typename P>
    bool pumpUntil(P pred, int maxWaits = 200) {
        // Two frames per wait: one drains the main-thread queue, the next
        // one's update takes what it brought.
        for (int i = 0; i < maxWaits; ++i) {
            const auto seen = engine::net::IoThread::completions();
            tick(0);
            if (pred()) return true;
            tick(0);
            if (pred()) return true;
            engine::net::IoThread::waitForCompletion(seen, 0.05);
        }
        return pred();
    }
    // Runs what was handed to the I/O thread, then one frame.
    void settle() {
        ASSERT_TRUE(engine::net::IoThread::sync());
        tick(0);
    }
};

} // namespace chat_test
