// The sample game's boot in-process on the manual clock: the road from the
// health notice to the lobby with the SDK actions in order, the connect
// retry policy and its panels, the failures that must show a panel, and the
// leave road back to the update state and a second boot.
#include "BootFixture.h"

#include "boot/Launcher.h"
#include "boot/VESKGameRunState.h"
#include "boot/VESKUpdateState.h"
#include "core/EventNames.h"
#include "core/EventReceiver.h"
#include "platform/NativeDataWrapper.h"
#include "resources/ChannelManager.h"
#include "resources/AssetManager.h"
#include "script/LuaHelper.h"

#include "engine/core/Log.h"
#include "engine/runtime/Time.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace boot_test {

using namespace Client::Library;
using engine::LogLevel;

namespace {
// The tests wait for this text to know that the boot has reached the lobby.
const char* kLobby = "大厅已就绪";
// Keeps call order and repeats: calls A, X, B, A with A and B wanted give A, B, A. Comparing the
// result with the wanted list therefore catches a missing, repeated or reordered action, while
// unrelated ones are ignored.
std::vector<std::string> only(const std::vector<std::string>& calls, const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (std::find(wanted.begin(), wanted.end(), c) != wanted.end()) out.push_back(c);
    return out;
}
// Used both as the filter and as the expected sequence, so the order of these names is itself
// checked.
const std::vector<std::string> kBootActions{"SplashBegin",   "StartFirstConnect", "CheckResource",
                                            "CheckFinished", "InitResourceStart", "InitResourceFinished"};
} // namespace

// The server address is not contacted, because fakeConnect replaces the connect. It still has to
// be non-empty, since an empty one ends in the error panel before any connect.
TEST_F(BootTest, TheSampleGameBootsToItsLobby) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect();
    start();
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << currentState() << "\n" << errors();
    EXPECT_EQ(currentState(), "VESKGameRunState");
    EXPECT_EQ(only(m_sdk, kBootActions), kBootActions);
    EXPECT_TRUE(shows("大厅 · 资源版本 1"));
    EXPECT_NE(AssetManager::Instance()->FindCachedAsset("click"), nullptr) << "the lobby's sound was loaded first";
    // The packed channel file is the built-in resource "channel": its zone applies.
    ASSERT_NE(ChannelManager::Instance()->ChannelConfig(), nullptr);
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "dev");
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(connectCalls(), 1);
}

} // namespace boot_test

namespace boot_test {

// Five queued codes fail and the sixth call succeeds, which is the most failures one cycle takes
// without a panel.
TEST_F(BootTest, FiveConnectFailuresAreRetriedSilently) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect({500, 500, 500, 500, 500});
    start();
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << errors();
    EXPECT_EQ(connectCalls(), 6);
    EXPECT_EQ(m_log->count(LogLevel::Error, "首次连接服务器失败 code = 500, msg = refused"), 5);
    // Counting again without a text shows that the five connect failures are the only errors
    // logged.
    EXPECT_EQ(m_log->count(LogLevel::Error), 5);
    EXPECT_FALSE(panelOpen("UIStartConnectErrorPanel"));
}

// A failure code handed to the connect's fail callback, and the name of the panel it must end in.
struct PanelCase {
    int code;
    const char* panel;
};
class ConnectPanelTest : public BootTest, public ::testing::WithParamInterface<PanelCase> {};

