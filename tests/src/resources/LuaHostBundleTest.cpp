// The Lua host over real bundles: script files packed by the packer into the
// encrypted script bundles, decoded with a key made by openssl, loaded under
// the group "lua" and read through the asset manager; the bridge entered and
// left as the game-run state does, modules required by mapped names, and a
// protobuf schema made by protoc read from the bundle and used from Lua.
#include "AssetTestUtil.h"

#include "ScriptKeys.h"

#include "support/framework/LuaHostFixture.h"

#include "script/LuaBridge.h"
#include "script/LuaHelper.h"

#include "engine/core/Log.h"
#include "engine/lua/Lua.h"

using namespace res_test;
using engine::LogLevel;

namespace {

// Packs three Lua scripts and a protobuf schema into bundles, boots over them, then calls bridge
// functions and compares their text results and the logged errors. packAndBoot has to finish
// before LuaBridge's Init, because Init looks for its script in the group "lua", which the last
// step of packAndBoot fills. A script error does not reach the tests as an exception: it shows as
// an empty result and a log entry, so both are checked. The last test packs the game without the
// scripts and follows the path where Init finds nothing to run.
const std::string kKeyHex = "00112233445566778899aabbccddeeff";

// The two require calls outside and inside EnterGame map dots to slashes and add ".lua":
// 'ui.main.login' is read from ui/main/login.lua, and 'x.lua' from x/lua.lua, not from a file
// x.lua. The first one runs while the chunk itself loads, so login must be in the bundle before
// Init.
const char* kBridgeScript = R"(
local login = require('ui.main.login')
function EnterGame(arg)
    entered = { arg = arg, login = login.name, odd = require('x.lua'), n = select('#', arg) }
end
function GetLanguage() return 'zh-CN' end
function GetLocalStr(key) return login.greet(key) end
function MissingModule() return require('no.such.module') end
function UseSchema()
    local pb = require('pb')
    local schema = Client.Library.LuaHelper.Instance:ReadFile('proto/game.pb')
    assert(pb.load(schema))
    local bytes = pb.encode('game.Hero', { name = '阿明', level = 7, tags = { 'fast', 'brave' } })
    local hero = pb.decode('game.Hero', bytes)
    return hero.name, hero.level, #hero.tags, #bytes
end
)";

const char* kProto = R"(
syntax = "proto2";
package game;
message Hero {
    optional string name = 1;
    optional int32 level = 2;
    repeated string tags = 3;
}
)";

class LuaHostBundleTest : public AssetTest, public vesk::testing::LuaHost {
protected:
    // The game's bundles plus the scripts in the encrypted script bundles;
    // the schema compiled by protoc. Then the boot's loads: manifest, map,
    // and the script bundles under the group "lua".
    void packAndBoot(const std::string& bridge = kBridgeScript) {
        source("scripts/bridge.lua.bytes", bridge);
        source("scripts/login.lua.bytes", "return { name = 'login', greet = function(k) return 'text of ' .. k end }");
        source("scripts/odd.lua.bytes", "return 'x/lua.lua'");
        source("proto/game.proto", kProto);
        // protoc writes its output beside the .proto file, under src/, where the pack layout below
        // picks it up as proto/game.pb.bytes. The ASSERT macros return without a value, so this
        // helper has to stay void.
        ASSERT_EQ(vesk::testing::runCommand("protoc --proto_path=" + quote(m_dir.file("src/proto")) +
                                            " --descriptor_set_out=" + quote(m_dir.file("src/proto/game.pb.bytes")) +
                                            " " + quote(m_dir.file("src/proto/game.proto"))),
                  0);
        const std::string code = ResourceSettings::LuaBundleNames::CODE;
        const std::string data = ResourceSettings::LuaBundleNames::DATA;
        // The name in each row must equal the "as" name given to the packer below; a script is
        // asked for by this name, not by its source file name.
        gameSources(std::string(kAssetMap) + "LuaBridge.lua,,0,sources/product/lua/luacode\n"
                                             "ui/main/login.lua,,0,sources/product/lua/luacode\n"
                                             "x/lua.lua,,0,sources/product/lua/luacode\n"
                                             "proto/game.pb,,0,sources/product/lua/luadata\n");
        pack(std::string(kGameLayout) + "bundle " + code + "\nfile scripts/bridge.lua.bytes as LuaBridge.lua\n" +
                 "file scripts/login.lua.bytes as ui/main/login.lua\nfile scripts/odd.lua.bytes as x/lua.lua\n" +
                 "bundle " + data + "\nfile proto/game.pb.bytes as proto/game.pb\n",
             "--mode none --script-key-hex " + kKeyHex);
        // The hex key is the same one the packer got. The decoder needs it before the script
        // bundles are loaded at the end.
        const BundleKey& key = sharedBundleKey(kKeyHex);
        RSADecoder::Instance()->ResetXxKey(key.privateKeyXml, key.encryptedKey);
        boot();
        ASSERT_TRUE(load("lua", std::vector<std::string>{code, data})->completed);
    }
    engine::lua::LuaTable scriptEnv() { return LuaBridge::Instance()->ScriptEnv(); }
};

