// The launcher and the health notice: the crash reporter only with its id,
// "SplashBegin" before the machine, the notice on the first update for two
// seconds of scaled game time, and the fade event from anyone.
#include "BootFixture.h"

#include "boot/Launcher.h"
#include "core/EventNames.h"
#include "core/EventReceiver.h"

#include "core/FsmComponent.h"
#include "core/VESKBaseComponent.h"
#include "engine/devices/Devices.h"
#include "engine/runtime/Time.h"
#include "resources/ConfigUtil.h"

#include "engine/core/World.h"

#include <fstream>

namespace boot_test {

using namespace Client::Library;

class CrashReporterTest : public BootTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CrashReporterTest, StartsOnlyWithItsApplicationId) {
    const bool withId = GetParam();
    engine::devices::CrashReporter::reset();
    install({{"server", ""}});
    const std::string json = withId ? R"({"crashReportAndroidAppId": "app-7"})" : "{}";
    std::ofstream(m_dir.file("third.json")) << json;
    ASSERT_EQ(vesk::testing::runCommand("base64 -w 0 '" + m_dir.file("third.json") + "' > '" + m_streaming +
                                        "/Resources/thirdpartyConfig.txt'"),
              0);
    start();
    ASSERT_TRUE(runUntil([] { return currentState() != ""; }, 10));
    EXPECT_EQ(engine::devices::CrashReporter::started(), withId);
    EXPECT_EQ(engine::devices::CrashReporter::appId(), withId ? "app-7" : "");
}
INSTANTIATE_TEST_SUITE_P(Ids, CrashReporterTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "WithAnId" : "WithoutAnId"; });

TEST_F(BootTest, TheNoticeShowsOnTheFirstUpdateForTwoSecondsOfScaledGameTime) {
    install({{"server", ""}});
    start();
    // The launcher's first frame starts the machine in the tips state.
    ASSERT_TRUE(runUntil([] { return currentState() == "VESKYXJKTipsState"; }, 10));
    ASSERT_FALSE(m_sdk.empty());
    EXPECT_EQ(m_sdk.front(), "SplashBegin");
    engine::Time::setTimeScale(0.5f);
    frames(1);
    EXPECT_TRUE(panelOpen("UIHealthAdvice"));
    EXPECT_TRUE(shows("健康游戏忠告"));
    int n = 0;
    ASSERT_TRUE(runUntil([&] { return ++n, currentState() == "VESKUpdateState"; }, 1000));
    EXPECT_GE(n, 239) << "2 s of game time at half speed is 4 s of frames";
    EXPECT_LE(n, 243);
    EXPECT_TRUE(panelOpen("UIHealthAdvice")) << "the state does not close the notice";
}

TEST_F(BootTest, TheFadeEventFromAnyoneMovesTheBootOn) {
    install({{"server", ""}});
    start();
    ASSERT_TRUE(runUntil([] { return currentState() == "VESKYXJKTipsState"; }, 10));
    frames(2);
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_JKTIPS_FADE_FINISH);
    EXPECT_EQ(currentState(), "VESKUpdateState");
}

} // namespace boot_test
