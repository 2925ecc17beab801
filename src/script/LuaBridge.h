#pragma once
// The door through which framework code calls the game's Lua code: the
// bridge script "LuaBridge.lua" runs in a table of its own (reads of names it
// does not define fall back to the globals; its member "self" is this
// object), and CallLua runs one of its functions by name with one text
// argument. Loading the bridge makes the Lua environment; unloading it
// disposes of the environment. A plain singleton and a game module. Main
// thread only.
#include "core/Singleton.h"
#include "platform/ILuaEntryCaller.h"

#include "engine/lua/Lua.h"

#include <memory>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Client::Library {

// One value of a Lua call's answer. Nil, booleans, numbers and strings are
// kept as C++ values; tables, functions and userdata as handles to them. A
// call that found no function answers the empty text.
class LuaValue {
public:
    enum class Kind { Nil, Boolean, Integer, Number, Text, Ref };

    LuaValue() = default;
    explicit LuaValue(std::string text) : m_kind(Kind::Text), m_text(std::move(text)) {}
    // The value at idx of L.
    static LuaValue At(lua_State* L, int idx);
    // Becomes the value at idx of L (a fresh LuaValue only).
    void Take(lua_State* L, int idx);

    Kind GetKind() const { return m_kind; }
    bool IsNil() const { return m_kind == Kind::Nil; }
    // The text form: a string as it is, a number as Lua writes it, a
    // boolean as "true" or "false", other values as Lua's tostring gives
    // them; nil (and a value of a closed environment) gives "".
    std::string ToText() const;
    // The value as a handle (its environment's value; nil for a plain C++ value).
    const engine::lua::LuaRef& Ref() const { return m_ref; }
    void Push(lua_State* L) const;

private:
    Kind m_kind = Kind::Nil;
    bool m_boolean = false;
    lua_Integer m_integer = 0;
    lua_Number m_number = 0;
    std::string m_text;
    engine::lua::LuaRef m_ref;
};

// The values a Lua call returned, in order. The first two are kept in place
// (most entry functions return one value), the rest on the heap.
class LuaResults {
public:
    LuaResults() = default;
    LuaResults(std::initializer_list<LuaValue> values) {
        for (const auto& v : values) Add() = v;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const LuaValue& operator[](std::size_t i) const { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
    // Throws std::out_of_range past the end.
    const LuaValue& at(std::size_t i) const;
    // Appends a nil value and returns it.
    LuaValue& Add();

private:
    static constexpr std::size_t kInline = 2;
    LuaValue m_inline[kInline];
    std::vector<LuaValue> m_more;
    std::size_t m_size = 0;
};

class LuaBridge : public Base::Singleton<LuaBridge>,
                  public std::enable_shared_from_this<LuaBridge>,
                  public ILuaEntryCaller {
public:
    using Results = LuaResults;

    // Offered to scripts as "__LUA_BRIDGE" and "__FILE_BRIDGE".
    static constexpr const char* LUA_BRIDGE = "LuaBridge";
    static constexpr const char* FILE_BRIDGE = "LuaBridge.lua";

    // Installs itself as the Lua entry caller of the services below the Lua
    // host, and withdraws when it goes.
    LuaBridge();
    ~LuaBridge() override;
    LuaBridge(const LuaBridge&) = delete;
    LuaBridge& operator=(const LuaBridge&) = delete;

    // ---- module ----
    void Initialize() override {}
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
    // returns its results. No such function, no loaded script, or an error
    // in the call (logged; a Lua error with its traceback): one element, the
    // empty text.
    static Results CallLua(std::string_view _actionName, std::optional<std::string_view> _args = std::nullopt);
    // ILuaEntryCaller: CallLua with the results as text.
    TextResults CallLuaEntry(const std::string& _actionName, const std::optional<std::string>& _args) override;
    // Element _index of a call's results as text; "" when there is none.
    static std::string ResultText(const Results& _results, std::size_t _index = 0);

    bool IsLoaded() const { return m_loaded; }
    const engine::lua::LuaTable& ScriptEnv() const { return m_scriptEnv; }

private:
    void LoadLuaFile();

    bool m_loaded = false;
    engine::lua::LuaTable m_scriptEnv;
    // The environment of m_scriptEnv, for the calls.
    std::shared_ptr<engine::lua::detail::Anchor> m_anchor;
};

} // namespace Client::Library

// Answers go to Lua as their values; a plain text as a string.
template <>
struct engine::lua::Stack<Client::Library::LuaValue> {
    static void push(lua_State* L, const Client::Library::LuaValue& v) { v.Push(L); }
    static Client::Library::LuaValue get(lua_State* L, int idx) { return Client::Library::LuaValue::At(L, idx); }
    static int match(lua_State*, int) { return 1; }
};

// A call's results go to Lua as an array.
template <>
struct engine::lua::Stack<Client::Library::LuaResults> {
    static void push(lua_State* L, const Client::Library::LuaResults& r) {
        lua_createtable(L, static_cast<int>(r.size()), 0);
        for (std::size_t i = 0; i < r.size(); ++i) {
            r[i].Push(L);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
};
