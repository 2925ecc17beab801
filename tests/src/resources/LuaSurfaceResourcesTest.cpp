// The resource layer as Lua scripts see it, walked from scripts in the Lua
// host's environment: resource settings, the bundle and asset managers (with
// Lua callbacks that fail while a load goes on), the built-in panels, the
// in-app string table, load stopwatches and the cached bundle record. A
// missing or misnamed member fails a test.
#include "AssetTestUtil.h"
#include "support/engine/LuaSurface.h"
#include "support/framework/LuaHostFixture.h"

#include <algorithm>

#include "script/LuaHelper.h"

#include "engine/core/Log.h"
#include "engine/lua/Lua.h"

using namespace res_test;
using engine::LogLevel;

namespace {

// Runs Lua chunks in the host's environment and checks from C++ what they leave behind. The
// constructor runs the chunk named here first, since the later chunks call its members function
// with an object, a list of names and a label. The chunks of one test share their globals, so a
// flag set by a callback in a script can be polled through globals(). Loads end in later frames,
// so the tests pump until the flags are set and only then count logged errors and group holders.
const char* const kMembers = vesk::testing::kLuaMembersCheck;

class LuaSurfaceResourcesTest : public AssetTest, public vesk::testing::LuaHost {
protected:
    LuaSurfaceResourcesTest() {
        // Lua puts the chunk name in front of its error messages, which is why the tests below
        // count log entries with "surface:" in them. The host has to be started before the first
        // check.
        m_chunkName = "surface";
        startHost();
        check(kMembers);
    }
};

TEST_F(LuaSurfaceResourcesTest, SettingsStopwatchesAndRecords) {
    // Begin comes before GetWatch so that there is a stopwatch named 'surface' to examine, and
    // Clear removes it again. CachedBundleInfo is a type called like a function, so its members
    // are checked on a new record rather than on the type.
    check(R"(
        local RS = Client.Library.ResourceSettings
        members(RS, {'__SINGLE_BUILD_DIR_CONF', 'ASSET_MAPPING_CONF', 'FILEINFO_CONF', 'FULLFILEINFO_CONF',
                     'BackUpdateFileInfoConf', 'MD5LIST_PATH', 'BundleMapFileName', 'RESTABLE_NAME', 'CONFIG_NAME',
                     'THIRDPARTY_CONFIG_NAME', 'LANGUAGE_CONFIG_NAME', 'HINTINFO_NAME', 'LINE_SPERATOR', 'LineDelimiters',
                     'FOLDER_BUNDLE_BY_FILE', 'MARK_ATLAS', 'PRODUCT_PATH_SOURCES', 'RuntimePlatform', 'LoadFromBundle',
                     'LoadLuaFromBundle', 'Platform', 'GetPlatform', 'LocalResPath', 'ResRoot', 'ResUnzipPath',
                     'ManifestFilePath', 'LocalManifestFilePath', 'GetBundlePath', 'GetLocalBundlePath', 'SourcesGlobalConf',
                     'AssetsGlobalConf', 'SourcesSingleBuildDirConf', 'AssetsSingleBuildDirConf', 'SourcesAssetMappingConf',
                     'FileInfoConf', 'DownloadPath', 'BackUpdatePath', 'fileName', 'versionKey', 'GetBackgroundUpdatedKey',
                     'hasBackUpdated', 'backUpdateKey', 'updatedKey', 'unzipUpdateKey', 'unzipBackUpdateKey', 'LocalResKey',
                     'LuaBundleNames', 'ResourceGroups', 'AtlasGroups', 'AssetNames'}, 'ResourceSettings')
        assert(RS.ResourceGroups.LUA == 'lua' and RS.FileInfoConf == 'fileInfos.txt' and RS.versionKey == 'resVersion')
        assert(RS.ResourceGroups.CONFIG == 'config' and RS.AssetNames.CONFIG == 'appConfig')
        assert(RS.LuaBundleNames.FRAMEWORK == 'sources/product/lua/luaframework.asset')
        members(RS.LuaBundleNames, {'FRAMEWORK', 'CODE', 'DATA', 'PB'}, 'LuaBundleNames')
        members(RS.ResourceGroups, {'LUA', 'BUNDLE_MANIFEST', 'CONFIG'}, 'ResourceGroups')
        members(RS.AtlasGroups, {'_ATLAS_GROUP', '_ATLAS_RESNAME'}, 'AtlasGroups')
        members(RS.AssetNames, {'BUNDLE_MANIFEST', 'ASSET_MAP', 'CONFIG'}, 'AssetNames')

        local W = Client.Library.VESKUtility.LoaderWatch
        members(W, {'Begin', 'End', 'GetWatchTotalMillisecondsAndEnd', 'GetWatchTotalMillisecondsAndReset', 'GetWatch', 'Clear'},
                'LoaderWatch')
        W.Begin('surface')
        members(W.GetWatch('surface'), {'Start', 'Stop', 'Reset', 'Restart', 'IsRunning', 'ElapsedMilliseconds'}, 'Stopwatch')
        W.Clear()

        local info = Client.Library.CachedBundleInfo()
        members(info, {'IsPermanet', 'TimeStamp', 'canClear', 'addModule', 'removeModule', 'belongModule', 'modules'},
                'CachedBundleInfo')
    )");
}

TEST_F(LuaSurfaceResourcesTest, TheBundleManagerWithAFailingLuaCallback) {
    source("lone/lone.txt", "lonely");
    pack("bundle sources/product/lone.asset\nfile lone/lone.txt\n");
    // Three groups load the same bundle. g1 passes a callback that raises an error; g2 uses the
    // form without a callback and subscribes next, completed and error handlers, of which next
    // raises an error; g3 is well behaved and shows that the errors before it do not stop a later
    // load. The callback form takes the function before the bundle list.
    check(R"(
        local M = Client.Library.AssetBundleManager
        members(M, {'Instance', '__MNSF', '__MAX_LIFE_TIME', 'm_NeedSaveBundleNameList'}, 'AssetBundleManager')
        local mgr = M.Instance
        members(mgr, {'LoadConfigAsync', 'LoadConfig', 'LoadBundles', 'IsInitialized', 'CheckRSABundles', 'GetCachedBundle',
                      'AddBundleGroup', 'AddDepsGroup', 'AddBundlesGroup', 'UnloadBundles', 'AddItemToZeroRefBundlesList',
                      'RemoveItemFormZeroRefBundlesList', 'UnloadAssetBundle', 'UnloadZeroRefBundles', 'AutoReleaseLateUpdate',
                      'ModuleUpdate', 'ModuleLateUpdate', 'ModuleFixedUpdate', 'OnShutdown', 'OnRestart', 'Initialize',
                      'DeInit', 'IsInit', 'Priority', 'ShutDownPriority', 'RestartPriority', 'EnableUpdate', 'EnableRestart',
                      'DownBundlePath'}, 'bundle manager')
        mgr:LoadBundles('g1', function() error('finish callback fails') end, {'sources/product/lone.asset'})
        mgr:LoadBundles('g2', {'sources/product/lone.asset'}):Subscribe(
            function(b) error('next handler fails') end,
            function() completed = true end,
            function(e) failed = e end)
        mgr:LoadBundles('g3', function() third = true end, {'sources/product/lone.asset'})
    )");
    // Only the completed handler of g2 and the callback of g3 set flags, so these two are what can
    // be waited for.
    ASSERT_TRUE(pump([&] { return globals().get<bool>("completed") && globals().get<bool>("third"); }));
    // The two failures are logged under different prefixes, one for a plain callback and one for a
    // subscribed handler, and each is logged once.
    EXPECT_EQ(m_log->count(LogLevel::Error, "AssetBundleManager.LoadBundles callback: surface:"), 1);
    EXPECT_EQ(m_log->count(LogLevel::Error, "AssetBundleObservable handler: surface:"), 1);
    // An error raised inside the next handler is not passed to the subscriber's own error handler;
    // completed still runs, as the wait above has shown.
    EXPECT_TRUE(globals().get<engine::lua::LuaRef>("failed").isNil());
    // A group keeps its hold on the bundle even if its callback failed. The holders are expected
    // in the order of the calls.
    EXPECT_EQ(holders("sources/product/lone.asset"), (std::vector<std::string>{"g1", "g2", "g3"}));
}

TEST_F(LuaSurfaceResourcesTest, TheAssetManagerPanelsAndStringTable) {
    // The game has to be packed and booted first, because 'hello' is an asset name that is looked
    // up in the map loaded by boot.
    packGame();
    boot();
    // 'hello' is loaded in three ways: by an observable for g1 whose next handler raises an error,
    // by a failing callback for g2, and for the current group, which takes no group argument and
    // uses the name set just before, 'cur'. Subscribe is given nil as its error handler here, so a
    // nil handler has to be accepted.
    check(R"(
        local AM = Client.Library.AssetManager
        members(AM, {'Instance', 'ExternalPath', '__DELIMITER_MAP', '__FOLDER_BUILD_BY_FILE', '__EXTENSTION_TXT',
                     '__EXTENSTION_PB'}, 'AssetManager')
        local am = AM.Instance
        members(am, {'LoadAssets', 'LoadAssets4CurGroup', 'GetCurrentGroupName', 'SetCurrentGroupName', 'LoadConfig',
                     'LoadAssetMap', 'GetLoadTaskID', 'RecycleTaskID', 'BuildAssetMap', 'IsAtlasBundle',
                     'GetEditorAssetPath', 'CacheAsset', 'GetCachedAsset', 'GetCachedAudioClip', 'GetCachedSprite',
                     'GetCachedGameObject', 'GetCachedMaterial', 'GetCachedTextAsset', 'GetCachedTexture2D',
                     'AddAssetBundleGroup', 'UnloadAssets', 'CheckCacheAssets', 'UnloadUnusedAssets', 'DeInit',
                     'LoadAssetsImmediately', 'LoadLua', 'ModuleUpdate', 'ModuleLateUpdate', 'ModuleFixedUpdate',
                     'OnShutdown', 'OnRestart', 'Initialize', 'Priority', 'ShutDownPriority', 'RestartPriority',
                     'EnableUpdate', 'EnableRestart'}, 'asset manager')
        local obs = am:LoadAssets('g1', {'hello'})
        members(obs, {'TaskId', 'Subscribe'}, 'AssetObservable')
        obs:Subscribe(function(a) error('asset handler fails') end, function() done = true end, nil)
        am:LoadAssets('g2', function() error('asset callback fails') end, {'hello'})
        am:SetCurrentGroupName('cur')
        am:LoadAssets4CurGroup(function() curDone = true end, {'hello'})

        local UI = Client.Library.ResourcesUIManager
        members(UI, {'instance', '__PATH_PREFABS', '__PREFAB_CANVAS', '__PATH_CANVAS'}, 'ResourcesUIManager')
        members(UI.instance, {'LoadDefaultCanvas', 'GetDefaultCanvas', 'DestroyDefaultCanvas', 'ShowUI', 'CloseUI',
                              'IsUIExist'}, 'panel manager')
        local L = Client.Library.LocalResManager
        members(L, {'Instance', '__LOCALRES_CFG'}, 'LocalResManager')
        members(L.Instance, {'Init', 'TryGetLangStr'}, 'string table')
        assert(L.Instance:TryGetLangStr('__NO_SUCH_KEY') == '__NO_SUCH_KEY', 'a key it does not have answers itself')
    )");
    // The three loads end in any order: wait for all of them, the failing callback's log included.
    ASSERT_TRUE(pump([&] {
        // The callback of g2 raises its error before it could set a flag, so its log entry is the
        // only sign that this load has ended.
        return globals().get<bool>("done") && globals().get<bool>("curDone") &&
               m_log->count(LogLevel::Error, "AssetManager.LoadAssets callback: surface:") > 0;
    }));
    EXPECT_EQ(m_log->count(LogLevel::Error, "AssetObservable handler: surface:"), 1);
    // The wait above stops at one or more entries; this makes sure that the callback was not run
    // twice.
    EXPECT_EQ(m_log->count(LogLevel::Error, "AssetManager.LoadAssets callback: surface:"), 1);
    auto holders = assetHolders("hello");
    std::sort(holders.begin(), holders.end()); // groups join as their loads end
    // Both groups with failing handlers hold the asset like the one that succeeded; "cur" comes
    // first only because of the sort.
    EXPECT_EQ(holders, (std::vector<std::string>{"cur", "g1", "g2"}));
}

} // namespace
