#pragma once
// Lua chunks run by tests, where a Lua error is a test failure unless the
// test expects one: free functions on any state, the same as members of a
// fixture mixin (LuaScripts) over the state a fixture names, and a mixin
// that owns a state with every registered binding applied (LuaStateScripts).
#include "engine/lua/Lua.h"

#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

// Runs a chunk that must succeed; its results (none after an error, which
// fails the test).
std::vector<engine::lua::LuaRef> luaCheck(engine::lua::State& lua, const std::string& code,
                                          const std::string& chunkName = "test");
// The message of a call that must fail, run as the body of a function in
// pcall ("" when it ran, which fails the test).
std::string luaErrorOf(engine::lua::State& lua, const std::string& call, const std::string& chunkName = "test");
// A call that must fail with a message containing expected.
void luaCheckError(engine::lua::State& lua, const std::string& call, const std::string& expected,
                   const std::string& chunkName = "test");
// The value of a Lua expression taken as a boolean (false after an error,
// which fails the test).
bool luaTrue(engine::lua::State& lua, const std::string& expression, const std::string& chunkName = "test");
// The first result of a chunk as text: a string, a number as text, or what
// tostring gives; "" when there is none, "<error>" after an error (which
// fails the test).
std::string luaText(engine::lua::State& lua, const std::string& code, const std::string& chunkName = "test");
// Runs a chunk; the message of its error, "" when it ran.
std::string luaRunError(engine::lua::State& lua, const std::string& code, const std::string& chunkName = "test");

class LuaScripts {
public:
    virtual ~LuaScripts() = default;

protected:
    // The state the chunks run in.
    virtual engine::lua::State& lua() = 0;
    engine::lua::LuaTable globals() { return lua().globals(); }

    // Runs a chunk; a Lua error throws engine::lua::LuaError.
    std::vector<engine::lua::LuaRef> run(const std::string& code) { return lua().run(code, m_chunkName); }
    std::vector<engine::lua::LuaRef> check(const std::string& code) { return luaCheck(lua(), code, m_chunkName); }
    std::string errorOf(const std::string& call) { return luaErrorOf(lua(), call, m_chunkName); }
    void checkError(const std::string& call, const std::string& expected) {
        luaCheckError(lua(), call, expected, m_chunkName);
    }
    bool luaTrue(const std::string& expression) { return vesk::testing::luaTrue(lua(), expression, m_chunkName); }
    std::string resultText(const std::string& code) { return luaText(lua(), code, m_chunkName); }

    // The name of the chunks in Lua's messages ("<name>:<line>: ...").
    std::string m_chunkName = "test";
};

// A state of its own, made with every registered binding applied when it
// is first used, and closed with the mixin or by closeState.
class LuaStateScripts : public LuaScripts {
protected:
    engine::lua::State& lua() override;
    // Closes the state now (a later use makes a new one).
    void closeState() { m_lua.reset(); }

private:
    std::unique_ptr<engine::lua::State> m_lua;
};

} // namespace vesk::testing
