// The state wrapper: chunks, environments, errors with tracebacks, garbage
// collection, script loaders, preloaded C modules, closing, threads.
#include "engine/core/Log.h"
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

using engine::lua::LuaError;
using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using engine::lua::LuaTable;
using engine::lua::State;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

int openGreeter(lua_State* L) {
    lua_newtable(L);
    lua_pushliteral(L, "hello from C");
    lua_setfield(L, -2, "greeting");
    return 1;
}

} // namespace

TEST(LuaState, RunReturnsTheChunkResults) {
    State lua;
    auto r = lua.run("return 1, 'two', nil, {3}", "results");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].as<int>(), 1);
    EXPECT_EQ(r[1].as<std::string>(), "two");
    EXPECT_TRUE(r[2].isNil());
    EXPECT_EQ(r[3].asTable().get<int>(1), 3);
    EXPECT_TRUE(lua.run("x = 1", "none").empty());
}

TEST(LuaState, EnvironmentTableTakesTheGlobalsOfTheChunk) {
    State lua;
    lua.run("shared = 'global value'");
    LuaTable env = lua.newTable();
    LuaTable meta = lua.newTable();
    meta.set("__index", lua.globals());
    env.setMetatable(meta);
    env.set("self", 42);
    auto r = lua.run("mine = 'in env'; return shared, self", "LuaBridge", env);
    EXPECT_EQ(r[0].as<std::string>(), "global value");
    EXPECT_EQ(r[1].as<int>(), 42);
    EXPECT_EQ(env.rawGet<std::string>("mine"), "in env");
    EXPECT_TRUE(lua.global("mine").isNil());
}

TEST(LuaState, ErrorsCarryMessageAndTraceback) {
    State lua;
    try {
        lua.run("local function inner() error('boom') end\nlocal function outer() inner() end\nouter()", "Script");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "Script:1: boom");
        EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.traceback().find("inner"), std::string::npos);
        EXPECT_NE(e.traceback().find("outer"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Script:1: boom\nstack traceback:"), std::string::npos);
    }
    try {
        lua.run("this is not lua", "Broken");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("Broken:1:"), std::string::npos);
    }
    // Non-string error values get a readable message.
    try {
        lua.run("error(setmetatable({}, {__tostring = function() return 'custom' end}))");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "custom");
    }
    try {
        lua.run("error({})");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "(error object is a table value)");
    }
    // The state stays usable.
    EXPECT_EQ(lua.run("return 5")[0].as<int>(), 5);
}

TEST(LuaState, BinaryChunksAreRefused) {
    State lua;
    auto dumped = lua.run("return string.dump(function() return 1 end)")[0].as<std::string>();
    EXPECT_THROW(lua.run(dumped, "bin"), LuaError);
}

TEST(LuaState, CallsGlobalFunctions) {
    State lua;
    lua.run("function add(a, b) return a + b end");
    EXPECT_EQ(lua.call<int>("add", 2, 3), 5);
    try {
        lua.call("missing");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "no such function missing");
    }
    auto f = lua.global<LuaFunction>("add");
    auto multi = lua.run("return function() return 1, 2, 3 end")[0].asFunction().callMulti();
    EXPECT_EQ(multi.size(), 3u);
    EXPECT_EQ(f.call<double>(0.5, 0.25), 0.75);
}

TEST(LuaState, GarbageCollection) {
    State lua;
    lua.run("junk = {} for i = 1, 20000 do junk[i] = {i} end");
    const auto before = lua.memoryBytes();
    lua.run("junk = nil");
    lua.fullGc();
    EXPECT_LT(lua.memoryBytes(), before / 2);
    lua.run("junk = {} for i = 1, 2000 do junk[i] = {i} end junk = nil");
    bool finished = false;
    for (int i = 0; i < 10000 && !finished; ++i) finished = lua.stepGc(64);
    EXPECT_TRUE(finished);
    lua.tick();
}

TEST(LuaState, TickPaysOnlyForTheStepsThatFallDue) {
    // A heap of about two megabytes, just collected: the collector owes nothing
    // yet, so a few ticks do no work and the garbage made since stays; ticks
    // alone (no allocation at all) still bring the collector round to it.
    State lua;
    lua.run("keep = {} for i = 1, 20000 do keep[i] = {i, i + 1} end");
    lua.fullGc();
    lua.run("collected = false; setmetatable({}, { __gc = function() collected = true end })");
    for (int i = 0; i < 20; ++i) lua.tick();
    EXPECT_FALSE(lua.global<bool>("collected")) << "a tick ran collection work nothing had made due";
    int ticks = 20;
    while (!lua.global<bool>("collected") && ticks < 1000000) {
        lua.tick();
        ++ticks;
    }
    EXPECT_TRUE(lua.global<bool>("collected")) << "never collected by the ticks";
}

TEST(LuaState, WarningsGoToTheLog) {
    engine::LogCapture capture;
    State lua;
    lua.run("setmetatable({}, {__gc = function() error('in finalizer') end})");
    lua.fullGc();
    lua.run("warn('@on') warn('two ', 'pieces')");
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "in finalizer"), 1);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "Lua warning: two pieces"), 1);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "@on"), 0);
}

// "@off" and "@on" switch warnings off and on, as in the standalone interpreter.
TEST(LuaState, WarningControlMessagesAreHonoured) {
    engine::LogCapture capture;
    State lua;
    lua.run(R"(
        warn('first')
        warn('@off')
        warn('hidden')
        warn('hidden ', 'in ', 'pieces')
        setmetatable({}, {__gc = function() error('silent finalizer') end})
        collectgarbage()
        warn('@on')
        warn('@off', ' is text inside a message')
        warn('back')
    )");
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "Lua warning: first"), 1);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "hidden"), 0);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "silent finalizer"), 0);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "Lua warning: @off is text inside a message"), 1);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "Lua warning: back"), 1);
}

