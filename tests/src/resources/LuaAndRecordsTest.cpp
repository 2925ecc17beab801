// The members offered to Lua, reached from Lua scripts; the load stopwatches
// and the cached bundle record.
#include "ResourceTestUtil.h"

#include "resources/CachedBundleInfo.h"
#include "resources/LoaderWatch.h"

#include "support/engine/LuaScripts.h"

#include "engine/lua/Lua.h"

using namespace res_test;
using Client::Library::VESKUtility::LoaderWatch;

namespace {

class LuaAndRecordsTest : public ResourceTest, public vesk::testing::LuaStateScripts {};

TEST_F(LuaAndRecordsTest, ScriptsReachTheSettingsAndTheBundleManager) {
    source("lone/lone.txt", "lonely");
    pack("bundle sources/product/lone.asset\nfile lone/lone.txt\n");
    // Handed to Lua so the script can build the expected ResRoot itself.
    lua().setGlobal("persistent", engine::Application::persistentDataPath());
    // Lua counts from 1, so LineDelimiters[3] is the third entry. The path set without a closing
    // slash reads back with one. The loads end after the script returns, so their callbacks leave
    // the results in globals for the C++ side to poll.
    check(R"(
        local RS = Client.Library.ResourceSettings
        assert(RS.__SINGLE_BUILD_DIR_CONF == "single_build_directory.txt")
        assert(RS.MARK_ATLAS == "1" and RS.LINE_SPERATOR == "\r\n" and RS.LineDelimiters[3] == "\n")
        assert(RS.LuaBundleNames.PB == "sources/product/lua/pb.asset")
        assert(RS.ResourceGroups.BUNDLE_MANIFEST == "assetBundleManifest")
        assert(RS.AtlasGroups._ATLAS_GROUP == "PublicAtlasGroup" and RS.AtlasGroups._ATLAS_RESNAME[2] == "Zuanshi_01")
        assert(RS.AssetNames.ASSET_MAP == "asset_mapping")
        assert(RS.ResRoot == persistent .. "/Android", RS.ResRoot)
        assert(RS.Platform == "Android" and RS.LoadFromBundle)
        assert(RS.GetPlatform(RS.RuntimePlatform.MacPlayer) == "OSX")
        assert(RS.updatedKey("3") == "updated_3" and RS.updatedKey(nil) == "updated_")
        assert(RS.fileName("a/b/c") == "c")

        local M = Client.Library.AssetBundleManager
        assert(M.__MNSF == 4 and M.__MAX_LIFE_TIME == 30)
        M.m_NeedSaveBundleNameList = {"keep.asset"}
        local mgr = M.Instance
        mgr.DownBundlePath = "http://127.0.0.1:1/b"
        assert(mgr.DownBundlePath == "http://127.0.0.1:1/b/")
        assert(mgr.IsInit and mgr.ShutDownPriority == 100 and mgr.EnableUpdate)
        assert(mgr:CheckRSABundles("sources/product/lua/luacode.asset"))
        loaded = {}
        mgr:LoadBundles("lua-group", {"sources/product/lone.asset"}):Subscribe(
            function(b) loaded[#loaded + 1] = b.name; text = b:LoadAsset("lone").text end,
            function() done = true end,
            function(e) err = e end)
        mgr:LoadBundles("g2", function() finished = true end, {"sources/product/lone.asset"})
        mgr:LoadBundles("g3", {"sources/product/nothing.asset"}):Subscribe(nil, nil, function(e) failure = e end)
    )");
    // Waits for all three requests, including the one that must fail. "failure" is nil until then,
    // hence the optional.
    ASSERT_TRUE(pump([&] {
        return lua().global<bool>("done") && lua().global<bool>("finished") &&
               lua().global<std::optional<std::string>>("failure").has_value();
    }));
    EXPECT_EQ(lua().global<std::string>("text"), "lonely");
    EXPECT_EQ(lua().global<std::string>("failure"),
              "Can't load and download assetBundle:sources/product/nothing.asset");
    // The list assigned in the script is the manager's own static one, seen here from C++.
    EXPECT_EQ(AssetBundleManager::NeedSaveBundleNameList(), std::vector<std::string>{"keep.asset"});
    // The order matters: "lua-group" and "g2" both hold the bundle, so both must let go before it
    // is among the bundles without references. Only then can it be taken off that list and
    // unloaded, after which the cache no longer finds it.
    check(R"(
        local mgr = Client.Library.AssetBundleManager.Instance
        assert(#loaded == 1 and loaded[1] == "sources/product/lone.asset")
        local b = mgr:GetCachedBundle("sources/product/lone.asset", nil)
        assert(b and b.isLoaded and b:GetAllAssetNames()[1] == "lone")
        mgr:UnloadBundles("lua-group")
        mgr:UnloadBundles("g2")
        assert(mgr:RemoveItemFormZeroRefBundlesList("sources/product/lone.asset"))
        assert(mgr:UnloadAssetBundle("sources/product/lone.asset"))
        assert(mgr:GetCachedBundle("sources/product/lone.asset", "") == nil)
        mgr:LoadConfig(function() configured = true end)
    )");
    ASSERT_TRUE(pump([&] { return lua().global<bool>("configured"); }));
    EXPECT_TRUE(mgr->IsInitialized());
}

TEST_F(LuaAndRecordsTest, LoaderWatchTimesOnEngineRealTime) {
    LoaderWatch::Clear();
    // A name that was never begun gives 0 instead of an error.
    EXPECT_EQ(LoaderWatch::GetWatchTotalMillisecondsAndEnd("never"), 0.0);
    EXPECT_EQ(LoaderWatch::GetWatchTotalMillisecondsAndReset("never"), 0.0);
    LoaderWatch::Begin("StartDownloadAotRes");
    tick(0.25);
    EXPECT_NEAR(LoaderWatch::GetWatchTotalMillisecondsAndReset("StartDownloadAotRes"), 250.0, 1e-6);
    tick(0.05);
    // The reset starts the count again: 50 for the last step, not 250 + 50 = 300.
    EXPECT_NEAR(LoaderWatch::GetWatchTotalMillisecondsAndReset("StartDownloadAotRes"), 50.0, 1e-6);
    tick(0.5);
    LoaderWatch::Begin("StartDownloadAotRes"); // restarts from zero
    tick(0.1);
    // End takes the stopwatch out of the table and hands it over stopped. Had the second Begin not
    // restarted it, it would show 600 instead of 100.
    auto w = LoaderWatch::End("StartDownloadAotRes");
    ASSERT_TRUE(w);
    tick(1);
    EXPECT_NEAR(w->ElapsedMilliseconds(), 100.0, 1e-6) << "stopped, still readable";
    EXPECT_EQ(LoaderWatch::GetWatch("StartDownloadAotRes"), nullptr);
    EXPECT_EQ(LoaderWatch::End("StartDownloadAotRes"), nullptr);

    check("W = Client.Library.VESKUtility.LoaderWatch; W.Begin('lua')");
    tick(0.5);
    // W is a global of the same Lua state, so it is still there from the earlier script.
    check("ms = W.GetWatchTotalMillisecondsAndEnd('lua'); gone = W.GetWatch('lua') == nil");
    EXPECT_NEAR(lua().global<double>("ms"), 500.0, 1e-6);
    EXPECT_TRUE(lua().global<bool>("gone"));
    LoaderWatch::Begin("x");
    LoaderWatch::Clear();
    EXPECT_EQ(LoaderWatch::GetWatch("x"), nullptr);
}

TEST_F(LuaAndRecordsTest, LoaderWatchReadsTheClockInsideAFrame) {
    // Work inside one frame (a long Lua loop) moves the clock but no frame
    // begins: the stopwatch reads the clock itself, not the frame's sample.
    LoaderWatch::Clear();
    tick(0.5);
    check("W = Client.Library.VESKUtility.LoaderWatch; W.Begin('inFrame')");
    // Moves the clock without starting a frame, unlike tick(). A stopwatch using the frame's
    // sample would show 0 here instead of 375.
    m_clock.advance(0.375);
    check("ms = W.GetWatchTotalMillisecondsAndReset('inFrame')");
    EXPECT_NEAR(lua().global<double>("ms"), 375.0, 1e-6);
    m_clock.advance(0.0625);
    auto w = LoaderWatch::End("inFrame");
    ASSERT_TRUE(w);
    // Only the time since the reset counts: 62.5, not 437.5.
    EXPECT_NEAR(w->ElapsedMilliseconds(), 62.5, 1e-6);
    tick(0.25);
    EXPECT_NEAR(w->ElapsedMilliseconds(), 62.5, 1e-6) << "stopped";
}

TEST_F(LuaAndRecordsTest, CachedBundleInfoRecordsHoldersAndPermanence) {
    CachedBundleInfo info;
    EXPECT_TRUE(info.canClear());
    EXPECT_EQ(info.modules(), "");
    // Moves the time on after construction, so the stamp checked below must come from addModule
    // and not from the constructor.
    tick(2);
    info.addModule("A");
    EXPECT_FLOAT_EQ(info.TimeStamp(), engine::Time::realtimeSinceStartup());
    info.addModule("B");
    // A module is recorded once however often it is added, so there is no count: one removal is
    // enough, and a second does nothing.
    info.addModule("A");
    EXPECT_EQ(info.modules(), "A,B");
    info.removeModule("A");
    info.removeModule("A");
    EXPECT_FALSE(info.belongModule("A"));
    info.removeModule("B");
    EXPECT_TRUE(info.canClear());
    info.SetIsPermanet(true);
    // Permanence can't be taken back: setting it to false leaves it true, and the record can't be
    // cleared even with no module left.
    info.SetIsPermanet(false);
    EXPECT_TRUE(info.IsPermanet());
    EXPECT_FALSE(info.canClear());

    // The same rules from Lua, where canClear is read as a property without parentheses and
    // modules() is called. CachedBundle is nil as long as no bundle was set.
    check(R"(
        local i = Client.Library.CachedBundleInfo()
        i:addModule("A"); i:addModule("B"); i:addModule("A")
        assert(i:modules() == "A,B" and i:belongModule("B"))
        i:removeModule("A"); i:removeModule("B")
        assert(i.canClear)
        i.IsPermanet = true; i.IsPermanet = false
        assert(i.IsPermanet and not i.canClear and i.CachedBundle == nil)
    )");
}

} // namespace
