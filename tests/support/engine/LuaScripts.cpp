#include "support/engine/LuaScripts.h"

#include <gtest/gtest.h>

namespace vesk::testing {

std::vector<engine::lua::LuaRef> luaCheck(engine::lua::State& lua, const std::string& code,
                                          const std::string& chunkName) {
    try {
        return lua.run(code, chunkName);
    } catch (const engine::lua::LuaError& e) {
        ADD_FAILURE() << e.what();
        return {};
    }
}

std::string luaErrorOf(engine::lua::State& lua, const std::string& call, const std::string& chunkName) {
    auto r = lua.run("return pcall(function() " + call + " end)", chunkName);
    EXPECT_FALSE(r.at(0).as<bool>()) << call;
    return r.size() > 1 ? r[1].toText().value_or("") : "";
}

void luaCheckError(engine::lua::State& lua, const std::string& call, const std::string& expected,
                   const std::string& chunkName) {
    auto r = lua.run("return pcall(function() " + call + " end)", chunkName);
    ASSERT_FALSE(r[0].as<bool>()) << call;
    const std::string msg = r[1].as<std::string>();
    EXPECT_NE(msg.find(expected), std::string::npos) << call << " -> " << msg;
}

bool luaTrue(engine::lua::State& lua, const std::string& expression, const std::string& chunkName) {
    try {
        return lua.run("return " + expression, chunkName)[0].as<bool>();
    } catch (const engine::lua::LuaError& e) {
        ADD_FAILURE() << e.what();
        return false;
    }
}

std::string luaText(engine::lua::State& lua, const std::string& code, const std::string& chunkName) {
    try {
        auto r = lua.run(code, chunkName);
        if (r.empty()) return "";
        return r[0].toText().value_or(r[0].toString());
    } catch (const engine::lua::LuaError& e) {
        ADD_FAILURE() << e.what();
        return "<error>";
    }
}

std::string luaRunError(engine::lua::State& lua, const std::string& code, const std::string& chunkName) {
    try {
        lua.run(code, chunkName);
    } catch (const engine::lua::LuaError& e) {
        return e.what();
    }
    return "";
}

engine::lua::State& LuaStateScripts::lua() {
    if (!m_lua) {
        m_lua = std::make_unique<engine::lua::State>();
        m_lua->applyBindings();
    }
    return *m_lua;
}

} // namespace vesk::testing
