// The platform services as Lua scripts see them, walked from scripts in the
// Lua host's environment: scaled time and the gates, frame windows, the
// frame-rate meter, the timers, the thread pool (whose Lua jobs run on the
// main thread) and the JSON values. A missing or misnamed member fails a test.
#include "support/framework/LuaHostFixture.h"
#include "support/engine/LuaSurface.h"

#include "platform/ApplicationHelper.h"
#include "platform/InternalTime.h"
#include "platform/LuaMainThreadCallback.h"
#include "platform/SDKHelper.h"
#include "platform/ShowFPS_OnGUI.h"
#include "platform/SystemConfig.h"
#include "resources/AssetBundleManager.h"
#include "resources/ChannelManager.h"
#include "resources/ConfigUtil.h"
#include "resources/ObfuscatedAssetBundleFile.h"
#include "script/LuaHelper.h"
#include "script/MemoryManager.h"
#include "script/TimeManager.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Client::Library;
using engine::LogLevel;

namespace {

const char* const kMembers = vesk::testing::kLuaMembersCheck;

class LuaSurfacePlatformTest : public vesk::testing::LuaHostTest {
protected:
    LuaSurfacePlatformTest() {
        TimeManager::ResetSingletonForTests();
        InternalTime::ResetForTests();
        m_chunkName = "surface";
        startHost();
        check(kMembers);
        lua().function("onMainThread", [] { return engine::async::Scheduler::instance().isMainThread(); });
    }
    ~LuaSurfacePlatformTest() override {
        if (TimeManager::Inited()) TimeManager::Instance()->StopAll();
        resetHost();
        TimeManager::ResetSingletonForTests();
        InternalTime::ResetForTests();
    }
    // Frames on a still clock until pred holds (worker threads need real time).
    bool pump(const std::function<bool()>& pred, int maxFrames = 200000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            tick(0);
            if (i > 100) std::this_thread::yield();
        }
        return pred();
    }
};

