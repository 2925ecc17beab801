/*
 * Creates, runs and closes one Lua state whose bookkeeping lives in a StateData, reachable from C
 * callbacks through the state's extra space. Most operations first call enter(), which throws when
 * the state is closed, and then open a detail::Call on the anchor and work on its L. The anchor
 * outlives neither rule nor state by accident: its L is set on construction and cleared before
 * lua_close, which is how the rest learns that the state is gone. Script loaders are owned by
 * StateData and reached by require through closures placed in package.searchers.
 */
#include "engine/lua/State.h"

#include "engine/core/Log.h"
#include "engine/lua/Bindings.h"
#include "engine/runtime/Application.h"

#include <cstring>
#include <new>

namespace engine::lua {

namespace {

using detail::StateData;

// Lua calls this for an error raised outside any protected call, with the message on top of the
// stack. Lua aborts the process if a panic function returns.
int atPanic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    detail::fatal(std::string("unprotected Lua error: ") + (msg ? msg : "(no message)"));
}

// Lua warnings (errors in finalizers among them) go to the engine log.
// "@off" and "@on" switch them off and on; they start on.
void warn(void* ud, const char* msg, int tocont) {
    // Lua may deliver one warning in pieces, with tocont set on all but the last. warn("a", "b")
    // arrives as "a" and then "b", and is logged once as "ab".
    auto* d = static_cast<StateData*>(ud);
    const bool first = !d->warningContinues;
    d->warningContinues = tocont != 0;
    // Only a message in a single piece can be a control message; unknown ones are swallowed
    // without being logged.
    if (first && !tocont && msg[0] == '@') { // control message
        if (std::strcmp(msg, "@off") == 0) d->warningsOn = false;
        else if (std::strcmp(msg, "@on") == 0) d->warningsOn = true;
        return;
    }
    if (!d->warningsOn) return;
    try {
        d->warning += msg;
        if (!tocont) {
            engine::Log::warning("Lua warning: " + d->warning);
            d->warning.clear();
        }
    } catch (...) {
        // No exception may leave through Lua's frames, so the text collected so far is dropped
        // instead.
        d->warning.clear();
    }
}

// print: the arguments as tostring gives them, tab-separated, as one plain
// line of the engine console (so it keeps its place among the log lines).
int print(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        // luaL_tolstring honours __tostring and leaves the text on top of the stack, where
        // luaL_addvalue expects it and pops it.
        luaL_tolstring(L, i, nullptr);
        if (i > 1) luaL_addchar(&b, '\t');
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    std::size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    try {
        engine::Log::print(std::string(text, len));
    } catch (...) {
        return luaL_error(L, "print: out of memory");
    }
    return 0;
}

// os.exit([code]): an orderly quit of the application at the end of the
// current frame with that exit code (true or none: 0, false: 1), instead of
// ending the process under the running call. The call returns.
int exitApplication(lua_State* L) {
    int code = 0;
    if (lua_isboolean(L, 1)) code = lua_toboolean(L, 1) ? 0 : 1;
    else code = static_cast<int>(luaL_optinteger(L, 1, 0));
    engine::Application::quit(code);
    return 0;
}

// Runs under lua_pcall from the constructor, so that an error here becomes a status and not a
// panic. It needs the StateData pointer to be in the extra space already.
int setup(lua_State* L) {
    StateData* d = detail::dataOf(L);
    luaL_openlibs(L);
    // Must come after luaL_openlibs, which would put the standard print and os.exit back.
    lua_pushcfunction(L, &print);
    lua_setglobal(L, "print");
    lua_getglobal(L, "os");
    lua_pushcfunction(L, &exitApplication);
    lua_setfield(L, -2, "exit");
    lua_pop(L, 1);
    // Weak values let the collector free a userdata that only this cache still refers to.
    lua_newtable(L); // object -> userdata, weak values
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    d->cacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L); // class family -> weak-valued address cache
    d->sharedCacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

// A package.searchers entry around a Loader (upvalue 1).
int searcher(lua_State* L) {
    // The pointer stays valid when more loaders are added, because StateData holds each Loader in
    // its own unique_ptr.
    const auto* loader = static_cast<const Loader*>(lua_touserdata(L, lua_upvalueindex(1)));
    return detail::protect(L, [&]() -> int {
        const std::string original(detail::stringAt(L, 1));
        // The loader gets this separate string. Whatever it holds afterwards names the chunk,
        // while original stays as the script wrote it for the error message.
        std::string name = original;
        std::optional<std::vector<std::uint8_t>> bytes = (*loader)(name);
        if (!bytes) {
            const std::string msg = "no script '" + name + "' from the script loader";
            // Returning a string instead of a function makes require add it to its error text and
            // go on to the next searcher.
            lua_pushlstring(L, msg.data(), msg.size());
            return 1;
        }
        const std::string chunkName = "@" + name;
        // Mode "t" accepts source text only; precompiled chunks fail to load.
        const int status = luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(),
                                            chunkName.c_str(), "t");
        if (status != LUA_OK) {
            const char* err = lua_tostring(L, -1);
            std::string msg = "error loading module '" + original + "' from '" + name + "':\n\t" + (err ? err : "?");
            lua_pop(L, 1);
            throw LuaError(msg);
        }
        // The second result is passed by require to the module's chunk as its second argument,
        // after the module name.
        lua_pushlstring(L, name.data(), name.size());
        return 2;
    });
}

} // namespace

