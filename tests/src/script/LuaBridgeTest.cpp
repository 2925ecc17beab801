// The Lua bridge: the bridge script in its own table falling back to the
// globals, CallLua with its one argument and its answers, errors at the
// boundary, and the game-run flow of Init, "EnterGame" and restart.
#include "support/framework/LuaHostFixture.h"

#include "core/VESKBaseComponent.h"
#include "platform/NativeDataWrapper.h"
#include "platform/SDKHelper.h"
#include "script/MemoryManager.h"

#include "engine/core/Log.h"

using namespace Client::Library;
using engine::LogLevel;
using vesk::testing::LuaHostTest;

namespace {

const char* kBridge = R"(
loads = (loads or 0) + 1
bridgeLocal = 'in the bridge table'
function EnterGame(arg) entered = { n = select('#', arg), arg = arg } end
function OnNativeCall(text) lastNative = text end
function GetLanguage() return 'zh-CN' end
function GetLocalStr(key) return 'text of ' .. key end
function GetServerErrorLocalStr(key) return 'error ' .. key end
function GetAppDataVersion() return 42 end
function Many() return 1, nil, 'three' end
function Nothing() end
function Fails(arg) local t = nil return t.field end
function Reenter() return Client.Library.LuaBridge.CallLua('GetLocalStr', 'inner')[1] end
)";

class LuaBridgeTest : public LuaHostTest {
protected:
    // The host ready with the scripts folder, then the bridge loaded.
    std::shared_ptr<LuaBridge> initBridge() {
        // The bridge reads its script through the host, so the host must be ready first. A test
        // that wants a loaded bridge has to write LuaBridge.lua before it calls this.
        initHost();
        auto bridge = LuaBridge::Instance();
        bridge->Init();
        return bridge;
    }
};

TEST_F(LuaBridgeTest, CallLuaBeforeInitAnswersTheEmptyTextAndLoadsNothing) {
    auto r = LuaBridge::CallLua("EnterGame");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ToText(), "");
    EXPECT_FALSE(r[0].IsNil());
    // Checked before Instance() is called below, since that call could create the singleton itself
    // and hide the answer.
    EXPECT_TRUE(LuaBridge::Inited()) << "the call made the bridge singleton";
    EXPECT_FALSE(LuaBridge::Instance()->IsLoaded());
    EXPECT_FALSE(LuaHelper::Inited()) << "no environment was made";
}

TEST_F(LuaBridgeTest, InitRunsTheBridgeScriptInItsOwnTable) {
    script("LuaBridge.lua", kBridge);
    auto bridge = initBridge();
    EXPECT_TRUE(bridge->IsLoaded());
    EXPECT_EQ(asked, std::vector<std::string>{"LuaBridge.lua"});
    auto global = LuaHelper::Instance()->Global();
    EXPECT_TRUE(global.get<engine::lua::LuaRef>("bridgeLocal").isNil()) << "the script's globals stay in its table";
    // rawGet skips the metatable, so a value that came from the globals through __index would not
    // pass here.
    EXPECT_EQ(bridge->ScriptEnv().rawGet<std::string>("bridgeLocal"), "in the bridge table");
    check(R"(
        local B = Client.Library.LuaBridge
        assert(B.__LUA_BRIDGE == 'LuaBridge' and B.__FILE_BRIDGE == 'LuaBridge.lua')
    )");
    // "self" is the bridge object; reads fall back to the globals.
    script("Probe.lua", "return self, type(print), getmetatable(_ENV).__index == _G");
    // LoadFile calls back before it returns, so results is filled in time for the checks.
    // Dereferencing r relies on Probe.lua existing and not being empty; a missing file would come
    // without results.
    std::vector<engine::lua::LuaRef> results;
    LuaHelper::Instance()->LoadFile(bridge->ScriptEnv(), "Probe.lua",
                                    [&](bool, const std::optional<LuaHelper::Results>& r) { results = *r; });
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].as<std::shared_ptr<LuaBridge>>(), bridge);
    EXPECT_EQ(results[1].as<std::string>(), "function");
    EXPECT_TRUE(results[2].as<bool>());
}

