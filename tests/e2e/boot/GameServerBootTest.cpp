// The boot against the devserver's game service (a process on loopback):
// the real first connect, its silent retries and the 503 panel, and the
// sample game's requests on the way to the lobby; vesk-client to the lobby.
#include "BootFixture.h"
#include "Devserver.h"

#if __has_include("net/HttpBehaviour.h")

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace boot_test {

namespace {
// The sample game's devserver configuration with faults added.
std::string serverConfig(vesk::testing::TempDir& dir, const nlohmann::json& faults) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/samples/game/server/game-config.json");
    nlohmann::json config = nlohmann::json::parse(in);
    config["faults"] = faults;
    const std::string path = dir.file("game-config.json");
    std::ofstream(path) << config.dump(2);
    return path;
}
} // namespace

// The devserver is another process answering in real time, while the
// client's own time-outs count game time on the manual clock.
class GameServerBootTest : public BootTest {
protected:
    // Runs frames until pred holds. Each frame advances the manual clock by
    // the real time since the previous frame, at most 1/60 s, so game time
    // never runs ahead of the server (a frame costs microseconds: a fixed
    // 1/60 s per frame would end a request on its game-time limit while the
    // server, slowed by a loaded machine, is still answering). Gives up after
    // two minutes of real time.
    bool runUntilServed(const std::function<bool()>& pred) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto last = start;
        while (!pred()) {
            const auto now = Clock::now();
            if (now - start > std::chrono::minutes(2)) return pred();
            tick(std::min(std::chrono::duration<double>(now - last).count(), 1.0 / 60.0));
            last = now;
            std::this_thread::yield();
        }
        return true;
    }

    // Starts the devserver and installs the sample game pointed at it.
    void serve(const nlohmann::json& faults = nlohmann::json::array()) {
        m_server = std::make_unique<Devserver>("--host 127.0.0.1 --port 0 --game-config '" +
                                               serverConfig(m_dir, faults) + "'");
        const int http = m_server->port("http");
        const int bus = m_server->port("bus");
        ASSERT_GT(http, 0);
        install({{"server", "http://127.0.0.1:" + std::to_string(http) + "/game"}, {"chatPort", std::to_string(bus)}});
    }
    std::unique_ptr<Devserver> m_server;
};

TEST_F(GameServerBootTest, TheSampleGameBootsAgainstTheDevserverToItsLobby) {
    serve();
    start();
    ASSERT_TRUE(runUntilServed([] { return shows("大厅已就绪"); })) << currentState() << "\n" << errors();
    EXPECT_TRUE(shows("[chat] 玩家1 进入了大厅"));
    EXPECT_EQ(errors(), "");
}

TEST_F(GameServerBootTest, FiveRefusedConnectsAreRetriedSilently) {
    serve(nlohmann::json::array(
        {{{"operation", "firstConnect"}, {"times", 5}, {"answer", {{"http", {{"status", 500}}}}}}}));
    start();
    ASSERT_TRUE(runUntilServed([] { return shows("大厅已就绪"); })) << currentState() << "\n" << errors();
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, "首次连接服务器失败"), 5) << errors();
    EXPECT_FALSE(panelOpen("UIStartConnectErrorPanel"));
}

TEST_F(GameServerBootTest, SixServerFullAnswersShowTheCountDownPanel) {
    serve(nlohmann::json::array(
        {{{"operation", "firstConnect"}, {"times", 6}, {"answer", {{"http", {{"status", 503}}}}}}}));
    start();
    ASSERT_TRUE(runUntilServed([] { return panelOpen("UIServerFullErrorPanel"); })) << currentState() << "\n"
                                                                                    << errors();
    frames(1);
    EXPECT_TRUE(shows("5秒后重试"));
    ASSERT_TRUE(runUntil([] { return shows("Retry"); }, 400));
    click("UIServerFullErrorPanel", "RetryBtn");
    ASSERT_TRUE(runUntilServed([] { return shows("大厅已就绪"); })) << errors();
}

TEST_F(GameServerBootTest, AFailedRequestIsShownOnThePanelThatAskedIt) {
    serve(nlohmann::json::array({{{"operation", "enterGame"},
                                  {"times", 1},
                                  {"answer", {{"error", {{"code", 950}, {"action", 1}, {"desp", "大厅已满"}}}}}}}));
    start();
    ASSERT_TRUE(runUntilServed([] { return shows("请求失败 enterGame"); })) << currentState() << "\n" << errors();
    EXPECT_TRUE(shows("请求失败 enterGame: 1 大厅已满")) << "the action and the server's text";
    EXPECT_TRUE(panelOpen("UILobby"));
    EXPECT_FALSE(panelOpen("UILogin")) << "the login panel is not opened again in the lobby";
    EXPECT_FALSE(shows("大厅已就绪"));
}

} // namespace boot_test

#endif
