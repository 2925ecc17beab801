#pragma once
// Script checks shared by the Lua binding tests.
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <string>

namespace lua_check {

// Runs a script that must succeed.
inline void check(engine::lua::State& lua, const std::string& script) {
    try {
        lua.run(script, "check");
    } catch (const engine::lua::LuaError& e) {
        ADD_FAILURE() << e.what();
    }
}

// Runs a call that must fail with a message containing the text.
inline void checkError(engine::lua::State& lua, const std::string& call, const std::string& expected) {
    auto r = lua.run("return pcall(function() " + call + " end)", "checkError");
    ASSERT_FALSE(r[0].as<bool>()) << call;
    const std::string msg = r[1].as<std::string>();
    EXPECT_NE(msg.find(expected), std::string::npos) << call << " -> " << msg;
}

} // namespace lua_check
