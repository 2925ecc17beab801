// The devserver as a process with a game configuration file, and the client
// front connecting to it and sending requests over loopback.
#include "support/engine/ChildProcess.h"
#include "support/framework/FrameworkFixture.h"

#include "net/HttpBehaviour.h"

#include <csignal>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

using namespace Client::Library;

namespace {

// The devserver with its output on a pipe; killed at the end if still running.
struct Process : vesk::testing::ChildProcess {
    // As the shell is replaced through exec, a signal and the exit status belong to the devserver
    // and not to a shell around it.
    explicit Process(const std::string& args) {
        start({"/bin/sh", "-c", "exec " + std::string(VESK_DEVSERVER) + " " + args});
    }
    int httpPort() { return vesk::testing::waitForPortLine(*this, "http", 30); }
    // Reads output until the needle shows or the output ends (at most 30 s).
    bool waitFor(const std::string& needle) { return waitForText(needle, 30); }
    // Exit status (at most 20 s).
    int exitStatus() { return exitCode(20); }
};

// Drives the client in the test's own thread against a separate server process. HttpBehaviour is a
// singleton shared by all tests in the process, so it is reset before and after each one;
// otherwise the URLs and listeners set by one test could reach the next.
class GameServerProcessTest : public vesk::testing::FrameworkTest {
protected:
    GameServerProcessTest() { HttpBehaviour::ResetSingletonForTests(); }
    ~GameServerProcessTest() override {
        vesk::testing::resetEngineState();
        HttpBehaviour::ResetSingletonForTests();
    }
    // Ticks the framework until the condition holds, with at least 5 s of sleep in all (10000
    // rounds of 500 microseconds) before giving up. The condition is asked once more at the end,
    // so a change made by the last tick still counts.
    bool pumpUntil(const std::function<bool()>& pred) {
        for (int i = 0; i < 10000 && !pred(); ++i) {
            tick(0);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return pred();
    }
    // Each call overwrites the same game.json, so a server must have read its configuration before
    // the next call. The stream is a temporary, closed at the end of its statement, so the file is
    // complete when the path is returned.
    std::string writeConfig(const std::string& json) {
        const std::string path = m_dir.file("game.json");
        std::ofstream(path) << json;
        return path;
    }
};

} // namespace

TEST_F(GameServerProcessTest, ShippedConfigurationConnectsAndAnswersEnterGame) {
    Process server("--port 0 --game-config '" + std::string(VESK_SOURCE_DIR) + "/tools/devserver/game-config.json'");
    const int port = server.httpPort();
    ASSERT_GT(port, 0) << server.output();
    HttpBehaviour* http = HttpBehaviour::Instance();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/game";
    http->SetServerURL(url);
    http->SetGameHttpServerURL(url);
    std::shared_ptr<ConnectResp> answer;
    // No failure callback is given: a failed connection leaves answer null and shows up as
    // pumpUntil running out.
    http->ConnectServer([&](std::shared_ptr<ConnectResp> r) { answer = std::move(r); }, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return answer != nullptr; }));
    EXPECT_TRUE(http->IsServerConnected());
    EXPECT_FALSE(answer->smallGameDownloadEnabled);
    EXPECT_NE(answer->rsaPrivateKey.find("<RSAKeyValue>"), std::string::npos);
    std::string echoed;
    // The shipped configuration is expected to send the bytes of enterGame back unchanged, so the
    // three bytes sent are also the answer.
    http->HttpRequest(
        "enterGame", LuaHttpParam::CreateHttpParam(std::make_shared<Bytes>(Bytes{1, 2, 3})),
        [&](std::shared_ptr<LuaHttpParam> p) { echoed.assign(p->bytes->begin(), p->bytes->end()); }, nullptr, nullptr,
        false, false, 0);
    ASSERT_TRUE(pumpUntil([&] { return !echoed.empty(); }));
    EXPECT_EQ(echoed, "\x01\x02\x03");
    // This also needs the client to hold a cookie: searching for an empty string finds it at
    // position 0, and the check would fail.
    EXPECT_EQ(server.output().find(http->Cookie()), std::string::npos) << "the server prints no cookie";
    server.signal(SIGTERM);
    EXPECT_EQ(server.exitStatus(), 0);
}

