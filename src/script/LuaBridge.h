#pragma once
// The door through which framework code calls the game's Lua code: the
// bridge script "LuaBridge.lua" runs in a table of its own (reads of names it
// does not define fall back to the globals; its member "self" is this
// object), and CallLua runs one of its functions by name with one text
// argument. Loading the bridge makes the Lua environment; unloading it
// disposes of the environment. A plain singleton and a game module. Main
// thread only.
#include "core/Singleton.h"

#include "engine/lua/Lua.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {

// One value of a Lua call's answer: a Lua value, or a plain text when the
// answer was made without calling Lua (a call that found no function).
class LuaValue {
public:
    LuaValue() = default;
    explicit LuaValue(engine::lua::LuaRef value) : m_value(std::move(value)) {}
    explicit LuaValue(std::string text) : m_text(std::move(text)), m_isText(true) {}

    bool IsNil() const { return !m_isText && m_value.isNil(); }
    // The text form: a string as it is, a number as Lua writes it, a
    // boolean as "true" or "false", other values as Lua's tostring gives
    // them; nil (and a value of a closed environment) gives "".
    std::string ToText() const;
    // The Lua value (nil for a plain text).
    const engine::lua::LuaRef& Ref() const { return m_value; }

private:
    friend struct engine::lua::Stack<LuaValue>;
    engine::lua::LuaRef m_value;
    std::string m_text;
    bool m_isText = false;
};

class LuaBridge : public Base::Singleton<LuaBridge>, public std::enable_shared_from_this<LuaBridge> {
public:
    using Results = std::vector<LuaValue>;

    // Offered to scripts as "__LUA_BRIDGE" and "__FILE_BRIDGE".
    static constexpr const char* LUA_BRIDGE = "LuaBridge";
    static constexpr const char* FILE_BRIDGE = "LuaBridge.lua";

    LuaBridge() = default;
    LuaBridge(const LuaBridge&) = delete;
    LuaBridge& operator=(const LuaBridge&) = delete;

    // ---- module ----
    void Initialize() override {}
    int Priority() const override { return 0; }
    int ShutDownPriority() const override { return 0; }
    int RestartPriority() const override { return 0; }
    bool EnableUpdate() const override { return false; }
    bool EnableRestart() const override { return false; }
    void ModuleUpdate(float, float) override {}
    void ModuleLateUpdate(float, float) override {}
    void ModuleFixedUpdate(float, float) override {}
    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }

    // Makes the Lua environment (LuaHelper.Init) and runs the bridge script
    // into its table, unless loaded. A missing or empty script leaves the
    // bridge unloaded; a script error is logged with its traceback.
    void Init();
    // Drops the script table, then starts the disposal of the environment.
    void DeInit();

    // Calls the bridge function _actionName (defined by the script or a
    // global) with exactly one argument, _args (nil when absent), and
    // returns its results. No such function, no loaded script, or a Lua
    // error in the call (logged with its traceback): one element, the empty
    // text.
    static Results CallLua(const std::string& _actionName, const std::optional<std::string>& _args = std::nullopt);
    // Element _index of a call's results as text; "" when there is none.
    static std::string ResultText(const Results& _results, std::size_t _index = 0);

    bool IsLoaded() const { return m_loaded; }
    const engine::lua::LuaTable& ScriptEnv() const { return m_scriptEnv; }

private:
    engine::lua::LuaFunction GetLuaAction(const std::string& _actionName) const;
    void LoadLuaFile();

    bool m_loaded = false;
    engine::lua::LuaTable m_scriptEnv;
};

} // namespace Client::Library

// Answers go to Lua as their values; a plain text as a string.
template <>
struct engine::lua::Stack<Client::Library::LuaValue> {
    static void push(lua_State* L, const Client::Library::LuaValue& v) {
        if (v.m_isText) lua_pushlstring(L, v.m_text.data(), v.m_text.size());
        else v.m_value.push(L);
    }
    static Client::Library::LuaValue get(lua_State* L, int idx) { return Client::Library::LuaValue(LuaRef(L, idx)); }
    static int match(lua_State*, int) { return 1; }
};
