// The Lua checks of the tests: a chunk's error is a test failure that names
// the chunk and the line, unless the test expects the error.
#include "support/engine/LuaScripts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using vesk::testing::luaCheck;
using vesk::testing::luaCheckError;
using vesk::testing::luaErrorOf;
using vesk::testing::luaRunError;
using vesk::testing::luaText;
using vesk::testing::luaTrue;

TEST(LuaScriptsTest, AFailingChunkIsATestFailureWithItsMessage) {
    engine::lua::State lua;
    EXPECT_NONFATAL_FAILURE(luaCheck(lua, "local x = 1\nerror('broken here')"), "test:2: broken here");
    EXPECT_NONFATAL_FAILURE(luaCheck(lua, "error('named')", "surface"), "surface:1: named");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(luaTrue(lua, "nil + 1")), "attempt to perform arithmetic");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(luaText(lua, "error('x')"), "<error>"), "test:1: x");
    const auto r = luaCheck(lua, "return 7, 'seven'");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].as<int>(), 7);
    EXPECT_EQ(r[1].as<std::string>(), "seven");
}

TEST(LuaScriptsTest, ResultsAsTextAndTruth) {
    engine::lua::State lua;
    EXPECT_EQ(luaText(lua, "return 'é中'"), "é中");
    EXPECT_EQ(luaText(lua, "return 12"), "12");
    EXPECT_EQ(luaText(lua, "return setmetatable({}, {__tostring = function() return 'shown' end})"), "shown");
    EXPECT_EQ(luaText(lua, "x = 1"), "");
    EXPECT_TRUE(luaTrue(lua, "x == 1"));
    EXPECT_FALSE(luaTrue(lua, "x == 2"));
}

TEST(LuaScriptsTest, ExpectedErrors) {
    engine::lua::State lua;
    EXPECT_NE(luaErrorOf(lua, "error('wanted')").find("test:1: wanted"), std::string::npos);
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(luaErrorOf(lua, "local ok = 1"), ""), "local ok = 1");
    luaCheckError(lua, "error('wanted here')", "wanted");
    EXPECT_NONFATAL_FAILURE(luaCheckError(lua, "error('other')", "wanted"), "other");
    EXPECT_FATAL_FAILURE(
        {
            engine::lua::State s;
            luaCheckError(s, "local fine = true", "wanted");
        },
        "local fine = true");
    EXPECT_EQ(luaRunError(lua, "x = 2"), "");
    EXPECT_NE(luaRunError(lua, "error('run')", "chunk").find("chunk:1: run"), std::string::npos);
}

class LuaStateScriptsTest : public ::testing::Test, public vesk::testing::LuaStateScripts {};

TEST_F(LuaStateScriptsTest, TheStateIsMadeOnFirstUseAndCanBeClosed) {
    check("kept = 'yes'");
    EXPECT_EQ(resultText("return kept"), "yes");
    EXPECT_EQ(lua().global<std::string>("kept"), "yes");
    closeState();
    EXPECT_TRUE(luaTrue("kept == nil")) << "a new state after closeState";
    m_chunkName = "mine";
    EXPECT_NE(errorOf("error('e')").find("mine:1: e"), std::string::npos);
    EXPECT_THROW(run("error('thrown')"), engine::lua::LuaError);
}

} // namespace