// One cycle is a first attempt plus five silent retries. Twelve failures thus fill two cycles,
// with the panel after calls 6 and 12, and call 13 reaches the lobby.
TEST_P(ConnectPanelTest, TheSixthFailureShowsItsPanelAndRetryStartsANewCycle) {
    const PanelCase c = GetParam();
    install({{"server", "http://127.0.0.1:1/game"}});
    // Two full cycles fail; the third attempt of retries succeeds.
    fakeConnect(std::vector<int>(12, c.code));
    start();
    ASSERT_TRUE(runUntil([&] { return panelOpen(c.panel); })) << errors();
    EXPECT_EQ(connectCalls(), 6);
    // The boot stays in the update state while the panel waits for the player.
    EXPECT_EQ(currentState(), "VESKUpdateState");
    frames(1);
    if (c.code == 503) {
        EXPECT_TRUE(shows("5秒后重试"));
        click(c.panel, "RetryBtn"); // not clickable yet
        frames(5);
        // Five frames are about 0.08 s, so the count-down is still running and the click must not
        // have started a connect.
        EXPECT_EQ(connectCalls(), 6);
        // 400 frames of 1/60 s are about 6.7 s of game time, enough for the five-second count-down
        // to end.
        ASSERT_TRUE(runUntil([] { return shows("Retry"); }, 400));
    } else {
        EXPECT_TRUE(shows("连接服务器失败"));
    }
    click(c.panel, "RetryBtn");
    // Checked without a frame in between. If the old panel were still open, the next wait would
    // return at once on it instead of on the second showing.
    EXPECT_FALSE(panelOpen(c.panel)) << "closed without destruction";
    ASSERT_TRUE(runUntil([&] { return panelOpen(c.panel); })) << errors();
    EXPECT_EQ(connectCalls(), 12);
    frames(1);
    if (c.code == 503) {
        EXPECT_TRUE(shows("5秒后重试")) << "a new showing counts down from 5 again";
    }
    // The second count-down has to run out before Retry can be clicked; the other panel has none,
    // so one frame will do.
    frames(c.code == 503 ? 400 : 1);
    click(c.panel, "RetryBtn");
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << errors();
    EXPECT_EQ(connectCalls(), 13);
}

// Named by the failure's code and the panel: "Code503_UIServerFullErrorPanel",
// "CodeMinus1_UIStartConnectErrorPanel".
namespace {
// GoogleTest takes only letters, digits and underscores in a parameter name, so the minus sign is
// spelled as a word.
std::string panelCaseName(const ::testing::TestParamInfo<PanelCase>& i) {
    const int code = i.param.code;
    return "Code" + std::string(code < 0 ? "Minus" : "") + std::to_string(code < 0 ? -code : code) + "_" +
           i.param.panel;
}
} // namespace

// 503 has a panel of its own; 500 and the negative code share the general one.
INSTANTIATE_TEST_SUITE_P(Codes, ConnectPanelTest,
                         ::testing::Values(PanelCase{503, "UIServerFullErrorPanel"},
                                           PanelCase{500, "UIStartConnectErrorPanel"},
                                           PanelCase{-1, "UIStartConnectErrorPanel"}),
                         panelCaseName);

