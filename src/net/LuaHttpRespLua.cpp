#include "net/LuaHttpResp.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::IHttpResp;
using Client::Library::LuaHttpResp;
VESK_LUA_BINDINGS(bindLuaHttpResp) {
    lua.bindClass<LuaHttpResp>("Client.Library.LuaHttpResp")
        .base<IHttpResp>()
        .constructor<std::shared_ptr<IHttpResp>>()
        .property("ServerData", &LuaHttpResp::ServerData)
        .property("DataList", &LuaHttpResp::DataList)
        .property("ServerTime", &LuaHttpResp::ServerTime)
        .property("Version", &LuaHttpResp::Version)
        .property("SysTblVersion", &LuaHttpResp::SysTblVersion)
        .property("Resp", &LuaHttpResp::Resp);
}
} // namespace
