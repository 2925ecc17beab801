/*
 * Opens LuaHelper to Lua scripts. LoadFile is bound once for each number of arguments a script may
 * pass, since C++ default arguments do not carry over to a binding.
 */
#include "script/LuaHelper.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindLuaHelper) {
    using Client::Library::LuaHelper;
    using engine::lua::LuaTable;
    using Finished = LuaHelper::FinishedAction;
    // NewTable is a property, yet each read of it makes another table. The m_loadLuaFunc field
    // lets a script replace the byte source until the next Init or the end of a disposal.
    lua.bindClass<LuaHelper>("Client.Library.LuaHelper")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return LuaHelper::Instance(); })
        .method("Init", &LuaHelper::Init)
        .method("DeInit", &LuaHelper::DeInit)
        .method("LoadFile", [](LuaHelper& h, const LuaTable& env, const std::string& file) { h.LoadFile(env, file); })
        .method("LoadFile", [](LuaHelper& h, const LuaTable& env, const std::string& file,
                               Finished done) { h.LoadFile(env, file, std::move(done)); })
        .method("LoadFile", [](LuaHelper& h, const LuaTable& env, const std::string& file, Finished done,
                               const std::string& chunk) { h.LoadFile(env, file, std::move(done), chunk); })
        .method("ReadFile", &LuaHelper::ReadFile)
        .method("LuaGC", &LuaHelper::LuaGC)
        .property("NewTable", &LuaHelper::NewTable)
        .property("Global", &LuaHelper::Global)
        .property("IsInit", &LuaHelper::IsInit)
        .field("m_loadLuaFunc", &LuaHelper::m_loadLuaFunc)
        .method("Initialize", &LuaHelper::Initialize);
}
} // namespace