// The leading @ tells Lua to show the rest of the chunk name as it stands, which is why errors
// read "LuaBridge:2:" and do not quote a piece of the source.
TEST_F(LuaBridgeTest, TheScriptChunkIsNamedLuaBridge) {
    script("LuaBridge.lua", "function Where() return debug.getinfo(1, 'S').source end");
    initBridge();
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("Where")), "@LuaBridge");
}

TEST_F(LuaBridgeTest, CallLuaPassesExactlyOneArgumentAndReturnsTheResults) {
    script("LuaBridge.lua", kBridge);
    auto bridge = initBridge();
    auto env = bridge->ScriptEnv();

    LuaBridge::CallLua("EnterGame");
    EXPECT_EQ(env.rawGet<engine::lua::LuaTable>("entered").get<int>("n"), 1) << "nil is one argument";
    EXPECT_TRUE(env.rawGet<engine::lua::LuaTable>("entered").get<engine::lua::LuaRef>("arg").isNil());
    LuaBridge::CallLua("EnterGame", "payload");
    EXPECT_EQ(env.rawGet<engine::lua::LuaTable>("entered").get<std::string>("arg"), "payload");

    LuaBridge::CallLua("OnNativeCall", "Login*{\"uid\":1}");
    EXPECT_EQ(env.rawGet<std::string>("lastNative"), "Login*{\"uid\":1}");

    struct Case {
        const char* name;
        std::optional<std::string> arg;
        const char* text;
    };
    // ResultText turns the number 42 into "42". An undefined function and one that raises an error
    // both come out as an empty text, so a caller cannot tell them apart by the text alone.
    const Case cases[] = {
        {"GetLanguage", std::nullopt, "zh-CN"},
        {"GetLocalStr", "__STR_CONNECT_ERROR", "text of __STR_CONNECT_ERROR"},
        {"GetServerErrorLocalStr", "811", "error 811"},
        {"GetAppDataVersion", std::nullopt, "42"},
        {"NotDefined", "x", ""},
        {"GetLocalStr", std::nullopt, ""}, // a Lua error: '..' on nil
    };
    for (const auto& c : cases) EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua(c.name, c.arg)), c.text) << c.name;

    // A nil between two values keeps its place, so the list has three entries with the nil at
    // index 1.
    auto many = LuaBridge::CallLua("Many");
    ASSERT_EQ(many.size(), 3u);
    EXPECT_EQ(many[0].ToText(), "1");
    EXPECT_TRUE(many[1].IsNil());
    EXPECT_EQ(many[2].ToText(), "three");
    // A function that returns nothing gives an empty list, unlike a missing function, which gives
    // one empty text. There is no r[0] to read in this case; ResultText copes with both.
    EXPECT_TRUE(LuaBridge::CallLua("Nothing").empty());
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("Nothing")), "");
}

TEST_F(LuaBridgeTest, AGlobalFunctionIsFoundThroughTheTable) {
    // A comment is enough to count as loaded; an empty file would leave the bridge unloaded, and
    // the global would not be looked up.
    script("LuaBridge.lua", "-- defines nothing");
    initBridge();
    check("function GetLanguage() return 'from a global' end");
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("GetLanguage")), "from a global");
    // A value that is not a function counts as no function.
    check("NotAFunction = 5");
    auto r = LuaBridge::CallLua("NotAFunction");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ToText(), "");
}

TEST_F(LuaBridgeTest, ALuaErrorInTheCalledFunctionIsLoggedAndAnswersTheEmptyText) {
    script("LuaBridge.lua", kBridge);
    initBridge();
    LuaBridge::Results r;
    EXPECT_NO_THROW(r = LuaBridge::CallLua("Fails", "a"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ToText(), "");
    auto errors = m_log->messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("LuaBridge.CallLua Fails: LuaBridge:"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("attempt to index a nil value"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("LuaBridge:12: in function"), std::string::npos) << errors[0];
    // The bridge goes on working.
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("GetLanguage")), "zh-CN");
}