// The server-full panel's Retry counts down five seconds of game time. A
// step waits for the first frame more than one second after the previous
// one, so with frames of 1/8 s a step lasts 9 frames (1.125 s); the last
// step shows Retry in the frame it ends, one frame sooner. From the first
// "4秒后重试": 3 at +1.125 s, 2 at +2.25 s, 1 at +3.375 s, Retry at +4.375 s.
TEST_F(BootTest, TheServerFullPanelCountsDownFiveSecondsOfGameTime) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect(std::vector<int>(6, 503));
    start();
    // 1/8 is exact in binary, so frame times add up without rounding and the differences below can
    // be compared with exact values. Frames of 1/60 s would not allow that, which is why this test
    // ticks by itself and not through runUntil.
    const double frame = 0.125;
    auto step = [&](int i) {
        tick(frame);
        if (i > 100) std::this_thread::yield(); // the connect answers arrive from the main-thread queue
    };
    // Runs on through both loops, so the yield threshold counts all frames of the test up to the
    // Retry label.
    int i = 0;
    for (; i < 20000 && !panelOpen("UIServerFullErrorPanel"); ++i) step(i);
    ASSERT_TRUE(panelOpen("UIServerFullErrorPanel")) << errors();
    ASSERT_EQ(connectCalls(), 6);
    // The retry label each frame, and the game time at which each label was first seen.
    auto label = [] {
        for (const auto& t : shownTexts())
            if (t == "Retry" || t.find("秒后重试") != std::string::npos) return t;
        return std::string();
    };
    std::vector<std::pair<std::string, double>> firstSeen;
    bool clickedEarly = false;
    // 200 frames are 25 s of game time, a generous bound that ends the loop if Retry does not
    // appear.
    for (int n = 0; n < 200; ++n, ++i) {
        step(i);
        const std::string now = label();
        if (firstSeen.empty() && now != "5秒后重试") continue; // until the count-down has started
        // Adds an entry only when the label changes. A label that came back after another one
        // would add a seventh entry and fail the size check.
        if (firstSeen.empty() || firstSeen.back().first != now) firstSeen.emplace_back(now, engine::Time::time());
        if (now == "Retry") break;
        // Clicks once in the last step, the latest label at which the button must still refuse.
        if (now == "1秒后重试" && !clickedEarly) {
            click("UIServerFullErrorPanel", "RetryBtn"); // greyed: nothing happens
            clickedEarly = true;
        }
    }
    // Has to stop the test on a mismatch, because the lines below index six entries.
    ASSERT_EQ(firstSeen.size(), 6u);
    const char* labels[] = {"5秒后重试", "4秒后重试", "3秒后重试", "2秒后重试", "1秒后重试", "Retry"};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(firstSeen[k].first, labels[k]);
    // Times are measured from the second label; when the first one was seen is not checked.
    const double t4 = firstSeen[1].second;
    EXPECT_DOUBLE_EQ(firstSeen[2].second - t4, 1.125);
    EXPECT_DOUBLE_EQ(firstSeen[3].second - t4, 2.25);
    EXPECT_DOUBLE_EQ(firstSeen[4].second - t4, 3.375);
    // The last step is 8 frames, not 9: 3.375 + 8 * 0.125 = 4.375, where a full step would give
    // 4.5.
    EXPECT_DOUBLE_EQ(firstSeen[5].second - t4, 4.375);
    EXPECT_TRUE(clickedEarly);
    EXPECT_EQ(connectCalls(), 6) << "a click during the count-down does nothing";
    EXPECT_TRUE(panelOpen("UIServerFullErrorPanel"));
    click("UIServerFullErrorPanel", "RetryBtn");
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << errors();
    // Six refused connects plus the one that the accepted click starts.
    EXPECT_EQ(connectCalls(), 7);
}

// Six failures bring up the panel. Quitting is read from the application's request flag, so the
// test process itself goes on.
TEST_F(BootTest, CancelOnAnErrorPanelSendsExitAndQuits) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect(std::vector<int>(6, 503));
    start();
    ASSERT_TRUE(runUntil([] { return panelOpen("UIServerFullErrorPanel"); }));
    click("UIServerFullErrorPanel", "CancelBtn");
    // back() on an empty vector is undefined, so the test must stop here if nothing was recorded.
    ASSERT_FALSE(m_sdk.empty());
    EXPECT_EQ(m_sdk.back(), "Exit");
    EXPECT_TRUE(engine::Application::quitRequested());
}

// The fake connect would succeed if it were asked, so zero calls show that the boot stopped before
// connecting.
TEST_F(BootTest, AnEmptyServerSettingIsAConnectionFailureThePlayerSees) {
    install({{"server", ""}});
    fakeConnect();
    start();
    ASSERT_TRUE(runUntil([] { return panelOpen("UIStartConnectErrorPanel"); })) << errors();
    EXPECT_EQ(connectCalls(), 0) << "nothing to connect to";
    EXPECT_GE(m_log->count(LogLevel::Error, "has no \"server\" address"), 1);
}

// The connect itself succeeds here and only the key material is unusable. The hook answers within
// the call, not in a later frame as fakeConnect does.
TEST_F(BootTest, AKeyThatCannotBeDerivedShowsTheConnectErrorPanel) {
    install({{"server", "http://127.0.0.1:1/game"}});
    Boot::BootServices::Instance().connectServer = [](const std::string&, Boot::ConnectFinished ok, ExceptionAction) {
        auto answer = std::make_shared<Boot::ConnectAnswer>();
        answer->rsaPrivateKey = "<RSAKeyValue>broken</RSAKeyValue>";
        answer->rsaDescriptionKey = "AAAA";
        ok(answer);
    };
    start();
    ASSERT_TRUE(runUntil([] { return panelOpen("UIStartConnectErrorPanel"); })) << errors();
    EXPECT_EQ(m_log->count(LogLevel::Error, "the bundle key can not be derived"), 1);
    // No resource check was sent, so the boot did not go on without a key.
    EXPECT_EQ(only(m_sdk, {"CheckResource"}).size(), 0u);
}

