// Lua sources read out of the encrypted script bundles of group "lua", and
// the asset manager reached from Lua scripts.
#include "AssetTestUtil.h"

#include "ScriptKeys.h"

#include "support/engine/LuaScripts.h"

#include "engine/lua/Lua.h"

using namespace res_test;

namespace {

// Goes both to the packer and to the key that the decoder is given, so the two sides agree;
// changing it in one place alone would leave the script bundles unreadable.
const std::string kKeyHex = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

class AssetLuaTest : public AssetTest, public vesk::testing::LuaStateScripts {
protected:
    // The game's bundles plus the script bundles, and the key installed.
    void packWithScripts() {
        // The added map lines give a name, an extension, a flag and the bundle path. The names
        // carry .lua themselves, so their extension column is empty. An image is placed in the
        // code bundle under the name pic, to have something there that is mapped and present but
        // no text.
        gameSources(std::string(kAssetMap) + "main.lua,,0,sources/product/lua/luacode\n"
                                             "empty.lua,,0,sources/product/lua/luacode\n"
                                             "pic,,0,sources/product/lua/luacode\n"
                                             "data.lua,,0,sources/product/lua/luadata\n");
        source("lua/main.lua.bytes", "return 'main'");
        source("lua/empty.lua.bytes", "");
        bundle_test::makePng(m_dir.file("src/lua/pic.png"), 1, 1);
        source("lua/data.lua.bytes", "return {}");
        // Code and data go into two bundles, so a test can load one and leave the other out.
        pack(std::string(kGameLayout) + "bundle " + ResourceSettings::LuaBundleNames::CODE +
                 "\nfile lua/main.lua.bytes\nfile lua/empty.lua.bytes\nfile lua/pic.png\n"
                 "bundle " +
                 ResourceSettings::LuaBundleNames::DATA + "\nfile lua/data.lua.bytes\n",
             "--mode none --script-key-hex " + kKeyHex);
        const BundleKey& key = sharedBundleKey(kKeyHex);
        // The decoder is a singleton, so the key set here serves the manager's own reads; it has
        // to be in place before a script bundle is read.
        RSADecoder::Instance()->ResetXxKey(key.privateKeyXml, key.encryptedKey);
    }
    static std::string text(const std::optional<AssetManager::Bytes>& b) {
        // Keeps a result of nothing apart from an empty one, which both would otherwise print as
        // an empty string.
        return b ? std::string(b->begin(), b->end()) : "<none>";
    }
};

TEST_F(AssetLuaTest, LuaSourcesComeFromTheLuaGroupsBundlesAndMissingOnesAreNotFound) {
    packWithScripts();
    boot();
    EXPECT_EQ(am->LoadLua("main.lua"), AssetManager::Bytes{}) << "the script bundle is not loaded yet: an empty array";
    // The code bundle is named by itself, so the data bundle stays out and data.lua can serve
    // below as a source whose bundle is not loaded.
    ASSERT_TRUE(load("lua", std::vector<std::string>{ResourceSettings::LuaBundleNames::CODE})->completed);

    EXPECT_EQ(text(am->LoadLua("main.lua")), "return 'main'");
    EXPECT_EQ(assetHolders("main.lua"), std::vector<std::string>{"lua"}) << "cached under group lua";
    // An empty source gives the same value as a missing one, an array without bytes, so a caller
    // cannot tell the two apart by the result.
    auto empty = am->LoadLua("empty.lua");
    ASSERT_TRUE(empty.has_value()) << "an empty source is found";
    EXPECT_TRUE(empty->empty());
    // A missing source is an empty array, never nothing (nothing means that
    // scripts are not read from bundles).
    EXPECT_EQ(am->LoadLua("missing.lua"), AssetManager::Bytes{}) << "no map entry";
    EXPECT_EQ(am->LoadLua("data.lua"), AssetManager::Bytes{}) << "its bundle is not loaded";
    EXPECT_EQ(am->LoadLua("pic"), AssetManager::Bytes{}) << "not a text asset";
    EXPECT_EQ(am->LoadLua("ghost"), AssetManager::Bytes{}) << "mapped, not in its bundle";

    // The source was cached under group lua by LoadLua itself, so that group's unload is what
    // drops it.
    am->UnloadAssets("lua");
    EXPECT_FALSE(am->FindCachedAsset("main.lua")) << "unloading group lua drops the source";
}

TEST_F(AssetLuaTest, ScriptsLoadByGroupAndReachEveryOfferedMember) {
    packWithScripts();
    boot();
    ASSERT_TRUE(load("lua", std::vector<std::string>{ResourceSettings::LuaBundleNames::CODE})->completed);
    // The names taskId, got, done, finished, curDone, failure and id are written without local on
    // purpose: the callbacks run after this chunk has ended, the C++ side reads some of these
    // values, and the second script reads got. To Lua the byte arrays of LoadLua appear as
    // strings, and a missing source as an empty one.
    check(R"(
        local AM = Client.Library.AssetManager
        assert(AM.__DELIMITER_MAP == "," and AM.__FOLDER_BUILD_BY_FILE == "/bg")
        assert(AM.__EXTENSTION_TXT == ".txt" and AM.__EXTENSTION_PB == ".bytes")
        assert(AM.ExternalPath == "")
        local am = AM.Instance
        assert(am.Priority == 0 and am.ShutDownPriority == 0 and not am.EnableUpdate and not am.EnableRestart)
        assert(am:IsAtlasBundle("sources/product/ui/atlas.asset"))
        assert(am:GetEditorAssetPath("x", "sources/product/bg/forest") == "Assets/sources/product/bg/forest")
        assert(am:LoadLua("main.lua") == "return 'main'")
        assert(am:LoadLua("empty.lua") == "")
        assert(am:LoadLua("missing.lua") == "")
        assert(am:LoadLua("pic") == "")
        assert(am:LoadAssetsImmediately("main.lua", "lua").text == "return 'main'")
        local obs = am:LoadAssets("lg", {"hello", "click", "Panel"})
        taskId = obs.TaskId
        got = {}
        obs:Subscribe(function(a) got[#got + 1] = a.name end, function() done = true end, function(e) err = e end)
        am:LoadAssets("cb", function() finished = true end, {"glow"})
        am:SetCurrentGroupName("cur")
        assert(am:GetCurrentGroupName() == "cur")
        am:LoadAssets4CurGroup(function() curDone = true end, {"frame", "a"})
        am:LoadAssets("bad", {"nope"}):Subscribe(nil, nil, function(e) failure = e end)
        id = am:GetLoadTaskID()
        am:RecycleTaskID(id)
    )");
    // The script only starts its loads, so frames are run until all four have reported: three by a
    // completion and one, for the unmapped name, by an error. The error is read as an optional
    // because it is nil until its handler has run.
    ASSERT_TRUE(pump([&] {
        return lua().global<bool>("done") && lua().global<bool>("finished") && lua().global<bool>("curDone") &&
               lua().global<std::optional<std::string>>("failure").has_value();
    }));
    EXPECT_EQ(lua().global<std::string>("failure"), "Asset map record not found:nope");
    // The delivered names are sorted first, since they come from different bundles in no promised
    // order; the capital P sorts before small letters. The later part traces one asset through two
    // groups: hello is held by lg and other, survives the unload of lg, and goes when other is
    // checked. The group has to be added to both the cached asset and its bundle, which are
    // separate calls.
    check(R"(
        local am = Client.Library.AssetManager.Instance
        table.sort(got)
        assert(#got == 3 and got[1] == "Panel" and got[2] == "click" and got[3] == "hello", table.concat(got, ","))
        assert(am:GetCachedTextAsset("hello").text == "hello world")
        assert(am:GetCachedAsset("hello").name == "hello")
        assert(am:GetCachedAudioClip("click").channels == 2)
        local glow = am:GetCachedMaterial("glow")
        assert(glow.name == "glow")
        glow.renderQueue = 3000
        assert(glow.renderQueue == 3000)
        glow:SetVector("_Dir", Engine.Vector4(1, 2, 3, 4))
        local v = glow:GetVector("_Dir")
        assert(v.x == 1 and v.w == 4)
        glow:SetColor("_Tint", Engine.Color(1, 0.5, 0, 1))
        assert(glow:GetColor("_Tint").g == 0.5)
        local r = Engine.Rect(0, 0, 4, 2)
        assert(r.center.x == 2 and r.center.y == 1)
        assert(am:GetCachedTexture2D("frame").name == "frame")
        local hero = am:GetCachedSprite("a")
        assert(hero.name == "a" and hero.pixelsPerUnit == 100 and hero.rect.width == 2, hero.pixelsPerUnit)
        assert(am:GetCachedGameObject("Panel") ~= nil)
        assert(am:GetCachedSprite("hello") == nil)
        am:CacheAsset(am:GetCachedAsset("hello"), "other")
        am:AddAssetBundleGroup("hello", "other")
        am:UnloadAssets("lg")
        assert(am:GetCachedTextAsset("hello") ~= nil, "still held by other")
        am:CheckCacheAssets("other")
        assert(am:GetCachedTextAsset("hello") == nil)
        am:UnloadUnusedAssets()
        am:BuildAssetMap("solo,.txt,1,sources/product/solo\n")
        assert(am:IsAtlasBundle("sources/product/solo.asset"))
        am:LoadConfig():Subscribe(function(v) mapped = v end, nil, nil)
    )");
    // The one-line map built at the end of the script is followed by a load of the real
    // configuration, and mapped is set when that load delivers its value.
    ASSERT_TRUE(pump([&] { return lua().global<bool>("mapped"); }));
    EXPECT_EQ(am->GetAssetBundleName("hello"), bundleOf("misc/text"));
    // Unloading lg and checking other leave the remaining groups alone. The frame asset was asked
    // for without naming a group and so took the current one.
    EXPECT_EQ(assetHolders("glow"), std::vector<std::string>{"cb"});
    EXPECT_EQ(assetHolders("frame"), std::vector<std::string>{"cur"});
    // The call returns while the clearing is still to come, so the state is checked at once and
    // the result after at most ten frames.
    check("Client.Library.AssetManager.Instance:DeInit()");
    EXPECT_TRUE(am->IsDeIniting());
    ASSERT_TRUE(pump([&] { return !am->IsDeIniting(); }, 10));
    EXPECT_EQ(am->AssetMapSize(), 0u);
}

} // namespace
