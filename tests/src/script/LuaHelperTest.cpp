// The Lua host: the loader's name mapping and byte cache, LoadFile with its
// callbacks and failures, text-only chunks, the tick and the collection, and
// the delayed disposal on the manual clock.
#include "support/framework/LuaHostFixture.h"

#include "core/VESKBaseComponent.h"

#include "engine/core/Log.h"

#include <algorithm>

using namespace Client::Library;
using engine::LogLevel;
using engine::lua::LuaError;
using engine::lua::LuaRef;
using engine::lua::LuaTable;
using vesk::testing::LuaHostTest;

namespace {

// Counts exact matches. The tests apply it to asked, the list of file names requested from the
// byte source, to tell a cached read from a new one.
int count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// ---- loader and cache ----

TEST_F(LuaHostTest, TheEnvironmentHasTheProtobufModulesBuiltIn) {
    initHost();
    // 300 needs nine bits and a varint byte carries seven, so it packs into two bytes and unpacks
    // to 300 again. Zigzag coding maps -1 to 1, which keeps small negative numbers short.
    auto r = run(R"(
        local pb, conv, buffer, slice = require "pb", require "pb.conv", require "pb.buffer", require "pb.slice"
        local io = require "pb.io"
        local b = buffer.new()
        b:pack("v", 300)
        return #b:result(), slice.new(b:result()):unpack("v"), conv.encode_sint32(-1), type(pb.encode), type(io.read)
    )");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].as<int>(), 2) << "300 is two varint bytes";
    EXPECT_EQ(r[1].as<int>(), 300);
    EXPECT_EQ(r[2].as<int>(), 1) << "zigzag of -1";
    EXPECT_EQ(r[3].as<std::string>(), "function");
    EXPECT_EQ(r[4].as<std::string>(), "function");
    EXPECT_TRUE(asked.empty()) << "built in, not read through the script loader";
}

TEST_F(LuaHostTest, RequireMapsEveryDotToASlashAndAppendsLua) {
    initHost();
    struct Case {
        const char* module;
        const char* file;
    };
    // Each dot is replaced on its own, with no tidying: a..b becomes a//b.lua and .lead becomes
    // /lead.lua. The suffix is added even when the name already ends in .lua, so x.lua asks for
    // x/lua.lua.
    const Case cases[] = {
        {"a.b", "a/b.lua"},     {"ui.main.login", "ui/main/login.lua"},
        {"x.lua", "x/lua.lua"}, {"plain", "plain.lua"},
        {"a..b", "a//b.lua"},   {".lead", "/lead.lua"},
    };
    for (const auto& c : cases) {
        script(c.file, std::string("return { file = '") + c.file + "', name = ... }");
        auto r = run(std::string("return require('") + c.module + "')");
        LuaTable t = r.at(0).asTable();
        EXPECT_EQ(t.get<std::string>("file"), c.file) << c.module;
        // require passes the module name as given to the chunk.
        EXPECT_EQ(t.get<std::string>("name"), c.module);
        EXPECT_EQ(asked.back(), c.file);
    }
}

TEST_F(LuaHostTest, ChunkNamesInErrorsAreTheMappedFileNames) {
    initHost();
    script("ui/broken.lua", "local x = nil\nreturn x.field");
    const std::string err = errorOf("require('ui.broken')");
    EXPECT_NE(err.find("ui/broken.lua:2:"), std::string::npos) << err;
}

TEST_F(LuaHostTest, AMissingModuleIsNotFoundAndNamesTheModule) {
    initHost();
    const std::string err = errorOf("require('no.such.module')");
    EXPECT_NE(err.find("module 'no.such.module' not found"), std::string::npos) << err;
    EXPECT_NE(err.find("no script 'no/such/module.lua' from the script loader"), std::string::npos) << err;
    // Nothing was cached, so the next require asks the source again.
    errorOf("require('no.such.module')");
    EXPECT_EQ(count(asked, "no/such/module.lua"), 2);
}

TEST_F(LuaHostTest, WithoutAByteSourceAModuleIsNotFound) {
    auto host = initHost();
    host->m_loadLuaFunc = nullptr;
    EXPECT_NE(errorOf("require('m')").find("module 'm' not found"), std::string::npos);
    // Having no source at all gives nullopt. That differs from a source without such a file, where
    // ReadFile answers a present but empty Bytes; LoadFile keeps the two cases apart as well.
    EXPECT_EQ(host->ReadFile("m.lua"), std::nullopt);
}

TEST_F(LuaHostTest, ScriptBytesAreFetchedOnceUntilDeInit) {
    auto host = initHost();
    // counter is a global, so its value tells how often the chunk ran, while asked tells how often
    // its bytes were fetched.
    script("shared.lua", "counter = (counter or 0) + 1 return counter");
    check("assert(require('shared') == 1)");
    // Clearing package.loaded makes require run the chunk again: the counter goes to 2, but the
    // bytes come from the host's cache. The LoadFile call after this draws on the same cache.
    check("package.loaded.shared = nil assert(require('shared') == 2)");
    host->LoadFile(host->NewTable(), "shared.lua");
    EXPECT_EQ(count(asked, "shared.lua"), 1) << "cached after the first read";

    // Empty answers are not kept.
    EXPECT_EQ(host->ReadFile("missing.lua"), std::optional<LuaHelper::Bytes>(LuaHelper::Bytes{}));
    EXPECT_EQ(host->ReadFile("missing.lua"), std::optional<LuaHelper::Bytes>(LuaHelper::Bytes{}));
    EXPECT_EQ(count(asked, "missing.lua"), 2);

    // DeInit empties the cache at once.
    auto source = host->m_loadLuaFunc;
    // The source is saved before DeInit and put back after it, so that the read below has
    // something to ask. Had the cache survived, the count would stay at 1.
    host->DeInit();
    host->m_loadLuaFunc = source;
    host->ReadFile("shared.lua");
    EXPECT_EQ(count(asked, "shared.lua"), 2);
}

TEST_F(LuaHostTest, ScriptsMayReadAndReplaceTheByteSource) {
    initHost();
    // The replacement closes over the old source and passes on the names it does not know, so
    // ordinary modules would keep loading. It receives the mapped file name, virtual/mod.lua, and
    // not the dotted one given to require; require and ReadFile both go through it.
    check(R"(
        local H = Client.Library.LuaHelper.Instance
        local original = H.m_loadLuaFunc
        assert(type(original) == 'function')
        H.m_loadLuaFunc = function(name)
            if name == 'virtual/mod.lua' then return "return 'virtual " .. name .. "'" end
            return original(name)
        end
        assert(require('virtual.mod') == 'virtual virtual/mod.lua')
        assert(H:ReadFile('virtual/mod.lua') == "return 'virtual virtual/mod.lua'")
    )");
}

// ---- LoadFile ----

TEST_F(LuaHostTest, LoadFileRunsTheFileIntoTheGivenTableAndHandsBackItsResults) {
    auto host = initHost();
    script("Feature.lua", "shown = 'mine' local g = fallback return 1, 'two', shown, g");
    check("fallback = 'from globals'");
    LuaTable env = host->NewTable();
    LuaTable meta = host->NewTable();
    // The __index link lets the file read globals such as fallback, while its own assignments land
    // in env. Without the link, fallback would be nil inside the file.
    meta.set("__index", host->Global());
    env.setMetatable(meta);
    bool called = false, hasFile = false;
    std::vector<LuaRef> results;
    host->LoadFile(env, "Feature.lua", [&](bool has, const std::optional<LuaHelper::Results>& r) {
        called = true;
        hasFile = has;
        if (r) results = *r;
    });
    ASSERT_TRUE(called);
    EXPECT_TRUE(hasFile);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].as<int>(), 1);
    EXPECT_EQ(results[1].as<std::string>(), "two");
    EXPECT_EQ(results[2].as<std::string>(), "mine");
    EXPECT_EQ(results[3].as<std::string>(), "from globals");
    EXPECT_EQ(env.rawGet<std::string>("shown"), "mine");
    EXPECT_TRUE(host->Global().get<LuaRef>("shown").isNil()) << "the file's globals stay in its table";
    // The file name is used as given: no mapping.
    EXPECT_EQ(asked.back(), "Feature.lua");
}

