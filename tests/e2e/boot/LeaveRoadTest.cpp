// Leaving the game run: the teardown in its order with its two waits, a
// failing step that does not stop the road, the way back through the update
// state, and a second boot to the lobby in the same process.
#include "BootFixture.h"

#include "boot/VESKGameRunState.h"
#include "core/EventNames.h"
#include "core/EventReceiver.h"
#include "resources/AssetBundleManager.h"
#include "script/LuaHelper.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace boot_test {

using namespace Client::Library;
using engine::LogLevel;

namespace {
const char* kLobby = "大厅已就绪";

struct StepRecorder {
    std::vector<std::string> steps;
    std::vector<bool> luaInit;     // the Lua environment at each step
    std::vector<bool> bundlesInit; // the bundle manager at each step
    StepRecorder() {
        VESKGameRunState::s_onLeaveStep = [this](const std::string& s) {
            steps.push_back(s);
            luaInit.push_back(LuaHelper::Instance()->IsInit());
            bundlesInit.push_back(AssetBundleManager::Instance()->IsInit());
        };
    }
    ~StepRecorder() { VESKGameRunState::s_onLeaveStep = nullptr; }
};
} // namespace

TEST_F(BootTest, LeavingTearsDownInOrderAndASecondBootReachesTheLobby) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect();
    std::vector<std::string> order;
    auto& services = Boot::BootServices::Instance();
    services.cancelDownloading = [&order] { order.push_back("cancel"); };
    services.restartHttp = [&order] { order.push_back("http"); };
    start();
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << errors();
    const std::size_t firstBoot = m_sdk.size();
    StepRecorder rec;
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_LEAVE_GAMERUN_STATE);
    EXPECT_TRUE(panelOpen("UISwitch"));
    EXPECT_TRUE(shows("正在返回登录"));
    ASSERT_TRUE(runUntil([] { return currentState() == "VESKUpdateState"; })) << errors();
    EXPECT_EQ(rec.steps, VESKGameRunState::LeaveSteps());
    EXPECT_EQ(order, (std::vector<std::string>{"cancel", "http", "http"})) << "HTTP restarted twice";
    // Steps 1-10 run with Lua alive; step 11 only once it has ended.
    ASSERT_EQ(rec.luaInit.size(), 15u);
    EXPECT_TRUE(rec.luaInit[8]);
    EXPECT_FALSE(rec.luaInit[10]);
    EXPECT_TRUE(rec.bundlesInit[12]);
    EXPECT_FALSE(rec.bundlesInit[14]) << "the return waits for the bundle manager";
    // The second boot, from the update state to the lobby again.
    auto finished = [this] { return std::count(m_sdk.begin(), m_sdk.end(), "InitResourceFinished"); };
    ASSERT_TRUE(runUntil([&] { return finished() == 2 && shows(kLobby); })) << errors();
    EXPECT_FALSE(panelOpen("UISwitch")) << "closed once InitScene is in";
    std::vector<std::string> second(m_sdk.begin() + static_cast<long>(firstBoot), m_sdk.end());
    const std::vector<std::string> wanted{"StartFirstConnect", "CheckResource", "CheckFinished", "InitResourceStart",
                                          "InitResourceFinished"};
    std::vector<std::string> seen;
    for (const auto& c : second)
        if (std::find(wanted.begin(), wanted.end(), c) != wanted.end()) seen.push_back(c);
    EXPECT_EQ(seen, wanted);
    EXPECT_EQ(std::count(m_sdk.begin(), m_sdk.end(), "SplashBegin"), 1) << "the tips state runs once per process";
    EXPECT_EQ(errors(), "");
}

TEST_F(BootTest, AFailingLeaveStepIsLoggedAndTheRoadGoesOn) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect();
    int restarts = 0;
    Boot::BootServices::Instance().restartHttp = [&restarts] {
        ++restarts;
        throw std::runtime_error("socket gone");
    };
    start();
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << errors();
    StepRecorder rec;
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_LEAVE_GAMERUN_STATE);
    ASSERT_TRUE(runUntil([] { return currentState() == "VESKUpdateState"; })) << errors();
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(m_log->count(LogLevel::Error, "leave step HttpBehaviour.OnRestart failed: socket gone"), 2);
    EXPECT_EQ(rec.steps.size(), 15u) << "the road reached its return step";
    ASSERT_TRUE(runUntil([this] { return std::count(m_sdk.begin(), m_sdk.end(), "InitResourceFinished") == 2 && shows(kLobby); }))
        << errors();
}

TEST_F(BootTest, TheInGameUpdateChecksTheVersionThenLeavesWithoutAPanel) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect();
    ActionDelegate pending;
    start();
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << errors();
    Boot::BootServices::Instance().checkAppVersion = [&pending](ActionDelegate done) { pending = std::move(done); };
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_IN_GAME_UPDATE);
    frames(5);
    EXPECT_EQ(currentState(), "VESKGameRunState") << "the game runs on during the check";
    ASSERT_TRUE(pending);
    pending();
    EXPECT_FALSE(panelOpen("UISwitch"));
    ASSERT_TRUE(runUntil([] { return currentState() == "VESKUpdateState"; })) << errors();
}

} // namespace boot_test