TEST_F(LuaHostBundleTest, TheGameRunStateEntersAndLeavesThroughTheBridge) {
    packAndBoot();
    auto bridge = LuaBridge::Instance();
    bridge->Init();
    ASSERT_TRUE(bridge->IsLoaded());
    LuaBridge::CallLua("EnterGame");
    auto entered = scriptEnv().rawGet<engine::lua::LuaTable>("entered");
    EXPECT_EQ(entered.get<std::string>("login"), "login") << "ui.main.login read from ui/main/login.lua";
    EXPECT_EQ(entered.get<std::string>("odd"), "x/lua.lua");
    // select('#', arg) counts one expression even when arg is nil, so n is 1 for a call without
    // arguments.
    EXPECT_EQ(entered.get<int>("n"), 1);
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("GetLanguage")), "zh-CN");
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("GetLocalStr", "__STR_DOWNLOADING")),
              "text of __STR_DOWNLOADING");
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("GetServerErrorLocalStr", "811")), "") << "not defined";
    // The sources read stay cached under the group "lua".
    EXPECT_EQ(assetHolders("ui/main/login.lua"), std::vector<std::string>{"lua"});

    bridge->OnRestart();
    int frames = 0;
    // OnRestart does not stop the host at once, so frames are run until it goes down; the limit of
    // 100 ends the loop if it never does.
    while (LuaHelper::Instance()->IsInit() && frames < 100) {
        frame(0.1);
        ++frames;
    }
    EXPECT_FALSE(LuaHelper::Instance()->IsInit());
    // 10 or 11 frames of 0.1 s are 1.0 to 1.1 s; the extra frame leaves room for rounding, as 0.1
    // has no exact binary form.
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 11);
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

TEST_F(LuaHostBundleTest, AMissingModuleRaisesLuasErrorNamingIt) {
    packAndBoot();
    LuaBridge::Instance()->Init();
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("MissingModule")), "");
    auto errors = m_log->messages(LogLevel::Error);
    // Exactly one entry, checked fatally because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("module 'no.such.module' not found"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no script 'no/such/module.lua' from the script loader"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos);
}

TEST_F(LuaHostBundleTest, AProtobufSchemaFromTheBundleIsUsedFromLua) {
    packAndBoot();
    LuaBridge::Instance()->Init();
    auto r = LuaBridge::CallLua("UseSchema");
    // A failed assert or pb call in the script would return fewer values, so the size is checked
    // before indexing and the first logged error is printed.
    ASSERT_EQ(r.size(), 4u) << (m_log->messages(LogLevel::Error).empty() ? "" : m_log->messages(LogLevel::Error)[0]);
    EXPECT_EQ(r[0].ToText(), "阿明");
    EXPECT_EQ(r[1].ToText(), "7");
    EXPECT_EQ(r[2].ToText(), "2");
    EXPECT_EQ(r[3].ToText(), "23") << "name 2+6 bytes, level 2, two tags 2+4 and 2+5";
}

TEST_F(LuaHostBundleTest, WithoutTheScriptBundlesTheBridgeStaysUnloaded) {
    packGame();
    boot();
    auto bridge = LuaBridge::Instance();
    bridge->Init();
    EXPECT_FALSE(bridge->IsLoaded()) << "LuaBridge.lua is not in the group \"lua\"";
    // The host and the bridge script have separate states: the host is up although there was no
    // script to run, and calling into it gives empty text without an error.
    EXPECT_TRUE(LuaHelper::Instance()->IsInit());
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("EnterGame")), "");
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

} // namespace
