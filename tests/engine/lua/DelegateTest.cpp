// Errors in both directions and Lua functions as std::function delegates.
#include "engine/lua/Lua.h"
#include "support/engine/LuaScripts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using engine::lua::LuaError;
using engine::lua::LuaFunction;
using engine::lua::State;

namespace {
using vesk::testing::luaCheck;
using vesk::testing::luaCheckError;

using ActionDelegate = std::function<void()>;
using BoolAction = std::function<void(bool)>;
using Compute = std::function<int(int, const std::string&)>;

struct Button {
    ActionDelegate onClick;
    std::function<std::string(int)> formatter;
    void SetListener(BoolAction a) { m_listener = std::move(a); }
    void Fire(bool v) {
        if (m_listener) m_listener(v);
    }
    std::string Format(int v) { return formatter ? formatter(v) : std::string("unformatted"); }
    BoolAction m_listener;
};

// Counts live instances to prove C++ objects are destroyed when an error crosses into Lua.
struct Tracked {
    static int live;
    Tracked() { ++live; }
    Tracked(const Tracked&) { ++live; }
    ~Tracked() { --live; }
};
int Tracked::live = 0;

void bindButton(State& lua) {
    lua.bindClass<Button>("Button")
        .constructor<>()
        .field("onClick", &Button::onClick)
        .field("formatter", &Button::formatter)
        .method("SetListener", &Button::SetListener)
        .method("Fire", &Button::Fire)
        .method("Format", &Button::Format);
}

} // namespace

TEST(LuaDelegates, LuaFunctionsBecomeCallbacks) {
    State lua;
    bindButton(lua);
    auto button = std::make_shared<Button>();
    lua.setGlobal("button", button);
    luaCheck(lua, R"(
        clicks = 0
        button.onClick = function() clicks = clicks + 1 end
        button:SetListener(function(v) last = v end)
        button.formatter = function(v) return '#' .. v end
    )");
    ASSERT_TRUE(button->onClick);
    button->onClick();
    button->onClick();
    button->Fire(true);
    EXPECT_EQ(lua.global<int>("clicks"), 2);
    EXPECT_EQ(lua.global<bool>("last"), true);
    EXPECT_EQ(button->Format(7), "#7");
    // The original function comes back, and nil clears the callback.
    luaCheck(lua, R"(
        local f = button.onClick
        f()
        assert(clicks == 3)
        button.onClick = nil
        assert(button.onClick == nil)
    )");
    EXPECT_FALSE(button->onClick);
    // A C++ callback reaches Lua as a function and comes back unchanged.
    int cppCalls = 0;
    button->onClick = [&] { ++cppCalls; };
    luaCheck(lua, "local f = button.onClick; f(); button.onClick = f");
    button->onClick();
    EXPECT_EQ(cppCalls, 2);
    EXPECT_EQ(button->onClick.target<std::function<void()>>(), nullptr); // not wrapped in Lua again
}

TEST(LuaDelegates, LuaErrorsBecomeExceptionsWithTraceback) {
    State lua;
    auto compute = lua.run(R"(
        local function fail(n) error('bad input ' .. n) end
        return function(n, s) if n < 0 then fail(n) end return n * #s end
    )",
                           "Logic")[0]
                       .as<Compute>();
    EXPECT_EQ(compute(3, "ab"), 6);
    try {
        compute(-1, "x");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "Logic:2: bad input -1");
        EXPECT_NE(e.traceback().find("'fail'"), std::string::npos) << e.traceback();
    }
    // A result of the wrong kind is an error too.
    auto wrong = lua.run("return function() return 'text' end")[0].as<std::function<int()>>();
    try {
        wrong();
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "bad result (number expected, got string)");
    }
}

