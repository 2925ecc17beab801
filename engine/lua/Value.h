#pragma once
// Handles to Lua values held from C++ through registry references: any value
// (LuaRef), tables (LuaTable, also the base of C++ views of Lua tables) and
// functions (LuaFunction). A handle keeps its value alive; the reference is
// released when the last copy goes, and never after the state has closed
// (the handle then reads as closed and its operations throw LuaError).
// Main thread only, like the state.
#include "engine/lua/Core.h"

#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine::lua {

class LuaTable;
class LuaFunction;

class LuaRef {
public:
    LuaRef() = default; // nil
    // References the value at idx of L (a thread of a state made by State).
    LuaRef(lua_State* L, int idx);

    bool isNil() const { return !m_cell; }
    int type() const { return m_cell ? m_cell->type : LUA_TNIL; }
    const char* typeName() const;
    bool isTable() const { return type() == LUA_TTABLE; }
    bool isFunction() const { return type() == LUA_TFUNCTION; }
    // True when the value is not nil and its state is still open.
    bool valid() const { return m_cell && m_cell->anchor->L; }

    // Pushes the value onto L, which must be a thread of the same state.
    void push(lua_State* L) const;
    // True when the value lives in the open state that L belongs to.
    bool belongsTo(lua_State* L) const;

    // Strict conversion, as for the arguments of a bound function.
    template <typename T>
    T as() const;

    // Lenient reads with the Lua library's conversions.
    lua_Integer toInteger(lua_Integer fallback = 0) const; // integer or convertible number or string
    lua_Number toNumber(lua_Number fallback = 0) const;
    bool toBoolean() const;                    // Lua truth
    std::optional<std::string> toText() const; // a string, or a number as text; nothing otherwise
    std::string toString() const;              // what Lua's tostring gives (honours __tostring)

    // The C++ type of the bound class whose class table this is (Engine.UI.Image,
    // say); nothing for any other value.
    std::optional<std::type_index> boundClassType() const;

    LuaTable asTable() const;       // throws ConversionError unless a table or nil
    LuaFunction asFunction() const; // throws ConversionError unless a function or nil

    // Same Lua value (raw equality).
    friend bool operator==(const LuaRef& a, const LuaRef& b);

    void reset() { m_cell.reset(); }

protected:
    std::shared_ptr<detail::RefCell> m_cell;
};

// A Lua table. Reads and writes through get/set honour __index and
// __newindex and run protected: a script error raises LuaError.
class LuaTable : public LuaRef {
public:
    LuaTable() = default;
    explicit LuaTable(LuaRef ref);
    LuaTable(lua_State* L, int idx) : LuaTable(LuaRef(L, idx)) {}

    template <typename T = LuaRef, typename K>
    T get(const K& key) const;
    template <typename K, typename V>
    void set(const K& key, const V& value) const;
    template <typename T = LuaRef, typename K>
    T rawGet(const K& key) const;
    template <typename K, typename V>
    void rawSet(const K& key, const V& value) const;

    // Calls t:name(args...). A field that is not a function fails with
    // "no such function <name>".
    template <typename R = void, typename... A>
    R callMethod(std::string_view name, const A&... args) const;

    LuaTable metatable() const;
    void setMetatable(const LuaTable& mt) const;
    lua_Integer length() const; // raw length

    // Reads of one string-keyed field as script records are read: ordinary
    // indexing (an __index metamethod is honoured) in protected mode, a
    // script error raises LuaError with the script's message, the stack is
    // left as it was, and no handle is made for a scalar value. A table whose
    // indexing reaches no metamethod is read raw: the same value, without a
    // protected call. (TableFields.cpp)
    //   readInteger: the Lua integer conversion; 0 for nil and for values it cannot convert
    //   readBoolean: Lua truth (nil and false are false)
    //   readText: a string, or a number as text; nothing for any other value
    lua_Integer readInteger(std::string_view key) const;
    bool readBoolean(std::string_view key) const;
    std::optional<std::string> readText(std::string_view key) const;
    // The field's value; when it is a table, also its elements 1 to its
    // length (ordinary length and indexing, protected), nil ones as nil
    // handles, into elements (emptied first).
    LuaRef readSequence(std::string_view key, std::vector<LuaRef>& elements) const;
};

class LuaFunction : public LuaRef {
public:
    LuaFunction() = default;
    explicit LuaFunction(LuaRef ref);
    LuaFunction(lua_State* L, int idx) : LuaFunction(LuaRef(L, idx)) {}

    // Calls protected with the traceback handler; R is void or one result.
    template <typename R = void, typename... A>
    R call(const A&... args) const;
    // Calls and returns every result.
    template <typename... A>
    std::vector<LuaRef> callMulti(const A&... args) const;
};

// Base of C++ views of Lua tables: a class implementing a C++ interface by
// reading the fields and calling the methods of one table. Register it with
// State::tableInterface<Interface, View>() so that a table passed where a
// std::shared_ptr<Interface> is expected becomes a view (and the view goes
// back to Lua as its table).
class TableView {
public:
    explicit TableView(LuaTable table) : m_table(std::move(table)) {}
    virtual ~TableView() = default;
    const LuaTable& table() const { return m_table; }

protected:
    LuaTable m_table;
};

} // namespace engine::lua
