// The Lua state belongs to the main thread: a Lua job never runs on a
// worker. The worker's job only posts it to the main thread, where the Lua
// function is called with its parameter in a later frame; the worker holds
// nothing of Lua (see LuaMainThreadCallback).
#include "platform/ThreadPool.h"

#include "platform/LuaMainThreadCallback.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::LuaMainThreadCallback;
using Client::Library::ThreadInfo;
using Client::Library::ThreadPool;
using engine::lua::LuaFunction;
using engine::lua::LuaRef;

ThreadInfo luaThreadInfo(LuaFunction fn, const std::optional<LuaRef>& param) {
    auto ticket = LuaMainThreadCallback::Keep(std::move(fn), param.value_or(LuaRef()), "ThreadPool job");
    if (!ticket) return ThreadInfo(); // a job without a callback is skipped
    ThreadInfo::Action post = [ticket](const std::any&) {
        engine::async::postToMainThread([ticket] { LuaMainThreadCallback::Run(ticket->id()); });
    };
    return ThreadInfo(std::move(post), std::any());
}

VESK_LUA_BINDINGS(bindThreadPool) {
    namespace d = engine::lua::detail;
    auto info = lua.bindClass<ThreadInfo>("Client.Library.ThreadInfo");
    d::addConstructor(lua.luaState(), d::classOf<ThreadInfo>(lua.luaState()),
                      d::makeFree([](LuaFunction action, const std::optional<LuaRef>& param) {
                          return std::make_shared<ThreadInfo>(luaThreadInfo(std::move(action), param));
                      }));
    lua.bindClass<ThreadPool>("Client.Library.ThreadPool")
        .constructor<int>()
        .method("Run", [](ThreadPool& p, const ThreadInfo& task) { p.Run(task); })
        .method("Run", [](ThreadPool& p, LuaFunction action,
                          const std::optional<LuaRef>& param) { p.Run(luaThreadInfo(std::move(action), param)); })
        .method("Dispose", &ThreadPool::Dispose)
        .method("Terminate", &ThreadPool::Terminate)
        .property("ThreadCount", &ThreadPool::ThreadCount);
}
} // namespace