TEST(LuaDelegates, CppExceptionsBecomeLuaErrorsAfterCleanup) {
    State lua;
    lua.function("explode", [](const std::string& why) {
        Tracked local;
        auto onHeap = std::make_unique<Tracked>();
        throw std::runtime_error("exploded: " + why);
    });
    lua.function("strange", [] { throw 42; });
    lua.function("depth", [&](int n) {
        Tracked local;
        // A Lua error raised deeper comes back through this C++ frame as an exception.
        return lua.call<int>("dive", n);
    });
    lua.run("function dive(n) if n == 0 then error('bottom') end return depth(n - 1) end");
    luaCheck(lua, R"(
        local ok, msg = pcall(explode, 'why')
        assert(not ok and msg == 'exploded: why', msg)
        ok, msg = pcall(strange)
        assert(not ok and msg == 'unknown C++ exception')
        ok, msg = pcall(depth, 3)
        assert(not ok and msg:find('bottom'), msg)
    )");
    EXPECT_EQ(Tracked::live, 0);
    // Uncaught in Lua: the error reaches C++ with the C++ message.
    try {
        lua.run("explode('direct')", "Caller");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "exploded: direct");
        EXPECT_NE(e.traceback().find("explode"), std::string::npos);
    }
    EXPECT_EQ(Tracked::live, 0);
}

// An error that crosses C++ several times keeps its own message; the
// traceback of where it was raised comes along once, apart from the message.
TEST(LuaDelegates, ErrorsCrossingSeveralTimesKeepMessageAndOneTraceback) {
    State lua;
    lua.function("depth", [&](int n) { return lua.call<int>("dive", n); });
    lua.run("function dive(n) if n == 0 then error('bottom') end return depth(n - 1) end", "Dive");
    auto count = [](const std::string& s, const std::string& what) {
        int n = 0;
        for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
    };
    try {
        lua.run("depth(3)", "Caller");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "Dive:1: bottom");
        EXPECT_EQ(count(e.traceback(), "stack traceback:"), 1) << e.traceback();
        EXPECT_EQ(e.traceback().rfind("stack traceback:", 0), 0u) << e.traceback();
        EXPECT_NE(e.traceback().find("in function 'error'"), std::string::npos)
            << "where it was raised: " << e.traceback();
        EXPECT_EQ(count(e.traceback(), "in function 'dive'"), 4) << e.traceback();
        EXPECT_EQ(count(e.what(), "stack traceback:"), 1) << e.what();
    }
    // Caught in Lua, the message is the original one too.
    luaCheck(lua, R"(
        local ok, msg = pcall(depth, 2)
        assert(not ok and msg == 'Dive:1: bottom', msg)
    )");
    // A C++ exception deep down: its message, one traceback.
    lua.function("explodeDeep", [&](int n) {
        if (n == 0) throw std::runtime_error("deep failure");
        return lua.call<int>("again", n - 1);
    });
    lua.run("function again(n) return explodeDeep(n) end");
    try {
        lua.run("explodeDeep(2)");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "deep failure");
        EXPECT_EQ(count(e.what(), "stack traceback:"), 1) << e.what();
    }
}

TEST(LuaDelegates, ReferencesAreReleasedWhenTheDelegateDies) {
    State lua;
    lua.run("watch = setmetatable({}, {__mode = 'v'})");
    {
        auto cb = lua.run("local f = function() end; watch.f = f; return f")[0].as<ActionDelegate>();
        auto copy = cb;
        lua.fullGc();
        EXPECT_FALSE(lua.run("return watch.f")[0].isNil()); // held by the delegates
    }
    lua.fullGc();
    EXPECT_TRUE(lua.run("return watch.f")[0].isNil()); // released with the last copy
}

TEST(LuaDelegates, DelegatesOutlivingTheStateFailCleanly) {
    ActionDelegate cb;
    auto button = std::make_shared<Button>();
    {
        State lua;
        bindButton(lua);
        lua.setGlobal("button", button);
        lua.run("button.onClick = function() end; button.formatter = function(v) return tostring(v) end");
        cb = button->onClick;
        cb();
    }
    try {
        cb();
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "the Lua state is closed");
    }
    EXPECT_THROW(button->Format(1), LuaError);
    button.reset(); // drops the last delegates: nothing is touched
    cb = nullptr;
}

