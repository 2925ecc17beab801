#pragma once
// engine::lua::State: one Lua 5.4 state with the standard libraries, the
// binding's registry data, and the operations the host needs: run a chunk,
// call functions, garbage collection, script loaders, preloaded C modules,
// and class registration.
//
// Main thread only: the state belongs to the thread that created it, and any
// use from another thread is a programming error that aborts with a message.
// Errors of Lua code reach C++ as LuaError (message and traceback); C++
// exceptions thrown by bound functions reach Lua as Lua errors.
#include "engine/lua/Class.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::lua {

// Receives the name a script requires (and may rewrite it, e.g. "a.b" ->
// "a/b.lua"); returns the script's bytes, or nothing when it has no such
// script. The rewritten name names the chunk in messages.
using Loader = detail::Loader;

class State {
public:
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // The raw state for code that talks to the Lua C API itself.
    lua_State* luaState() const;
    bool isOpen() const;

    // Closes the state. Handles and delegates into it turn closed (they throw
    // LuaError when used, and release nothing). Fails with LuaError while a
    // call into the state is running. Closing a closed state does nothing.
    void close();

    // Runs a text chunk under chunkName, with env as its _ENV when given;
    // returns its results. Syntax and run-time errors throw LuaError.
    std::vector<LuaRef> run(std::string_view chunk, std::string_view chunkName = "chunk", const LuaTable& env = {});

    LuaTable globals() const;
    LuaTable newTable() const;
    template <typename T = LuaRef>
    T global(std::string_view name) const {
        return globals().get<T>(name);
    }
    template <typename V>
    void setGlobal(std::string_view name, const V& value) {
        globals().set(name, value);
    }
    // Calls a global function; a missing one fails with "no such function <name>".
    template <typename R = void, typename... A>
    R call(std::string_view name, const A&... args) {
        auto fn = global<LuaRef>(name);
        if (!fn.isFunction()) throw LuaError("no such function " + std::string(name));
        return LuaFunction(fn).call<R>(args...);
    }

    // Garbage collection: a full cycle; one incremental step (true when a cycle
    // ended): with 0 a default step now, else the work owed for that many
    // kilobytes more of allocation (nothing when none is due yet).
    void fullGc();
    bool stepGc(int kilobytes = 0);
    // The per-frame tick: the collector goes on as if kTickKilobytes were
    // allocated in the frame, so garbage is collected in a frame loop that
    // allocates nothing, while a frame pays only for the steps that fall due
    // (the collector's own pace: as much work for the same allocation).
    static constexpr int kTickKilobytes = 1;
    void tick();
    std::size_t memoryBytes() const;

    // Adds a package.searchers entry, after the preload searcher and before
    // Lua's path searchers (loaders added earlier are asked first).
    void addLoader(Loader loader);
    // A C module that require finds without a file (package.preload).
    void preload(std::string_view name, lua_CFunction opener);

    // Class registration. Binding a class under a dotted name publishes its
    // class table there ("Client.Library.Foo"). Binding again adds members.
    template <typename T>
    ClassBuilder<T> bindClass(std::string_view name) {
        lua_State* L = enter();
        detail::ClassInfo* cls = detail::classOf<T>(L);
        detail::bindName(L, cls, name);
        return ClassBuilder<T>(*this, m_data->anchor, cls);
    }
    // Adds members to a class without naming it.
    template <typename T>
    ClassBuilder<T> classMembers() {
        return ClassBuilder<T>(*this, m_data->anchor, detail::classOf<T>(enter()));
    }

    // A global function under a dotted name; more than one under a name are overloads.
    template <typename F>
    State& function(std::string_view name, F f) {
        detail::addGlobalFunction(enter(), name, detail::makeFree(f),
                                  &detail::firstOverloadEntry<detail::FreeCallable<F>>);
        return *this;
    }

    // An extension method: a function offered as a method of the class of its
    // first parameter (T&, const T&, T*, std::shared_ptr<T>, Ref<T>), called
    // obj:Name(rest...). With a pointer first parameter it is also called for
    // a destroyed object, which it receives as null.
    template <typename F>
    State& extension(std::string_view name, F f) {
        using Args = typename detail::CallSig<F>::Args;
        static_assert(detail::ListSize<Args>::value > 0, "an extension method needs the object as first parameter");
        using T = detail::ObjectClass<typename detail::FirstOf<Args>::type>;
        lua_State* L = enter();
        detail::addMethod(L, detail::classOf<T>(L), name, detail::makeFree(f));
        return *this;
    }

    // An enum as a global table of numbers.
    template <typename E>
    State& enumeration(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values) {
        static_assert(std::is_enum_v<E>);
        lua_State* L = enter();
        const int top = lua_gettop(L);
        detail::pushEnumTable(L, values);
        detail::setGlobalPath(L, name);
        lua_settop(L, top);
        return *this;
    }

    // Lets a Lua table stand for interface I: where a std::shared_ptr<I> is
    // expected, a table becomes a View (constructed from the LuaTable).
    template <typename I, typename View>
    State& tableInterface() {
        static_assert(std::is_base_of_v<I, View> && std::is_base_of_v<TableView, View>,
                      "the view must implement the interface and derive from TableView");
        static_assert(std::is_polymorphic_v<I>);
        detail::classOf<I>(enter())->viewFactory = [](const LuaTable& t) -> std::shared_ptr<void> {
            std::shared_ptr<I> view = std::make_shared<View>(t);
            return view;
        };
        return *this;
    }

    // Runs every binding function registered with VESK_LUA_BINDINGS.
    void applyBindings();

private:
    lua_State* enter() const;

    std::unique_ptr<detail::StateData> m_data;
};

template <typename C>
template <typename F>
ClassBuilder<C>& ClassBuilder<C>::extension(std::string_view name, F f) {
    m_state.extension(name, std::move(f));
    return *this;
}

} // namespace engine::lua