TEST_F(LuaSurfacePlatformTest, ScaledTimeAndTheGates) {
    tick(0.1);
    check(R"(
        local T = Client.Library.InternalTime
        members(T, {'timeScale', 'timeScalefactor', 'UpdateTimeScale', 'deltaTime', 'unscaledDeltaTime', 'DeltaTime'}, 'InternalTime')
        assert(T.timeScale == 1 and T.timeScalefactor == 1)
        T.timeScale = 0.5
        T.timeScalefactor = 2
        assert(T.timeScale == 0.5 and T.timeScalefactor == 2)
        T.UpdateTimeScale()
        assert(T.DeltaTime(true) == T.unscaledDeltaTime and T.DeltaTime(false) == T.deltaTime)

        local every = Client.Library.EveryDeltaTime(10)
        members(every, {'intervalSec', 'lastRunTime', 'IsReady'})
        assert(every:IsReady() and not every:IsReady())
        local n = Client.Library.EveryNTime(3, 1)
        members(n, {'maxN', 'trigerN', 'cnt', 'IsReady'})
        local got = {}
        for i = 1, 6 do got[i] = n:IsReady() end
        assert(not got[1] and got[2] and not got[3] and not got[4] and got[5] and not got[6])
        assert(Client.Library.EveryNTime(0).maxN == 1)

        local lerp = Client.Library.TimeLerp01Info(2.5, true, function(p) end)
        members(lerp, {'duringTime', 'useRealTime', 'handler'})
        assert(lerp.duringTime == 2.5 and lerp.useRealTime and type(lerp.handler) == 'function')
        lerp.duringTime = 1
        assert(lerp.duringTime == 1)
    )");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(LuaSurfacePlatformTest, FrameWindowsAndTheFrameRateMeter) {
    auto* go = engine::SceneObject::create("fps");
    auto* fps = go->addComponent<ShowFPS_OnGUI>();
    globals().set("fpsComponent", fps);
    tick(0.02);
    check(R"(
        local F = Client.Library.FrameTest
        local T = F.Type
        assert(T.FirstEnable == 0 and T.FirstDisable == 1 and T.Enable == 2 and T.Disable == 3 and T.Ended == 4)
        local f = F(10, 20, 30)
        members(f, {'points', 'pointCnt', 'lastId', 'Test', 'Clear'})
        assert(f.pointCnt == 4 and #f.points == 4)
        local seq = {}
        for i, t in ipairs({0.1, 0.4, 0.5, 0.7, 0.8}) do seq[i] = f:Test(t) end
        assert(seq[1] == T.Disable and seq[2] == T.FirstEnable and seq[3] == T.Enable and seq[4] == T.FirstDisable
               and seq[5] == T.Ended, table.concat(seq, ','))
        f:Clear()
        assert(f.lastId == 0 and f:Test(0.8, false) == T.FirstEnable, 'half of 0.8 is inside the window')
        local many = F({1, 10}, {2, 20}, 10)
        assert(many.pointCnt == 6 and many:Test(0.15) == T.FirstEnable)
        local broken = F(5, 5, 30)
        assert(broken.pointCnt == 0 and broken:Test(0) == T.Ended)

        local m = Client.Library.PausableFPSDetector()
        members(m, {'frame', 'accSec', 'Update', 'FPS', 'AccSec', 'Clear'})
        assert(m.FPS == -1)
        m:Update()
        m:Update()
        assert(m.frame == 2 and m.AccSec > 0 and m.FPS > 0)
        Client.Library.InternalTime.timeScale = 0.9
        m:Update()
        assert(m.frame == 2, 'slow motion is not counted')
        m:Clear()
        assert(m.frame == 0 and m.accSec == 0)

        members(fpsComponent, {'m_fpsMeasuringDelta', 'm_timePassed', 'm_frameCount', 'm_fps', 'OnGUI'})
        assert(fpsComponent.m_fpsMeasuringDelta == 2 and fpsComponent.m_timePassed == 0)
        fpsComponent.m_fps = 30
        fpsComponent:OnGUI()
    )");
    EXPECT_EQ(fps->m_fps, 30);
    EXPECT_EQ(m_log->count(LogLevel::Error, "StartFrame >= EndFrame"), 1);
}

TEST_F(LuaSurfacePlatformTest, TimersRunLuaActionsOnTheFrameLoop) {
    check(R"(
        local M = Client.Library.TimeManager.Instance
        members(M, {'ServerTime', 'SetServerTime', 'AddDelayedAction', 'FixedDelayAction', 'AddFrameDelayedAction',
                    'AddFrameTicker', 'AddTimeTicker', 'AddFixedTimeTicker', 'AddCountdownTicker', 'StopTimer',
                    'StopAll', 'DeInit', 'HasTimer', 'Initialize', 'ModuleUpdate', 'ModuleLateUpdate',
                    'ModuleFixedUpdate', 'OnShutdown', 'OnRestart', 'Priority', 'ShutDownPriority',
                    'RestartPriority', 'EnableUpdate', 'EnableRestart'})
        trace = {}
        M:AddDelayedAction(0.5, function() trace[#trace + 1] = 'delayed' end, 'later')
        assert(M:HasTimer('later'))
        M:AddFrameDelayedAction(2, function() trace[#trace + 1] = 'frames' end)
        M:AddDelayedAction(0.25, function() error('timer action fails') end, 'broken')
        M:AddCountdownTicker('count', 300, function() trace[#trace + 1] = 'tick' end,
                             function() trace[#trace + 1] = 'done' end, 100)
        M:AddDelayedAction(0.3, function() trace[#trace + 1] = 'stopped' end, 'stop me')
        M:StopTimer('stop me')
        assert(M:SetServerTime(1000) == false and M.ServerTime == 1000)
    )");
    for (int i = 0; i < 8; ++i) tick(0.1);
    check(R"(
        local M = Client.Library.TimeManager.Instance
        local text = table.concat(trace, ' ')
        assert(text == 'tick frames tick done delayed', text)
        assert(not M:HasTimer('later') and not M:HasTimer('broken'), 'a failed action still releases its name')
    )");
    EXPECT_EQ(m_log->count(LogLevel::Error, "TimeManager action of broken: surface:"), 1);
    EXPECT_EQ(m_log->count(LogLevel::Error, "stack traceback:"), 1);
}

TEST_F(LuaSurfacePlatformTest, ThreadPoolJobsOfLuaRunOnTheMainThread) {
    check(R"(
        local P = Client.Library.ThreadPool
        pool = P(2)
        members(pool, {'Run', 'Dispose', 'Terminate', 'ThreadCount'})
        assert(pool.ThreadCount == 2)
        ran = {}
        local param = { tag = 'shared' }
        sent = param
        for i = 1, 5 do
            pool:Run(function(p) ran[#ran + 1] = { i = i, main = onMainThread(), same = rawequal(p, param) } end, param)
        end
        local info = Client.Library.ThreadInfo(function(p) ran[#ran + 1] = { i = p, main = onMainThread(), same = true } end, 6)
        pool:Run(info)
        pool:Run(nil)
    )");
    ASSERT_TRUE(pump([&] { return globals().get<engine::lua::LuaTable>("ran").length() == 6; }));
    check(R"(
        local order = {}
        for k, r in ipairs(ran) do
            assert(r.main, 'job ' .. r.i .. ' ran off the main thread')
            assert(r.same, 'job ' .. r.i .. ' got another parameter')
            order[r.i] = k
        end
        -- One worker's jobs run in the order given (1, 3, 5 on the first worker).
        assert(order[1] < order[3] and order[3] < order[5])
        pool:Dispose()
        pool = nil
        ran = nil
        sent = nil
        collectgarbage()
        collectgarbage()
    )");
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
    // Every ticket is released on the main thread once the jobs are gone.
    EXPECT_TRUE(pump([] { return LuaMainThreadCallback::KeptCount() == 0; }));
}

TEST_F(LuaSurfacePlatformTest, AFailingThreadPoolJobIsLoggedOnTheMainThread) {
    check(R"(
        pool = Client.Library.ThreadPool(1)
        pool:Run(function() error('job fails') end, nil)
        pool:Run(function() after = true end)
    )");
    ASSERT_TRUE(pump([&] { return globals().get<bool>("after"); }));
    EXPECT_EQ(m_log->count(LogLevel::Error, "ThreadPool job: surface:3: job fails"), 1);
    check("pool:Terminate() pool = nil collectgarbage()");
}

TEST_F(LuaSurfacePlatformTest, JsonValuesBuiltAndReadFromLua) {
    check(R"(
        local J = Client.Library.JsonUtil
        members(J, {'Deserialize', 'Serialize', 'createDictionary', 'createList', 'getJsonValue', 'addToDictionary',
                    'addToList', 'resetListVal'}, 'JsonUtil')
        local d = J.Deserialize('{"name":"hero","level":3,"rate":0.5,"ok":true,"none":null,"tags":["a","b","c"],"inner":{"x":1}}')
        assert(J.getJsonValue(d, 'name') == 'hero' and math.type(J.getJsonValue(d, 'level')) == 'integer')
        assert(J.getJsonValue(d, 'rate') == 0.5 and J.getJsonValue(d, 'ok') == true)
        assert(J.getJsonValue(d, 'none') == nil and J.getJsonValue(d, 'missing') == nil)
        local tags = J.getJsonValue(d, 'tags')
        assert(tags.Count == 3 and J.getJsonValue(J.getJsonValue(d, 'inner'), 'x') == 1)
        J.resetListVal(tags, 'x', 1)
        J.resetListVal(tags, 'y', 3)
        J.resetListVal(tags, 'z', -1)
        assert(tags.Count == 5)

        local out = J.createDictionary()
        local list = J.createList()
        J.addToList(list, 1)
        J.addToList(list, 'two')
        J.addToDictionary(out, 'list', list)
        J.addToDictionary(out, 'flag', false)
        J.addToDictionary(out, 'flag', true)
        J.addToList(list, 3.5) -- a shared container: the dictionary sees it
        text = J.Serialize(out)

        assert(not pcall(J.addToList, out, 1), 'a dictionary is no list')
        assert(not pcall(J.getJsonValue, nil, 'k'), 'no container')
        assert(not pcall(J.Deserialize, '{broken'), 'malformed text')
    )");
    EXPECT_EQ(globals().get<std::string>("text"), R"({"list":[1,"two",3.5],"flag":true})");
}

// The platform services that register themselves are reached from the host's environment.
TEST_F(LuaSurfacePlatformTest, ThePlatformServicesAreReachable) {
    check(R"(
        members(Client.Library, {'SystemConfig', 'ConfigUtil', 'NativeDataWrapper', 'SDKHelper', 'ChannelManager',
                                 'MemoryManager', 'ApplicationHelper', 'ScreenAdapter', 'DevSDKHelper', 'WindowsSDKHelper',
                                 'TestWebView', 'OrluHelper', 'Utils'}, 'Client.Library')
        members(Client.Library.Utils, {'Md5', 'IsZero'}, 'Utils')
    )");
}

// Every member the platform services offer, walked class by class with the
// values of their constants.
TEST_F(LuaSurfacePlatformTest, EveryPlatformServiceMemberIsReachable) {
    // An option to read (none is set by default).
    AssetBundleManager::SetObfuscateOption(
        ObfuscatedAssetBundleFile::ConvertObfuscateOption(true, "", true, false, ""));
    check(R"(
        -- The ten members of a game module, with the values of a module that
        -- needs no frame work, and its three passes callable.
        function moduleMembers(m, what)
            members(m, {'Priority', 'ShutDownPriority', 'RestartPriority', 'EnableUpdate', 'EnableRestart',
                        'ModuleUpdate', 'ModuleLateUpdate', 'ModuleFixedUpdate', 'OnShutdown', 'OnRestart'}, what)
            assert(m.Priority == 0 and m.ShutDownPriority == 0 and m.RestartPriority == 0, what)
            assert(m.EnableUpdate == false and m.EnableRestart == false, what)
            m:ModuleUpdate(0.25, 0.5)
            m:ModuleLateUpdate(0.25, 0.5)
            m:ModuleFixedUpdate(0.02, 0.02)
        end
        local L = Client.Library
        local S = L.SystemConfig
        members(S, {'__SYSTEM_CONFIG_KEY', '__SYSTEM_UI_HEIGHT', 'Instance', 'IsSupportASTC'}, 'SystemConfig')
        assert(S.__SYSTEM_CONFIG_KEY == 'VESKGAMEQUALITY' and S.__SYSTEM_UI_HEIGHT == 'VESKGAMEUIHEIGHT')
        local s = S.Instance
        members(s, {'Priority', 'ShutDownPriority', 'RestartPriority', 'EnableUpdate', 'EnableRestart', 'GameQuality',
                    'UIScreenHeight', 'Initialize', 'IsLowQuality', 'ChangeQuality', 'IsIOSPlatform', 'GetScreenType',
                    'GetCurScreenType', 'GetUITopMaxPixel', 'GetCurUITopPixel', 'FitUIScreen'}, 'SystemConfig.Instance')
        moduleMembers(s, 'SystemConfig.Instance')
        s.Priority = 3
        assert(s.Priority == 3 and s.EnableUpdate == false)
        s.Priority = 0
        assert(s:IsIOSPlatform() == false)
        assert(s:GetScreenType() == s:GetCurScreenType())
        assert(math.type(s:GetCurUITopPixel()) == 'integer' and math.type(s:GetUITopMaxPixel()) == 'integer')

        local C = L.ConfigUtil
        members(C, {'instance', 'Init'}, 'ConfigUtil')
        members(C.instance, {'LoadConfig', 'LoadLanguageConfig', 'LoadThirdPartyConfig', 'Clear', 'LoadFromBundle',
                             'LoadStrValue', 'LoadIntValue', 'LoadBoolValue', 'LoadFloatValue', 'LoadThirdPartyValue'},
                'ConfigUtil.instance')

        members(L.NativeDataWrapper, {'GoogleADs', 'SubChannel', 'ZoneTag', 'Channel', 'PlatChannelId', 'PlathInstallId',
                                      'SDKDeviceId', 'IMEI', 'AndroidId', 'LoginUrl', 'PayExtra', 'ExtraSdkParams',
                                      'ResVersion', 'AppInstallVersion', 'AppDataVersion', 'IsEnableUpdate', 'IsWiFi',
                                      'HasBackUpdate', 'BackUpdateTotalSize', 'CurBackUpdateSize', 'CurBackDownloadValue',
                                      'IsBackDownloading', 'DeviceName', 'DeviceType', 'Device', 'OS', 'Platform', 'IDFA',
                                      'UDID', 'GUID', 'ObfuscateOption', 'InfoGetFreeDiskSpace'}, 'NativeDataWrapper')

        local K = L.SDKHelper
        members(K, {'Instance', 'DELIMETER_DATA', 'POSTFIX_MSG', 'EMPTY_STRING', 'POSTFIX_CALL', 'GetProperty', 'Call',
                    'CallAsync'}, 'SDKHelper')
        assert(K.DELIMETER_DATA == '*' and K.POSTFIX_MSG == 'Finished' and K.EMPTY_STRING == '' and K.POSTFIX_CALL == 'Call')
        members(K.Instance, {'OnNativeMsg', 'OnNativeCall', 'DeInit', 'OnRestart', 'OnShutdown', 'Initialize'},
                'SDKHelper.Instance')
        moduleMembers(K.Instance, 'SDKHelper.Instance')

        local H = L.ChannelManager
        members(H, {'Instance', '__CHANNEL_CFG'}, 'ChannelManager')
        assert(H.__CHANNEL_CFG == 'channel.bytes')
        -- ChannelConfig (nil without a channel file) is read in the channel manager's own test.
        members(H.Instance, {'Init', 'Initialize'}, 'ChannelManager.Instance')
        moduleMembers(H.Instance, 'ChannelManager.Instance')
        members(H, {'CChannelConfig'}, 'ChannelManager')
        local record = H.CChannelConfig()
        for _, f in ipairs({'m_zoneTag', 'm_channel', 'm_encodeAssets', 'm_encodeSuffix', 'm_obfuscateAssets'}) do
            assert(record[f] == nil, f) -- not given
            record[f] = f .. ' set'
            assert(record[f] == f .. ' set', 'ChannelManager.CChannelConfig has no member ' .. f)
        end

        local M = L.MemoryManager
        members(M, {'Instance', 'FreeMemory', 'FreeResources', 'FreeHeapMemory'}, 'MemoryManager')
        members(M.Instance, {'m_showGUI'}, 'MemoryManager.Instance')

        local app = L.ApplicationHelper.Instance
        local none = function() end
        app:SetListeners(true, none, none, none, none)
        members(app, {'SetListeners', 'ApplicationFocus', 'ApplicationPause', 'ApplicationQuit', 'ApplicationBack'},
                'ApplicationHelper.Instance')
        app:SetListeners(false, none, none, none, none)
        assert(app.ApplicationQuit == nil and app.ApplicationBack == nil)

        local A = L.ScreenAdapter
        members(A, {'__LOW_HEIGHT', '__HIGH_HEIGHT', 'GetScaleWidth', 'GetScaleHeight', 'GetHeight',
                    'GetMachineGameQuality', 'SetDesignContentScale'}, 'ScreenAdapter')
        assert(A.__LOW_HEIGHT == 1600 and A.__HIGH_HEIGHT == 1920)
        assert(math.type(A.GetScaleHeight()) == 'integer' and math.type(A.GetScaleWidth()) == 'integer')

        local O = L.OrluHelper
        members(O, {'SetApplicationFrame', 'GetString', 'GetFloat', 'GetInt', 'HasKey', 'SetString', 'SetFloat', 'SetInt',
                    'RemoveString', 'CombinePath', 'GetFileName', 'DeleteDirectory', 'CheckFileSize', 'BoardCastLogout',
                    'BoardCastBackgroundDownload', 'CopyText', 'OpenUrl', 'Vibrate', 'IsiOS', 'GetGameQuality',
                    'ConvertTimestamp'}, 'OrluHelper')
        local d = O.ConvertTimestamp(0)
        members(d, {'Year', 'Month', 'Day', 'Hour', 'Minute', 'Second', 'Millisecond', 'DayOfWeek', 'ToString'}, 'DateTime')
        assert(math.type(d.Minute) == 'integer' and math.type(d.Millisecond) == 'integer')

        members(L.LocalizationHelper, {'Language', 'GetLocalStr', 'GetServerErrorStr'}, 'LocalizationHelper')
        assert(L.LocalizationHelper.Language == '')
    )");
    AssetBundleManager::SetObfuscateOption(nullptr);
#if VESK_DEVELOPMENT_BUILD
    check(R"(
        members(Client.Library.DevSDKHelper, {'Call'}, 'DevSDKHelper')
        members(Client.Library.WindowsSDKHelper, {'Call'}, 'WindowsSDKHelper')
    )");
#endif
}

} // namespace