TEST(LuaDelegates, ObjectsOwnedByLuaReleaseTheirDelegatesOnClose) {
    // A Button made in Lua holds a delegate whose function refers back to the Button:
    // the cycle goes through C++, so only closing the state frees it. ASan checks that.
    State lua;
    bindButton(lua);
    lua.run("local b = Button(); b.onClick = function() return b end; kept = b");
    lua.run("kept = nil");
    lua.fullGc();
}

TEST(LuaDelegates, CallsFromCoroutines) {
    State lua;
    bindButton(lua);
    auto button = std::make_shared<Button>();
    lua.setGlobal("button", button);
    luaCheck(lua, R"(
        button.onClick = function() hits = (hits or 0) + 1 end
        local co = coroutine.create(function()
            local f = button.onClick
            for i = 1, 3 do
                button:SetListener(function(v) seen = v end)
                button:Fire(i == 2)       -- C++ calls back into Lua from a coroutine
                coroutine.yield(i)
            end
            return 'done'
        end)
        for i = 1, 3 do assert(select(2, coroutine.resume(co)) == i) end
        assert(select(2, coroutine.resume(co)) == 'done')
        assert(seen == false)
    )");
}

TEST(LuaDelegates, TypedCallbacksAcceptOnlyFunctions) {
    State lua;
    bindButton(lua);
    auto r = lua.run("local b = Button(); return pcall(function() b.onClick = 5 end)");
    EXPECT_FALSE(r[0].as<bool>());
    EXPECT_EQ(r[1].as<std::string>(), "bad value for 'onClick' (function expected, got number)");
}

// Twelve arguments: more than the slack Lua keeps above a full stack.
using I = lua_Integer;
using Sum12 = std::function<I(I, I, I, I, I, I, I, I, I, I, I, I)>;
Sum12* g_sum = nullptr;

I sumFrom(const Sum12& sum, I first) { return sum(first, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11); }

// A C function that calls the delegate with its own arguments still on the stack.
int callSumFromC(lua_State* L) {
    lua_pushinteger(L, sumFrom(*g_sum, lua_gettop(L)));
    return 1;
}

TEST(LuaDelegates, HaveRoomOnAStackOfAnyDepth) {
    State lua;
    lua_State* L = lua.luaState();
    lua.run("function sum(...) local s = 0 for _, v in ipairs({...}) do s = s + v end return s end");
    Sum12 sum = lua.global<Sum12>("sum");
    // At the top of the state, above values left there: each push asks for
    // exactly one more slot, so the stack is as full as it can be at times.
    for (int depth = 0; depth <= 100; ++depth) {
        ASSERT_EQ(sumFrom(sum, depth), depth + 66) << depth;
        ASSERT_EQ(lua_gettop(L), depth);
        ASSERT_TRUE(lua_checkstack(L, 1));
        lua_pushinteger(L, depth);
    }
    // A stack Lua cannot grow any further: the call is refused with an error.
    while (lua_checkstack(L, 1)) lua_pushinteger(L, 0);
    try {
        sumFrom(sum, 0);
        ADD_FAILURE() << "no error on a full stack";
    } catch (const LuaError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Lua stack overflow", 0), 0u) << e.what();
    }
    lua_settop(L, 0);
    EXPECT_EQ(sumFrom(sum, 0), 66);
    // Inside a C function called from Lua, above its arguments.
    g_sum = &sum;
    lua_register(L, "callSumFromC", &callSumFromC);
    for (int args : {0, 5, 8, 9, 19, 30, 200}) {
        lua.setGlobal("n", args);
        auto r = lua.run("local t = {} for i = 1, n do t[i] = i end return callSumFromC(table.unpack(t))", "deep");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].as<lua_Integer>(), args + 66) << args;
    }
    g_sum = nullptr;
}
