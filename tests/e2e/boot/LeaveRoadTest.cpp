// Leaving the game run: the teardown in its order with its two waits, a
// failing step that does not stop the road, the way back through the update
// state, and a second boot to the lobby in the same process.
#include "BootFixture.h"

#include "action_scene/VESKTouch.h"
#include "battle/BattlePerformanceMgr.h"
#include "boot/VESKGameRunState.h"
#include "core/EventNames.h"
#include "core/EventReceiver.h"
#include "models/FittingRoom.h"
#include "platform/SDKHelper.h"
#include "resources/AssetBundleManager.h"
#include "resources/AssetManager.h"
#include "script/LuaHelper.h"
#include "script/TimeManager.h"

#include "engine/core/Log.h"
#include "engine/bundle/Assets.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <functional>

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

namespace {
// What each leave step undoes, read before every step (and once after the
// road): the state each step clears was set up in the lobby.
struct Effects {
    int cancels = 0;            // 0 CancelDownloading
    bool touchAction = false;   // 1 VESKTouch.OnRestart drops the swipe callbacks
    bool battleHeld = false;    // 2 BattlePerformanceMgr.OnRestart (a playing step and its callback)
    bool receiverLive = false;  // 3 ClearAllReceiver
    int httpRestarts = 0;       // 4 and 10 HttpBehaviour.OnRestart
    bool timerNamed = false;    // 5 TimeManager.OnRestart stops every timer
    bool tweenActive = false;   // 6 TweenEngine.clear kills every tween
    bool sdkSubscribed = false; // 7 SDKHelper.OnRestart drops the reply subscriptions
    bool luaInit = false;       // 8 LuaBridge.OnRestart ends the Lua environment (9 waits for it)
    bool roomAsset = false;     // 11 FittingRoom.OnRestart unloads its group
    bool bundlesInit = false;   // 12 AssetManager.OnRestart ends the bundle manager (13 waits for it)
};
} // namespace