TEST_F(LuaHostTest, LoadFileOfAMissingOrEmptyFileAnswersFalseAndNothing) {
    auto host = initHost();
    script("empty.lua", "");
    for (const char* name : {"absent.lua", "empty.lua"}) {
        int calls = 0;
        // Both flags start at the opposite of what is expected, so they pass only if the callback
        // has really set them.
        bool hasFile = true;
        bool gotResults = true;
        host->LoadFile(host->NewTable(), name, [&](bool has, const std::optional<LuaHelper::Results>& r) {
            ++calls;
            hasFile = has;
            gotResults = r.has_value();
        });
        EXPECT_EQ(calls, 1) << name;
        EXPECT_FALSE(hasFile);
        EXPECT_FALSE(gotResults);
    }
    // Without a callback it simply returns.
    host->LoadFile(host->NewTable(), "absent.lua");
}

TEST_F(LuaHostTest, LoadFileWithoutACallbackStillRunsTheFile) {
    auto host = initHost();
    script("side.lua", "ran = true");
    host->LoadFile(host->Global(), "side.lua");
    EXPECT_TRUE(host->Global().get<bool>("ran"));
}

TEST_F(LuaHostTest, LoadFileRefusesWhenTheHostCannotServeIt) {
    // The host refuses in three situations here, and the callback runs in none of them. That sets
    // a refusal apart from a missing or empty file, where the callback runs once with false.
    auto host = LuaHelper::Instance();
    int calls = 0;
    auto cb = [&](bool, const std::optional<LuaHelper::Results>&) { ++calls; };
    // Before Init: nothing at all.
    host->LoadFile({}, "x.lua", cb);
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);

    // No byte answer: "bytes is null.".
    host->Init();
    // nullopt means that the source gave no answer at all, which is logged as an error; an empty
    // Bytes would count as a missing file and reach the callback.
    host->m_loadLuaFunc = [](const std::string&) { return std::nullopt; };
    host->LoadFile(host->NewTable(), "x.lua", cb);
    EXPECT_EQ(m_log->count(LogLevel::Error, "bytes is null."), 1);

    // Disposing: "luaEnv is null.".
    host->DeInit();
    // IsInit still reads true at this point, but the environment is already gone, so the call ends
    // in a logged error and not in the silent return seen before Init.
    host->LoadFile({}, "x.lua", cb);
    EXPECT_EQ(m_log->count(LogLevel::Error, "luaEnv is null."), 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(LuaHostTest, AScriptErrorInLoadFileIsLoggedWithItsTracebackAndTheFrameGoesOn) {
    auto host = initHost();
    script("bad.lua",
           "local function inner() error('broken on purpose') end\nlocal function outer() inner() end\nouter()");
    int calls = 0;
    // The last argument names the chunk, so positions read BadChunk:1: although the file is
    // bad.lua. The log entry carries both names.
    EXPECT_NO_THROW(host->LoadFile(
        host->Global(), "bad.lua", [&](bool, const std::optional<LuaHelper::Results>&) { ++calls; }, "BadChunk"));
    EXPECT_EQ(calls, 0);
    auto errors = m_log->messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("LuaHelper.LoadFile bad.lua"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("BadChunk:1: broken on purpose"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos) << errors[0];
    // inner still shows in this trace, so the traceback has to be taken where the error is raised,
    // before the stack unwinds.
    EXPECT_NE(errors[0].find("in upvalue 'inner'"), std::string::npos) << errors[0];
    tick();
    EXPECT_TRUE(host->IsInit());
}

TEST_F(LuaHostTest, AnErrorInTheLoadFileCallbackIsLoggedNotThrown) {
    auto host = initHost();
    script("ok.lua", "return 1");
    // after is set once LoadFile has returned, which shows that the callback's error did not
    // travel on into the calling script.
    check(R"(
        Client.Library.LuaHelper.Instance:LoadFile({}, 'ok.lua', function(has, results)
            error('callback failed')
        end, 'okchunk')
        after = true
    )");
    EXPECT_TRUE(host->Global().get<bool>("after"));
    EXPECT_EQ(m_log->count(LogLevel::Error, "callback failed"), 1);
    EXPECT_EQ(m_log->count(LogLevel::Error, "stack traceback:"), 1);
}

TEST_F(LuaHostTest, LoadFileFromLuaGetsTheResultsAsATable) {
    initHost();
    script("Values.lua", "return 7, 'x'");
    // From Lua, NewTable is read as a property, without parentheses. The results come as a table
    // counted from 1; for a file that is not there the callback gets false and nil. The callback
    // and the chunk name may both be left out.
    check(R"(
        local H = Client.Library.LuaHelper.Instance
        local env = H.NewTable
        H:LoadFile(env, 'Values.lua', function(has, results) got = { has, results } end, 'Values')
        assert(got[1] == true and got[2][1] == 7 and got[2][2] == 'x')
        H:LoadFile(env, 'Nothing.lua', function(has, results) missing = { has, results } end)
        assert(missing[1] == false and missing[2] == nil)
        H:LoadFile(env, 'Values.lua')
    )");
}

// ---- text-only chunks ----

TEST_F(LuaHostTest, BytecodeIsRefusedOnEveryRoad) {
    auto host = initHost();
    // string.dump yields a chunk that this same Lua could run, so a refusal below comes from the
    // text-only rule and not from damaged or foreign bytecode.
    const std::string dumped = run("return string.dump(function() return 'from bytecode' end)")[0].as<std::string>();
    script("compiled.lua", dumped);
    script("compiled/mod.lua", dumped);
    // Files on disk inside the persistent folder, where scripts may read.
    vesk::testing::writeText(m_dir.file("persistent/disk/compiled.luac"), dumped);
    vesk::testing::writeText(m_dir.file("persistent/disk/diskonly.luac"), dumped);
    host->Global().set("dumped", dumped);
    host->Global().set("diskFile", m_dir.file("persistent/disk/compiled.luac"));
    host->Global().set("diskPath", m_dir.file("persistent/disk/?.luac"));

    int calls = 0;
    host->LoadFile(host->NewTable(), "compiled.lua", [&](bool, const std::optional<LuaHelper::Results>&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m_log->count(LogLevel::Error, "attempt to load a binary chunk"), 1);

    EXPECT_NE(errorOf("require('compiled.mod')").find("attempt to load a binary chunk"), std::string::npos);
    // The mode argument does not open a way in: 'b' and 'bt' are refused like a plain load. For
    // diskonly the byte source has no file, so require moves on to Lua's own file searcher, which
    // finds the .luac through package.path and must refuse it too. Loading text, with or without
    // an environment table, has to keep working.
    check(R"(
        local f, err = load(dumped)
        assert(f == nil and err:find('attempt to load a binary chunk'), err)
        f, err = load(dumped, 'x', 'b')
        assert(f == nil and err:find('attempt to load a binary chunk'), err)
        f, err = load(dumped, 'x', 'bt', {})
        assert(f == nil, 'with an environment too')
        f, err = loadfile(diskFile)
        assert(f == nil and err:find('attempt to load a binary chunk'), err)
        assert(not pcall(dofile, diskFile))
        package.path = diskPath
        local ok, e = pcall(require, 'diskonly') -- not in the byte source: Lua's file searcher
        assert(not ok and e:find('attempt to load a binary chunk'), e)
        -- Text still loads, with its environment.
        local env = { v = 5 }
        assert(load('return v', 'text', 't', env)() == 5)
        assert(load('return 1 + 1')() == 2)
        assert(select('#', load('return v', 'n', 't', nil)) == 1, 'an explicit nil environment is kept')
    )");
}

// ---- protobuf modules ----

TEST_F(LuaHostTest, TheFiveProtobufModulesAreBuiltIn) {
    initHost();
    check(R"(
        for _, name in ipairs({'pb', 'pb.io', 'pb.conv', 'pb.buffer', 'pb.slice'}) do
            assert(type(require(name)) == 'table', name)
        end
    )");
    for (const char* name : {"pb", "pb.io", "pb.conv", "pb.buffer", "pb.slice"})
        EXPECT_EQ(count(asked, std::string(name) + ".lua"), 0) << "found without a file: " << name;
}

// ---- Init, tick, collection ----

TEST_F(LuaHostTest, ASecondInitWhileReadyDoesNothing) {
    auto host = initHost();
    // The same state pointer and a surviving marker together show that the second Init kept the
    // environment instead of building another.
    engine::lua::State* first = host->Env();
    check("marker = 1");
    host->Init();
    EXPECT_EQ(host->Env(), first);
    EXPECT_EQ(host->Global().get<int>("marker"), 1);
    // One loader only: a missing module is asked for once.
    errorOf("require('once')");
    EXPECT_EQ(count(asked, "once.lua"), 1);
}

TEST_F(LuaHostTest, TheHostIsAModuleTickedEveryFrame) {
    auto host = LuaHelper::Instance();
    EXPECT_EQ(host->Priority(), 0);
    EXPECT_EQ(host->ShutDownPriority(), 0);
    EXPECT_EQ(host->RestartPriority(), 0);
    EXPECT_TRUE(host->EnableUpdate());
    EXPECT_FALSE(host->EnableRestart());
    Base::VESKBaseComponent::ModuleUpdate(0, 0); // applies the queued registration
    auto modules = Base::VESKBaseComponent::Modules();
    EXPECT_NE(std::find(modules.begin(), modules.end(), std::static_pointer_cast<Base::IGameModule>(host)),
              modules.end());

    // The tick and the collection before Init do nothing.
    host->ModuleUpdate(0.1f, 0.1f);
    host->LuaGC();
    EXPECT_FALSE(host->IsInit());

    // Each tick is a step of the collector: garbage goes without any allocation.
    initHost();
    check("collected = false; setmetatable({}, { __gc = function() collected = true end })");
    int frames = 0;
    // The ticks do the collecting in small steps, so the number of frames is left open. The limit
    // of 10000 turns a collector that never gets there into a failed check instead of a hang.
    while (!host->Global().get<bool>("collected") && frames < 10000) {
        Base::VESKBaseComponent::ModuleUpdate(0.01f, 0.01f);
        ++frames;
    }
    EXPECT_TRUE(host->Global().get<bool>("collected")) << "never collected by the ticks";
}

TEST_F(LuaHostTest, LuaGCRunsAFullCollection) {
    auto host = initHost();
    check("collected = false; setmetatable({}, { __gc = function() collected = true end })");
    // One call has to finish the whole cycle, unlike a tick, so collected is checked straight
    // after it.
    host->LuaGC();
    EXPECT_TRUE(host->Global().get<bool>("collected"));
}

TEST_F(LuaHostTest, NewTableAndGlobalNeedALiveEnvironment) {
    auto host = LuaHelper::Instance();
    EXPECT_THROW(host->NewTable(), std::logic_error);
    EXPECT_THROW(host->Global(), std::logic_error);
    host->Init();
    EXPECT_TRUE(host->NewTable().isTable());
    host->DeInit();
    // DeInit gives up the environment at once, so Global throws even though IsInit goes on reading
    // true for another second of game time.
    EXPECT_THROW(host->Global(), std::logic_error);
}

// ---- disposal ----

TEST_F(LuaHostTest, DisposalEndsOneSecondOfGameTimeAfterDeInit) {
    auto host = initHost();
    host->DeInit();
    EXPECT_TRUE(host->IsInit()) << "still initialised right after DeInit";
    EXPECT_EQ(host->Env(), nullptr);
    EXPECT_TRUE(host->IsDisposing());
    // These ticks add up to 0.9 s, just short of the one second; the 0.2 s after them takes the
    // wait to 1.1 s.
    ticks(3, 0.3);
    EXPECT_TRUE(host->IsInit());
    tick(0.2);
    EXPECT_FALSE(host->IsInit());
    EXPECT_FALSE(host->IsDisposing());
    EXPECT_FALSE(host->m_loadLuaFunc) << "the byte source is cleared";
    EXPECT_EQ(m_log->count(LogLevel::Warning), 0);
    // A new environment can be made now.
    host->Init();
    EXPECT_NE(host->Env(), nullptr);
}

TEST_F(LuaHostTest, DisposalWaitsInGameTime) {
    auto host = initHost();
    // At half speed, eight ticks of 0.25 s are 2 s on the clock but 1 s of game time. The first
    // five give 0.625 s and the other three 0.375 s, so the disposal ends on the last tick.
    engine::Time::setTimeScale(0.5f);
    host->DeInit();
    ticks(5, 0.25); // 0.625 s of game time
    EXPECT_TRUE(host->IsInit());
    ticks(3, 0.25);
    EXPECT_FALSE(host->IsInit());
}

TEST_F(LuaHostTest, InitWhileDisposingFromReadyWaitsForTheEnd) {
    auto host = initHost();
    host->DeInit();
    // The call is not remembered for later either: once the disposal is over the host reads not
    // initialised, and the caller has to call Init again to get an environment.
    host->Init();
    EXPECT_EQ(host->Env(), nullptr) << "Init returns at once while IsInit still reads true";
    advance(1.0);
    EXPECT_FALSE(host->IsInit());
}

TEST_F(LuaHostTest, ADeInitWhileDisposingTakesNoEnvironmentAndFailsTwice) {
    auto host = initHost();
    host->DeInit();
    advance(0.5);
    host->DeInit(); // stops the first routine; the new one has nothing to dispose of
    advance(0.6);   // the first routine would have ended here
    // 1.1 s have passed since the first DeInit but only 0.6 s since the second, and it is the
    // second wait that counts.
    EXPECT_TRUE(host->IsInit());
    EXPECT_EQ(m_log->count(LogLevel::Warning), 0);
    advance(0.5); // 1.1 s after the second DeInit
    // The number in the text is how many attempts are left. An attempt with no environment in hand
    // counts as failed, so the host goes through 1 and then 0 before it ends.
    EXPECT_EQ(m_log->messages(LogLevel::Warning),
              std::vector<std::string>{"LuaEnv dispose failed, try again later: 1"});
    EXPECT_TRUE(host->IsInit());
    advance(1.0);
    EXPECT_EQ(m_log->messages(LogLevel::Warning),
              (std::vector<std::string>{"LuaEnv dispose failed, try again later: 1",
                                        "LuaEnv dispose failed, try again later: 0"}));
    EXPECT_FALSE(host->IsInit());
    EXPECT_FALSE(host->IsDisposing());
}

TEST_F(LuaHostTest, DeInitBeforeInitThenInitStopsTheRoutine) {
    auto host = LuaHelper::Instance();
    host->DeInit();
    EXPECT_FALSE(host->IsInit());
    advance(0.5);
    // DeInit started its wait even with nothing to dispose of. Init finds that routine pending,
    // logs an error and stops it; left alone, it could later end the environment made here.
    host->Init();
    EXPECT_EQ(m_log->count(LogLevel::Error, "Find a coroutine in func."), 1);
    EXPECT_TRUE(host->IsInit());
    EXPECT_NE(host->Env(), nullptr);
    advance(4.0);
    EXPECT_TRUE(host->IsInit()) << "the stopped routine never ends the new environment";
    EXPECT_EQ(m_log->count(LogLevel::Warning), 0);
}

TEST_F(LuaHostTest, AFailedDisposalIsRetriedOneSecondLater) {
    auto host = initHost();
    // A script that keeps a call into its environment running across the
    // first attempt: the environment cannot be closed then.
    lua().function("frames", [this](double seconds) { advance(seconds); });
    // frames moves the clock from inside the running script, so the first attempt at 1.0 s happens
    // with this chunk still on the Lua stack. Closing the state there would pull it from under the
    // call.
    check(R"(
        local H = Client.Library.LuaHelper.Instance
        H:DeInit()
        frames(1.0)
    )");
    EXPECT_EQ(m_log->messages(LogLevel::Warning),
              std::vector<std::string>{"LuaEnv dispose failed, try again later: 1"});
    EXPECT_TRUE(host->IsInit());
    // The script has returned, so nothing is running in the environment any more and the retry
    // succeeds; the warning count stays at 1.
    advance(1.0);
    EXPECT_FALSE(host->IsInit());
    EXPECT_EQ(m_log->count(LogLevel::Warning), 1);
}

TEST_F(LuaHostTest, AfterTwoFailedAttemptsTheHostStillEndsAndClosesTheEnvironmentLater) {
    auto host = initHost();
    lua().function("frames", [this](double seconds) { advance(seconds); });
    // Both waits run out inside the script, so both attempts fail. The host ends all the same
    // while the script is still running, which means that the environment has to stay alive, apart
    // from the host's state, until the call has returned.
    check(R"(
        gone = false
        setmetatable({}, { __gc = function() end })
        local H = Client.Library.LuaHelper.Instance
        H:DeInit()
        frames(1.0)
        frames(1.0)
        assert(not H.IsInit, 'ended after the second failure')
    )");
    EXPECT_EQ(m_log->count(LogLevel::Warning, "LuaEnv dispose failed, try again later: "), 2);
    EXPECT_FALSE(host->IsInit());
    // The dropped environment is closed at the host's next tick.
    host->ModuleUpdate(0, 0);
    host->Init();
    EXPECT_NE(host->Env(), nullptr);
}

TEST_F(LuaHostTest, ShutdownAndRestartOfTheModuleDispose) {
    auto host = initHost();
    // Called directly, OnRestart works like DeInit: the environment goes at once and IsInit turns
    // false after one second. The Init that follows is needed to give OnShutdown an environment to
    // dispose of.
    host->OnRestart();
    EXPECT_EQ(host->Env(), nullptr);
    advance(1.0);
    EXPECT_FALSE(host->IsInit());
    host->Init();
    host->OnShutdown();
    advance(1.0);
    EXPECT_FALSE(host->IsInit());
}

} // namespace