TEST_F(GameServerProcessTest, ConfiguredFaultsAndOperations) {
    // Each fault replaces the normal answer of its operation for the given number of times. The
    // first two connections get 503 and the third succeeds; the first hello gets the error and the
    // second the configured reply.
    const std::string config = writeConfig(R"({
        "path": "/api/game",
        "smallGameDownloadEnabled": true,
        "operations": {"hello": {"reply": {"resp": "aGk="}}},
        "faults": [{"operation": "firstConnect", "times": 2, "answer": {"http": {"status": 503}}},
                   {"operation": "hello", "times": 1, "answer": {"error": {"code": 990, "action": 3, "desp": "bye"}}}]
    })");
    Process server("--port 0 --game-config '" + config + "'");
    const int port = server.httpPort();
    ASSERT_GT(port, 0) << server.output();
    HttpBehaviour* http = HttpBehaviour::Instance();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/game";
    http->SetServerURL(url);
    http->SetGameHttpServerURL(url);
    int failures = 0, lastCode = 0;
    std::shared_ptr<ConnectResp> answer;
    // Three attempts are just enough for two faults and one success. The loop stops at the first
    // answer, so a fault used too few times shows in the count of failures.
    for (int attempt = 0; attempt < 3 && !answer; ++attempt) {
        bool ended = false;
        http->ConnectServer(
            [&](std::shared_ptr<ConnectResp> r) {
                answer = std::move(r);
                ended = true;
            },
            [&](int code, const std::string&) {
                ++failures;
                lastCode = code;
                ended = true;
            });
        // Either callback ends the attempt, and waiting for it keeps the attempts from
        // overlapping.
        ASSERT_TRUE(pumpUntil([&] { return ended; }));
    }
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(lastCode, 503);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->smallGameDownloadEnabled);
    int action = 0;
    std::string text;
    // The action and desp of the configured error must arrive here as 3 and "bye". The request
    // that follows has no callbacks of its own, so this listener is how the test learns of the
    // error.
    http->SetErrorListeners(
        [&](int a, const std::string& t, BoolAction) {
            action = a;
            text = t;
        },
        nullptr, true);
    http->HttpRequest("hello", LuaHttpParam::CreateHttpParam(std::make_shared<Bytes>()), nullptr, nullptr, nullptr,
                      false, false, 0);
    ASSERT_TRUE(pumpUntil([&] { return action != 0; }));
    EXPECT_EQ(action, 3);
    EXPECT_EQ(text, "bye");
    std::string hi;
    // The same operation again: its single fault is used up, so the reply aGk= from the
    // configuration arrives, decoded, as "hi".
    http->HttpRequest(
        "hello", LuaHttpParam::CreateHttpParam(std::make_shared<Bytes>()),
        [&](std::shared_ptr<LuaHttpParam> p) { hi.assign(p->bytes->begin(), p->bytes->end()); }, nullptr, nullptr,
        false, false, 0);
    ASSERT_TRUE(pumpUntil([&] { return !hi.empty(); }));
    EXPECT_EQ(hi, "hi");
}

TEST_F(GameServerProcessTest, BadConfigurationsStopTheServerWithTheirReason) {
    // Each row pairs a broken configuration with a piece of text that the server's output must
    // contain.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"handshake": {"keySalt": "toolong"}})", "httpKeySalt"},
        {R"({"operations": {"x": {"nonsense": 1}}})", "unknown answer kind nonsense"},
        {R"({"bundleKeyHex": "zz"})", "bundleKeyHex"},
        {"not json", "parse"},
    };
    for (const auto& [json, reason] : cases) {
        Process server("--port 0 --game-config '" + writeConfig(json) + "'");
        EXPECT_EQ(server.exitStatus(), 2) << json;
        // The exit status can be known before all the output has been read, so this reads on until
        // the reason shows or the output ends. The result is not needed, as the next check fails
        // with the full output in its message.
        server.waitFor(reason);
        EXPECT_NE(server.output().find(reason), std::string::npos) << server.output();
    }
    Process missing("--port 0 --game-config /no/such/file.json");
    EXPECT_EQ(missing.exitStatus(), 2);
}