State::State() : m_data(std::make_unique<StateData>()) {
    lua_State* L = luaL_newstate();
    if (!L) throw std::bad_alloc();
    m_data->anchor = std::make_shared<detail::Anchor>();
    m_data->anchor->L = L;
    *static_cast<StateData**>(lua_getextraspace(L)) = m_data.get();
    // The extra space is filled before any callback can run, since detail::dataOf reads it during
    // setup.
    lua_atpanic(L, &atPanic);
    lua_setwarnf(L, &warn, m_data.get());
    lua_pushcfunction(L, &setup);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        const char* msg = lua_tostring(L, -1);
        // Copied first, because msg points into memory that lua_close frees.
        std::string text = msg ? msg : "unknown error";
        m_data->anchor->L = nullptr;
        lua_close(L);
        throw LuaError("cannot set up the Lua state: " + text);
    }
}

State::~State() {
    if (!m_data || !m_data->anchor->L) return;
    // A destructor cannot report this by throwing as close() does, and unwinding into a closed
    // state is not possible, so it ends in fatal.
    if (m_data->anchor->depth > 0) detail::fatal("a Lua state was destroyed while a call into it was running");
    close();
}

lua_State* State::enter() const {
    if (!m_data) throw LuaError("the Lua state is closed");
    return m_data->anchor->enter();
}

lua_State* State::luaState() const { return enter(); }

bool State::isOpen() const { return m_data != nullptr; }

void State::close() {
    if (!m_data || !m_data->anchor->L) return; // closed, or closing (a finalizer asked)
    m_data->anchor->checkThread();
    if (m_data->anchor->depth > 0) throw LuaError("the Lua state cannot be closed while a call into it is running");
    lua_State* L = m_data->anchor->L;
    m_data->anchor->L = nullptr; // handles and delegates stop touching it from here on
    lua_close(L);                // runs the finalizers: boxes, owned functions
    // Released only after lua_close, because finalizers and the warning handler still use
    // StateData while it runs.
    m_data.reset();
}

