#pragma once
// Test support of the game-server HTTP tests: the devserver's game service
// in-process on a loopback port, a raw HTTP capture peer that keeps the
// request bytes exactly as they came, and a fixture that pumps frames until
// loopback transfers and worker jobs have come back (bounded).
#include "support/engine/LoopbackServers.h"
#include "support/framework/FrameworkFixture.h"

#include "GameService.h"

#include "net/HttpBehaviour.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace game_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string toString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The game service on an httplib server of its own, stopped at the end.
class GameServer {
public:
    explicit GameServer(devserver::GameConfig config = devserver::GameConfig::Defaults());
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    devserver::GameService& service() { return m_service; }
    int port() const { return m_http.port(); }
    std::string url() const;
    std::string base() const { return m_http.base(); }
    // Another route on the same server (e.g. a path that answers 500).
    httplib::Server& http() { return m_http.server; }

private:
    devserver::GameService m_service;
    vesk::testing::HttpServer m_http;
};

// A loopback HTTP peer that records each request's raw bytes (request line,
// headers in wire order, body) and answers with a fixed response.
class RawHttpCapture {
public:
    RawHttpCapture();
    ~RawHttpCapture();
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/game"; }
    // The body of the 200 answers (application/x-protobuf).
    void setAnswer(const std::string& body);
    std::vector<std::string> requests() const;
    // Header (name, value) pairs of request i, in wire order.
    std::vector<std::pair<std::string, std::string>> headers(std::size_t i) const;
    std::string body(std::size_t i) const;

private:
    void serve();
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::string m_answer;
};

// An answer body: status, MD5 of the payload, payload.
std::string frame(std::uint8_t status, const std::string& payload);
// Runs protoc on the game-server protos: --encode (text -> bytes) and --decode (bytes -> text).
std::string protocEncode(const std::string& type, const std::string& text, const vesk::testing::TempDir& dir);
std::string protocDecode(const std::string& type, const std::string& bytes, const vesk::testing::TempDir& dir);

// The native SDK as the tests script it: answers by action name (nothing
// for the others), and every call kept in order.
struct ScriptedSdk {
    std::map<std::string, std::string> answers;
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    std::vector<std::vector<std::string>> callsOf(const std::string& action) const;
};

class GameHttpTest : public vesk::testing::FrameworkTest {
protected:
    GameHttpTest();
    ~GameHttpTest() override;

    // Platform state back to nothing: links, SDK bridge, device data.
    static void resetPlatform();
    std::shared_ptr<ScriptedSdk> sdk = std::make_shared<ScriptedSdk>();

    // Frames without game time passing until pred holds; between frames the
    // loopback peer and the workers get a moment (bounded: about 10 s).
    bool pumpUntil(const std::function<bool()>& pred, int maxFrames = 5000);

    Client::Library::HttpBehaviour* front();
    // The front pointed at the server (login, game and info channels).
    Client::Library::HttpBehaviour* frontAt(const std::string& url);
    // A finished handshake; false when it did not answer in time.
    bool connect(Client::Library::HttpBehaviour* http);
    // An encoded request record.
    static std::shared_ptr<Client::Library::LuaHttpParam> param(const std::string& bytes);

    int errorLogs(const std::string& contains = {}) const { return m_log->count(engine::LogLevel::Error, contains); }
};

} // namespace game_test
