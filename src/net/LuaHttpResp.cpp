#include "net/LuaHttpResp.h"

#include <stdexcept>

namespace Client::Library {

const IHttpResp& LuaHttpResp::Wrapped() const {
    if (!_resp) throw std::logic_error("LuaHttpResp: the record wraps no response");
    return *_resp;
}

std::optional<std::vector<std::shared_ptr<DataItem>>> LuaHttpResp::ServerData() const {
    auto list = Wrapped().DataList();
    if (!list || list->items.empty()) return std::nullopt;
    return list->items;
}

} // namespace Client::Library

// ---- offered to Lua ----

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