TEST_F(LuaBridgeTest, ScriptsCallTheBridgeAndGetATable) {
    script("LuaBridge.lua", kBridge);
    initBridge();
    // The path is CallLua to Reenter, back through CallLua to GetLocalStr with 'inner', and out
    // again, so a call may start while another is still running.
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("Reenter")), "text of inner");
    // Scripts get the results as a table counted from 1, where the nil of Many leaves a hole at
    // r[2]. The b:Init() at the end must not run the script again; the check of loads afterwards
    // confirms it.
    check(R"(
        local B = Client.Library.LuaBridge
        local r = B.CallLua('Many')
        assert(r[1] == 1 and r[2] == nil and r[3] == 'three')
        local missing = B.CallLua('Missing', 'x')
        assert(#missing == 1 and missing[1] == '')
        assert(B.CallLua('GetLocalStr', 'k')[1] == 'text of k')
        local b = B.Instance
        assert(b.Priority == 0 and b.EnableUpdate == false and b.EnableRestart == false)
        b:Init() -- loaded: nothing happens
    )");
    EXPECT_EQ(LuaBridge::Instance()->ScriptEnv().rawGet<int>("loads"), 1);
}

TEST_F(LuaBridgeTest, ASecondInitDoesNotRunTheScriptAgain) {
    script("LuaBridge.lua", kBridge);
    auto bridge = initBridge();
    bridge->Init();
    EXPECT_EQ(bridge->ScriptEnv().rawGet<int>("loads"), 1);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(LuaBridgeTest, AMissingOrEmptyBridgeScriptLeavesTheBridgeUnloaded) {
    // The null entry stands for a file that does not exist. Both passes must end the same way:
    // unloaded and with no script table.
    for (const char* text : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        // The first pass leaves a loaded bridge and a live environment, so both singletons are
        // dropped to start the next one from nothing.
        LuaHelper::ResetForTests();
        LuaBridge::ResetSingletonForTests();
        if (text) script("LuaBridge.lua", text);
        auto bridge = initBridge();
        EXPECT_FALSE(bridge->IsLoaded());
        EXPECT_TRUE(bridge->ScriptEnv().isNil());
        check("function GetLanguage() return 'global' end");
        EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("GetLanguage")), "") << "unloaded: no lookup at all";
        // A later Init finds the file.
        script("LuaBridge.lua", kBridge);
        // This works because the host does not keep empty answers: the file is asked for again
        // instead of being answered from the cache.
        bridge->Init();
        EXPECT_TRUE(bridge->IsLoaded());
        EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("GetLanguage")), "zh-CN");
        // Without this the second pass would find the script left by the first and load it.
        std::filesystem::remove(m_scripts + "/LuaBridge.lua");
    }
}

TEST_F(LuaBridgeTest, AnErrorInTheBridgeScriptIsLoggedAndTheBridgeStaysLoaded) {
    script("LuaBridge.lua", "function GetLanguage() return 'early' end\nerror('bridge broken')\nfunction Late() end");
    auto bridge = initBridge();
    EXPECT_EQ(m_log->count(LogLevel::Error, "LuaBridge:2: bridge broken"), 1);
    EXPECT_EQ(m_log->count(LogLevel::Error, "stack traceback:"), 1);
    EXPECT_TRUE(bridge->IsLoaded());
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("GetLanguage")), "early");
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("Late")), "");
    bridge->Init();
    EXPECT_EQ(asked.size(), 1u) << "a later Init does nothing until DeInit";
}

TEST_F(LuaBridgeTest, DeInitDropsTheTableAndDisposesOfTheEnvironment) {
    script("LuaBridge.lua", kBridge);
    auto bridge = initBridge();
    bridge->DeInit();
    EXPECT_FALSE(bridge->IsLoaded());
    EXPECT_EQ(LuaBridge::ResultText(LuaBridge::CallLua("GetLanguage")), "");
    // The script table went at once, but the host goes on reading as initialised until one second
    // of game time has passed.
    EXPECT_TRUE(LuaHelper::Instance()->IsInit());
    advance(1.0);
    EXPECT_FALSE(LuaHelper::Instance()->IsInit());
    // DeInit while unloaded still starts the host's disposal.
    LuaHelper::Instance()->Init();
    // The host alone was started again, so the bridge is still unloaded here. DeInit must reach
    // the host all the same, which gives up its environment at once.
    bridge->DeInit();
    EXPECT_EQ(LuaHelper::Instance()->Env(), nullptr);
    advance(1.0);
    EXPECT_FALSE(LuaHelper::Instance()->IsInit());
}