TEST_F(BootTest, EachLeaveStepUndoesItsOwnPartInItsTurn) {
    install({{"server", "http://127.0.0.1:1/game"}});
    fakeConnect();
    int cancels = 0, httpRestarts = 0;
    auto& services = Boot::BootServices::Instance();
    services.cancelDownloading = [&cancels] { ++cancels; };
    services.restartHttp = [&httpRestarts] { ++httpRestarts; };
    start();
    ASSERT_TRUE(runUntil([] { return shows(kLobby); })) << errors();

    // The lobby's state that the road must clear, one piece per step.
    VESKTouch::Instance()->UpAction = [] {};
    // A battle step that never completes, playing with its finish callback.
    struct HeldStep : IPerformanceBase {
        int RoundId() const override { return 0; }
        void SetRoundId(int) override {}
        bool IsCompleted() override { return false; }
        bool IsNext() override { return false; }
        void Start() override {}
        void Cancel() override {}
        void Quick() override {}
        std::optional<std::string> ClazzName() const override { return "HeldStep"; }
    };
    BattlePerformanceMgr::Instance()->Enqueue(std::make_shared<HeldStep>());
    BattlePerformanceMgr::Instance()->Enqueue(std::make_shared<HeldStep>());
    BattlePerformanceMgr::Instance()->Execute([] {});
    std::weak_ptr<EventReceiver> receiver = EventReceiver::Create();
    TimeManager::Instance()->AddDelayedAction(
        600.0f, [] {}, std::string("leave-road-probe"));
    float value = 0.0f;
    auto tween = engine::tween::to<float>([&value] { return value; }, [&value](const float& v) { value = v; }, 1.0f,
                                          600.0f);
    // A native call that is never answered keeps its reply subscription.
    SDKHelper::CallAsync("GetLeaveRoadProbe", [](const std::vector<std::string>&) {}, {});
    const std::string roomAssetName = "leave-road-room";
    AssetManager::Instance()->CacheAsset(std::make_shared<engine::TextAsset>(roomAssetName, "room"),
                                         FittingRoom::ROOT_GROUP);

    auto read = [&] {
        Effects e;
        e.cancels = cancels;
        e.touchAction = static_cast<bool>(VESKTouch::Instance()->UpAction);
        const auto battle = BattlePerformanceMgr::Instance();
        e.battleHeld = battle->HasFinishCallback() || battle->CurrentPerformance() || !battle->Queue().empty();
        const auto live = EventReceiver::LiveReceivers();
        e.receiverLive = std::any_of(live.begin(), live.end(), [&](const auto& r) { return r == receiver.lock(); });
        e.httpRestarts = httpRestarts;
        e.timerNamed = TimeManager::Instance()->HasTimer("leave-road-probe");
        e.tweenActive = tween->isActive();
        const auto subs = SDKHelper::Instance()->SubscribedActions();
        e.sdkSubscribed = std::find(subs.begin(), subs.end(), "GetLeaveRoadProbe") != subs.end();
        e.luaInit = LuaHelper::Instance()->IsInit();
        e.roomAsset = AssetManager::Instance()->FindCachedAsset(roomAssetName) != nullptr;
        e.bundlesInit = AssetBundleManager::Instance()->IsInit();
        return e;
    };
    std::vector<std::string> steps;
    std::vector<Effects> before; // before[k]: read as step k begins
    VESKGameRunState::s_onLeaveStep = [&](const std::string& s) {
        steps.push_back(s);
        before.push_back(read());
    };
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_LEAVE_GAMERUN_STATE);
    ASSERT_TRUE(runUntil([] { return currentState() == "VESKUpdateState"; })) << errors();
    VESKGameRunState::s_onLeaveStep = nullptr;
    ASSERT_EQ(steps, VESKGameRunState::LeaveSteps());
    ASSERT_EQ(before.size(), 15u);
    before.push_back(read()); // after the road

    // A piece is still set when its step begins and is gone when the next one begins.
    auto clearedBy = [&](const char* what, std::function<bool(const Effects&)> isSet, std::size_t step) {
        for (std::size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(isSet(before[k]), k <= step)
                << what << " as step " << k << " (" << (k < 15 ? steps[k] : "after") << ") begins";
    };
    clearedBy(
        "the swipe callback", [](const Effects& e) { return e.touchAction; }, 1);
    clearedBy(
        "the probe receiver", [](const Effects& e) { return e.receiverLive; }, 3);
    clearedBy(
        "the named timer", [](const Effects& e) { return e.timerNamed; }, 5);
    clearedBy(
        "the tween", [](const Effects& e) { return e.tweenActive; }, 6);
    clearedBy(
        "the SDK reply subscription", [](const Effects& e) { return e.sdkSubscribed; }, 7);
    clearedBy(
        "the fitting room's asset", [](const Effects& e) { return e.roomAsset; }, 11);
    clearedBy(
        "the playing battle step", [](const Effects& e) { return e.battleHeld; }, 2);
    // Counts: each step adds its own call, at its turn.
    std::vector<int> cancelsSeen, httpSeen;
    for (const auto& e : before) {
        cancelsSeen.push_back(e.cancels);
        httpSeen.push_back(e.httpRestarts);
    }
    EXPECT_EQ(cancelsSeen, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(httpSeen, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
    // The two waits: Lua has ended before step 10, the bundle manager before the return.
    EXPECT_TRUE(before[8].luaInit);
    EXPECT_FALSE(before[10].luaInit);
    EXPECT_TRUE(before[12].bundlesInit);
    EXPECT_FALSE(before[14].bundlesInit);
    EXPECT_EQ(value, 0.0f) << "the killed tween never wrote again";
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
    ASSERT_TRUE(runUntil([this] {
        return std::count(m_sdk.begin(), m_sdk.end(), "InitResourceFinished") == 2 && shows(kLobby);
    })) << errors();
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