std::vector<LuaRef> State::run(std::string_view chunk, std::string_view chunkName, const LuaTable& env) {
    // Called before the anchor is touched: after close() m_data is null, and this throws instead
    // of dereferencing it. The methods below do the same.
    enter();
    detail::Call call(*m_data->anchor);
    lua_State* L = call.L;
    // A plain name gets "@" in front, so Lua shows it as a file name in messages: "Main" becomes
    // "@Main", while "=init" and "@Main" stay as they are.
    const bool plain = chunkName.empty() || (chunkName[0] != '@' && chunkName[0] != '=');
    const std::string name = (plain ? std::string("@") : std::string()) + std::string(chunkName);
    const int status = luaL_loadbufferx(L, chunk.data(), chunk.size(), name.c_str(), "t");
    if (status != LUA_OK) call.fail(status);
    if (!env.isNil()) {
        env.push(L);
        // The first upvalue of a loaded chunk is _ENV, so this swaps the globals the chunk sees.
        // When there is no such upvalue, setupvalue leaves the table on the stack and it has to be
        // popped. A nil env keeps the normal globals.
        if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
    // The slot below the function, which the results will replace. With the function at index 1,
    // base is 0, and three results occupy 1 to 3.
    const int base = lua_gettop(L) - 1;
    call.pcall(0, LUA_MULTRET);
    std::vector<LuaRef> results;
    const int top = lua_gettop(L);
    results.reserve(static_cast<std::size_t>(top - base));
    for (int i = base + 1; i <= top; ++i) results.emplace_back(L, i);
    return results;
}

LuaTable State::globals() const {
    enter();
    detail::Call call(*m_data->anchor);
    lua_pushglobaltable(call.L);
    // The handle is built before call is destroyed, while the table is still on the stack.
    return LuaTable(call.L, -1);
}

LuaTable State::newTable() const {
    enter();
    detail::Call call(*m_data->anchor);
    lua_newtable(call.L);
    return LuaTable(call.L, -1);
}

void State::fullGc() {
    enter();
    detail::Call call(*m_data->anchor);
    lua_gc(call.L, LUA_GCCOLLECT);
}

bool State::stepGc(int kilobytes) {
    enter();
    detail::Call call(*m_data->anchor);
    // True when this step finished a collection cycle.
    return lua_gc(call.L, LUA_GCSTEP, kilobytes) != 0;
}

void State::tick() { stepGc(kTickKilobytes); }

std::size_t State::memoryBytes() const {
    lua_State* L = enter();
    // Lua reports whole kilobytes and the remaining bytes separately: 300 and 512 make 307712.
    return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024u + static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB));
}

void State::addLoader(Loader loader) {
    enter();
    detail::Call call(*m_data->anchor);
    lua_State* L = call.L;
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getfield(L, -1, LUA_LOADLIBNAME);
    // The searchers table must be on top from here on; getfield is reached only when package
    // itself is a table.
    if (!lua_istable(L, -1) || lua_getfield(L, -1, "searchers") != LUA_TTABLE)
        throw LuaError("package.searchers is missing");
    m_data->loaders.push_back(std::make_unique<Loader>(std::move(loader)));
    const Loader* raw = m_data->loaders.back().get();
    const int n = static_cast<int>(lua_rawlen(L, -1));
    // Counts the loader just added: the first goes to position 2 and the second to 3, so loaders
    // are asked in the order they were added. The clamp below avoids a gap if a script has
    // shortened the table.
    int position = 1 + static_cast<int>(m_data->loaders.size()); // after preload and earlier loaders
    if (position > n + 1) position = n + 1;
    // Moves entries up from the end so that none is overwritten. With four entries and position 2,
    // entries 4, 3 and 2 move to 5, 4 and 3.
    for (int i = n; i >= position; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushlightuserdata(L, const_cast<Loader*>(raw));
    lua_pushcclosure(L, &searcher, 1);
    lua_rawseti(L, -2, position);
}

void State::preload(std::string_view name, lua_CFunction opener) {
    enter();
    detail::Call call(*m_data->anchor);
    lua_State* L = call.L;
    // require looks in this table through the first searcher, so a preloaded name wins over the
    // loaders added by addLoader.
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcfunction(L, opener);
    lua_rawset(L, -3);
}

void State::applyBindings() {
    enter();
    detail::applyBindings(*this);
}

} // namespace engine::lua