TEST_F(LuaBridgeTest, TheGameRunFlowEntersAndLeavesTheGame) {
    script("LuaBridge.lua", kBridge);
    auto host = initHost();
    auto bridge = LuaBridge::Instance();
    bridge->Init();
    LuaBridge::CallLua("EnterGame");
    EXPECT_FALSE(bridge->ScriptEnv().rawGet<engine::lua::LuaRef>("entered").isNil());
    // Leaving: OnRestart, then frames until the host reads not initialised.
    bridge->OnRestart();
    int frames = 0;
    while (host->IsInit() && frames < 100) {
        tick(0.1);
        ++frames;
    }
    EXPECT_FALSE(host->IsInit());
    EXPECT_GE(frames, 10) << "at least one second of game time";
    // Ten steps of 0.1 can add up to just under 1 in floating point, so an eleventh frame is
    // allowed.
    EXPECT_LE(frames, 11);
}

TEST_F(LuaBridgeTest, TheBridgeIsAModuleWithoutFrameWork) {
    auto bridge = LuaBridge::Instance();
    EXPECT_EQ(bridge->Priority(), 0);
    EXPECT_FALSE(bridge->EnableUpdate());
    EXPECT_FALSE(bridge->EnableRestart());
    script("LuaBridge.lua", kBridge);
    initHost();
    bridge->Init();
    bridge->OnShutdown();
    EXPECT_FALSE(bridge->IsLoaded());
}

TEST_F(LuaBridgeTest, ThePlatformServicesReachTheBridgeAndTheHost) {
    script("LuaBridge.lua", kBridge);
    auto bridge = initBridge();
    // The number comes from the script's GetAppDataVersion, by way of the bridge, and arrives as
    // text.
    EXPECT_EQ(NativeDataWrapper::AppDataVersion(), "42");
    auto* sdk = SDKHelper::Instance();
    ASSERT_NE(sdk, nullptr);
    // The outer stars and the "Call" ending are taken off before the text reaches the script's
    // OnNativeCall, which is why lastNative starts with "Login*".
    sdk->OnNativeCall("*LoginCall*{\"uid\":7}*");
    EXPECT_EQ(bridge->ScriptEnv().rawGet<std::string>("lastNative"), "Login*{\"uid\":7}");
    // The table is garbage as soon as it is made, so its __gc handler sets collected when a
    // collection runs; FreeMemory has to bring that about within the call.
    check("collected = false; setmetatable({}, { __gc = function() collected = true end })");
    MemoryManager::FreeMemory(true, false);
    EXPECT_TRUE(LuaHelper::Instance()->Global().get<bool>("collected"));
    SDKHelper::ResetSingletonForTests();
}

TEST_F(LuaBridgeTest, TheServicesBelowLoseTheBridgeWhenItGoes) {
    script("LuaBridge.lua", kBridge);
    {
        // This local pointer is an owner too. The block ends its life, so the checks after it see
        // the bridge really destroyed.
        auto bridge = initBridge();
        EXPECT_EQ(ILuaEntryCaller::Installed(), bridge.get());
        EXPECT_EQ(NativeDataWrapper::AppDataVersion(), "42");
        // The last owners let go: the singleton, the module registry and the
        // script's "self" in the Lua environment.
        LuaBridge::ResetSingletonForTests();
        Client::Library::Base::VESKBaseComponent::ResetRegistry();
        LuaHelper::ResetForTests();
    }
    EXPECT_EQ(ILuaEntryCaller::Installed(), nullptr) << "withdrawn with the bridge";
    EXPECT_EQ(ILuaEntryCaller::Call("GetAppDataVersion"), ILuaEntryCaller::TextResults{std::string()})
        << "the answer of no bridge";
}

} // namespace
