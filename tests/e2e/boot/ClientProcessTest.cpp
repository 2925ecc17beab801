// vesk-client as a process on the manual clock: the same boot frame by
// frame, what the terminal shows, and the exit codes of --until.
#include "Devserver.h"
#include "support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace boot_test {

namespace fs = std::filesystem;

class ClientProcessTest : public ::testing::Test {
protected:
    // The packed sample game with the app configuration's keys replaced.
    void install(const nlohmann::json& config) {
        fs::copy(fs::path(VESK_SAMPLE_DIR) / "v1" / "streaming", m_dir.file("streaming"), fs::copy_options::recursive);
        std::ifstream in(std::string(VESK_SOURCE_DIR) + "/samples/game/config/appConfig.json");
        nlohmann::json app = nlohmann::json::parse(in);
        for (auto& [k, v] : config.items()) app[k] = v;
        std::ofstream(m_dir.file("app.json")) << app.dump(-1, ' ', true);
        ASSERT_EQ(vesk::testing::runCommand("base64 -w 0 '" + m_dir.file("app.json") + "' > '" +
                                            m_dir.file("streaming/Resources/appConfig.txt") + "'"),
                  0);
    }
    // Runs the client; returns its exit status, its output in `out`.
    int run(const std::string& args, std::string& out) {
        const std::string cmd = "'" + std::string(VESK_CLIENT) + "' --manual-clock --persistent '" +
                                m_dir.file("persistent") + "' --streaming '" + m_dir.file("streaming") + "' " + args +
                                " > '" + m_dir.file("out.txt") + "' 2>&1";
        const int rc = vesk::testing::runCommand(cmd);
        std::ifstream f(m_dir.file("out.txt"));
        out.assign(std::istreambuf_iterator<char>(f), {});
        return rc;
    }
    vesk::testing::TempDir m_dir;
};

TEST_F(ClientProcessTest, AServerThatIsDownEndsInTheConnectErrorBoxWithItsButtons) {
    int port = 0;
    {
        Devserver gone;
        port = gone.port("http");
        ASSERT_GT(port, 0);
    } // stopped: nothing listens there now
    install({{"server", "http://127.0.0.1:" + std::to_string(port) + "/game"}});
    std::string out;
    EXPECT_EQ(run("--frames 3000 --until Cancel", out), 0) << out;
    EXPECT_NE(out.find("[UIHealthAdvice] 健康游戏忠告"), std::string::npos) << out;
    EXPECT_NE(out.find("首次连接服务器失败"), std::string::npos) << out;
    EXPECT_NE(out.find("[UIStartConnectErrorPanel] 连接服务器失败，请检查网络后重试"), std::string::npos) << out;
    EXPECT_NE(out.find("[UIStartConnectErrorPanel] [ Retry ]"), std::string::npos) << out;
    EXPECT_NE(out.find("[UIStartConnectErrorPanel] [ Cancel ]"), std::string::npos) << out;
}

TEST_F(ClientProcessTest, TheManualClockRunsExactlyTheFramesAskedAndUntilReportsAMiss) {
    install({{"server", ""}});
    std::string out;
    EXPECT_EQ(run("--frames 90 --until 大厅已就绪", out), 3 << 0) << out;
    EXPECT_NE(out.find("ran 90 frames, 1.5"), std::string::npos) << "90 frames of 1/60 s: " << out;
    EXPECT_NE(out.find("was not reached in 90 frames"), std::string::npos) << out;
    EXPECT_EQ(out.find("[UIStartConnectErrorPanel]"), std::string::npos) << "the notice lasts 2 s: " << out;
}

} // namespace boot_test

#if __has_include("net/HttpBehaviour.h") && __has_include("update/UIUpdate.h")
namespace boot_test {

TEST_F(ClientProcessTest, AFirstBootUpdatesToVersionTwoAndASecondHasNothingToUpdate) {
    Devserver server("--host 127.0.0.1 --port 0 --updates-root '" + std::string(VESK_SAMPLE_DIR) +
                     "/updates' --game-config '" + std::string(VESK_SOURCE_DIR) + "/samples/game/server/game-config.json'");
    const int http = server.port("http");
    const int bus = server.port("bus");
    ASSERT_GT(http, 0);
    install({{"server", "http://127.0.0.1:" + std::to_string(http) + "/game"}, {"chatPort", std::to_string(bus)}});
    std::string out;
    ASSERT_EQ(run("--frames 20000 --until 大厅已就绪", out), 0) << out;
    EXPECT_NE(out.find("[UIUpdate] 正在解压"), std::string::npos) << out;
    EXPECT_NE(out.find("[UILobby] 大厅 · 资源版本 2"), std::string::npos) << out;
    EXPECT_NE(out.find("[UILobby] [chat] 玩家2 进入了大厅"), std::string::npos) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    ASSERT_EQ(run("--frames 20000 --until 大厅已就绪", out), 0) << out;
    EXPECT_EQ(out.find("正在解压"), std::string::npos) << "nothing to update: " << out;
    EXPECT_NE(out.find("[UILobby] 大厅 · 资源版本 2"), std::string::npos) << out;
}

} // namespace boot_test
#endif