// A null answer arrives through the success callback, not through fail, so it does not enter the
// retry cycle.
TEST_F(BootTest, AnEmptyConnectAnswerShowsThePanelAtOnce) {
    install({{"server", "http://127.0.0.1:1/game"}});
    // Counted locally, because replacing the hook also replaces the counting behind connectCalls.
    int calls = 0;
    Boot::BootServices::Instance().connectServer = [&calls](const std::string&, Boot::ConnectFinished ok,
                                                            ExceptionAction) {
        ++calls;
        ok(nullptr);
    };
    start();
    ASSERT_TRUE(runUntil([] { return panelOpen("UIStartConnectErrorPanel"); })) << errors();
    EXPECT_EQ(calls, 1) << "no silent retries";
}

TEST_F(BootTest, ABrokenScriptBundleShowsAPanelAndRetryRunsTheChainAgain) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect();
    const std::string bundle = m_streaming + "/sources/product/lua/luacode.asset";
    ASSERT_TRUE(std::filesystem::exists(bundle)) << bundle;
    const std::string kept = m_dir.file("luacode.asset");
    // The intact bundle is kept outside the streaming folder so that it can be put back before the
    // retry.
    std::filesystem::copy_file(bundle, kept);
    // Cut to 10 bytes, the bundle is still found but cannot be loaded, which is a different case
    // from a missing file.
    std::filesystem::resize_file(bundle, 10);
    start();
    ASSERT_TRUE(runUntil([] { return panelOpen("UIStartConnectErrorPanel"); })) << errors();
    // The connect has succeeded by now, so the same panel appears in the init state and not in the
    // update state.
    EXPECT_EQ(currentState(), "VESKInitState");
    EXPECT_GE(m_log->count(LogLevel::Error, "初始化失败"), 1) << errors();
    EXPECT_TRUE(shows("游戏数据加载失败，请重试")) << "the panel says what failed, not the network";
    EXPECT_FALSE(shows("连接服务器失败"));
    EXPECT_EQ(only(m_sdk, {"InitResourceFinished"}).size(), 0u);
    // The cut file is still in place, and copy_file would fail on it without the overwrite option.
    std::filesystem::copy_file(kept, bundle, std::filesystem::copy_options::overwrite_existing);
    click("UIStartConnectErrorPanel", "RetryBtn");
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << errors();
}

TEST_F(BootTest, WithoutAConnectedServerTheLoginFailsOpenly) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect();
    // The game is not told to play offline: its requests meet a client that
    // never connected.
    m_appConfig.erase("offline");
    // fakeConnect has already written the offline setting to the file, so erasing the key counts
    // only after writing again, and before start.
    writeAppConfig();
    start();
    ASSERT_TRUE(runUntil([] { return shows("请求失败 gameLabLogin"); })) << currentState() << "\n" << errors();
    EXPECT_TRUE(shows("请求失败 gameLabLogin: 未连接游戏服务器"));
    EXPECT_FALSE(panelOpen("UILobby")) << "no lobby after a login that did not happen";
}

// Six failures end in the error panel instead of the next state, which keeps the boot in the
// update state for the frames counted here.
TEST_F(BootTest, TheUpdateStatePumpsTheDownloadEveryFrame) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect(std::vector<int>(6, 500));
    int pumps = 0;
    Boot::BootServices::Instance().downLoadingRes = [&pumps] { ++pumps; };
    start();
    ASSERT_TRUE(runUntil([] { return currentState() == "VESKUpdateState"; }));
    // Taken after the state is reached, so pumps from earlier frames do not count; ten more frames
    // must add exactly ten.
    const int before = pumps;
    frames(10);
    EXPECT_EQ(pumps - before, 10);
}

} // namespace boot_test