// A script loader that hands back precompiled bytecode is refused: only source loads.
TEST(LuaState, LoaderRefusesBinaryChunks) {
    State lua;
    const std::string dumped =
        lua.run("return string.dump(function() return 'from bytecode' end)")[0].as<std::string>();
    lua.addLoader([&](std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        if (name != "compiled") return std::nullopt;
        return bytesOf(dumped);
    });
    auto r = lua.run("return pcall(require, 'compiled')");
    EXPECT_FALSE(r[0].as<bool>());
    EXPECT_NE(r[1].as<std::string>().find("attempt to load a binary chunk"), std::string::npos)
        << r[1].as<std::string>();
}

TEST(LuaState, LoaderReceivesRewritesAndFeedsModules) {
    State lua;
    std::map<std::string, std::string> files = {
        {"ui/main/login.lua", "local name, path = ... return {name = name, path = path}"},
        {"x/lua.lua", "return 'x.lua module'"},
        {"empty.lua", ""},
        {"broken.lua", "return +"},
        {"fails.lua", "error('at load')"},
    };
    std::vector<std::string> asked;
    lua.addLoader([&](std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        asked.push_back(name);
        if (name == "explode") throw std::runtime_error("loader exploded");
        std::string mapped;
        for (char c : name) mapped += c == '.' ? '/' : c;
        name = mapped + ".lua";
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return bytesOf(it->second);
    });
    auto t = lua.run("return require 'ui.main.login'")[0].asTable();
    EXPECT_EQ(t.get<std::string>("name"), "ui.main.login");
    EXPECT_EQ(t.get<std::string>("path"), "ui/main/login.lua");
    EXPECT_EQ(lua.run("return require 'x.lua'")[0].as<std::string>(), "x.lua module");
    EXPECT_TRUE(lua.run("return require 'empty'")[0].as<bool>());
    // Cached by require: the loader is asked once.
    lua.run("require 'ui.main.login'");
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "ui.main.login"), 1);

    struct Case {
        const char* module;
        const char* expected;
    };
    for (const Case& c : {Case{"nowhere", "no script 'nowhere.lua' from the script loader"},
                          Case{"broken", "error loading module 'broken' from 'broken.lua'"},
                          Case{"fails", "fails.lua:1: at load"}, Case{"explode", "loader exploded"}}) {
        auto r = lua.run(std::string("return pcall(require, '") + c.module + "')");
        EXPECT_FALSE(r[0].as<bool>()) << c.module;
        EXPECT_NE(r[1].as<std::string>().find(c.expected), std::string::npos) << r[1].as<std::string>();
    }
}

// The binding layer knows no protobuf modules; the Lua host opens them.
TEST(LuaState, APlainStateHasNoProtobufModules) {
    State lua;
    auto r = lua.run("return pcall(require, 'pb'), package.preload['pb.slice'] == nil");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FALSE(r[0].as<bool>());
    EXPECT_TRUE(r[1].as<bool>());
}

TEST(LuaState, LoadersRunAfterPreloadInTheOrderAdded) {
    State lua;
    lua.preload("greeter", &openGreeter);
    std::vector<int> order;
    lua.addLoader([&](std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        order.push_back(1);
        if (name == "first") return bytesOf("return 'first loader'");
        return std::nullopt;
    });
    lua.addLoader([&](std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        order.push_back(2);
        if (name == "second" || name == "first") return bytesOf("return 'second loader'");
        return std::nullopt;
    });
    EXPECT_EQ(lua.run("return require('greeter').greeting")[0].as<std::string>(), "hello from C");
    EXPECT_TRUE(order.empty()); // preload answered first
    EXPECT_EQ(lua.run("return require 'first'")[0].as<std::string>(), "first loader");
    EXPECT_EQ(lua.run("return require 'second'")[0].as<std::string>(), "second loader");
    EXPECT_EQ(order, (std::vector<int>{1, 1, 2}));
}

TEST(LuaState, HandlesTurnClosedWithTheState) {
    LuaTable table;
    LuaFunction fn;
    {
        State lua;
        table = lua.run("return {a = 1}")[0].asTable();
        fn = lua.run("return function() return 1 end")[0].asFunction();
        EXPECT_TRUE(table.valid());
        lua.close();
        EXPECT_FALSE(lua.isOpen());
        EXPECT_THROW(lua.run("return 1"), LuaError);
        lua.close(); // twice is fine
    }
    EXPECT_FALSE(table.valid());
    EXPECT_THROW(table.get<int>("a"), LuaError);
    EXPECT_THROW(fn.call(), LuaError);
    table.reset(); // releasing after close touches nothing
}

TEST(LuaState, CannotCloseFromInsideACall) {
    State lua;
    std::string error;
    lua.function("closeMe", [&] {
        try {
            lua.close();
        } catch (const LuaError& e) {
            error = e.message();
            throw;
        }
    });
    auto r = lua.run("return pcall(closeMe)");
    EXPECT_FALSE(r[0].as<bool>());
    EXPECT_NE(error.find("cannot be closed"), std::string::npos);
    EXPECT_TRUE(lua.isOpen());
}

TEST(LuaStateDeathTest, UseFromAnotherThreadAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            State lua;
            std::thread t([&] { lua.fullGc(); });
            t.join();
        },
        "thread other than the one that created it");
    EXPECT_DEATH(
        {
            State lua;
            auto fn = lua.run("return function() end")[0].asFunction();
            std::thread t([&] { fn.call(); });
            t.join();
        },
        "thread other than the one that created it");
}
