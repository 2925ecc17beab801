// Debug builds check the stack around every bound function.
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

namespace {
struct Pair {
    int a = 1, b = 2;
};
} // namespace

// A faulty conversion that pushes two values where one is due.
template <>
struct engine::lua::Stack<Pair> {
    // Leaves one value more on the stack than a conversion may, which is the imbalance the debug
    // check has to catch.
    static void push(lua_State* L, const Pair& p) {
        lua_pushinteger(L, p.a);
        lua_pushinteger(L, p.b);
    }
    static Pair get(lua_State*, int) { return {}; }
    static int match(lua_State*, int) { return 1; }
};

TEST(LuaStackBalanceDeathTest, UnbalancedBoundFunctionAborts) {
#ifdef NDEBUG
    GTEST_SKIP() << "the stack check is part of debug builds";
#else
    // The threadsafe style runs the test binary again for the child process instead of only
    // forking, so the Lua state is created in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            engine::lua::State lua;
            lua.function("pair", [] { return Pair{}; });
            lua.run("pair()");
        },
        "stack imbalance in a bound function");
#endif
}

TEST(LuaStackBalance, BalancedFunctionsPass) {
    engine::lua::State lua;
    lua.function("one", [] { return 1; });
    lua.function("none", [] {});
    // As the last argument, none() expands to all its results, so select counts 0. A function that
    // pushed nil would give 1.
    auto r = lua.run("local a = one(); none(); return a, select('#', none())");
    EXPECT_EQ(r[0].as<int>(), 1);
    EXPECT_EQ(r[1].as<int>(), 0);
}
