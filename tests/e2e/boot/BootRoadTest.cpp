// The sample game's boot in-process on the manual clock: the road from the
// health notice to the lobby with the SDK actions in order, the connect
// retry policy and its panels, the failures that must show a panel, and the
// leave road back to the update state and a second boot.
#include "BootFixture.h"

#include "boot/VESKGameRunState.h"
#include "boot/VESKUpdateState.h"
#include "core/EventNames.h"
#include "core/EventReceiver.h"
#include "core/Launcher.h"
#include "script/LuaHelper.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <filesystem>

namespace boot_test {

using namespace Client::Library;
using engine::LogLevel;

namespace {
const char* kLobby = "大厅已就绪";
std::vector<std::string> only(const std::vector<std::string>& calls, const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (std::find(wanted.begin(), wanted.end(), c) != wanted.end()) out.push_back(c);
    return out;
}
const std::vector<std::string> kBootActions{"SplashBegin",      "StartFirstConnect", "CheckResource",
                                            "CheckFinished",    "InitResourceStart", "InitResourceFinished"};
} // namespace

TEST_F(BootTest, TheSampleGameBootsToItsLobby) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect();
    start();
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << currentState() << "\n" << errors();
    EXPECT_EQ(currentState(), "VESKGameRunState");
    EXPECT_EQ(only(m_sdk, kBootActions), kBootActions);
    EXPECT_TRUE(shows("大厅 · 资源版本 1"));
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(connectCalls(), 1);
}

} // namespace boot_test
