#include "net/HttpResp.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::HttpResp;
using Client::Library::IHttpResp;
VESK_LUA_BINDINGS(bindHttpResp) {
    lua.bindClass<HttpResp>("Client.Library.HttpResp")
        .base<IHttpResp>()
        .constructor<>()
        .field("resp", &HttpResp::resp)
        .field("datas", &HttpResp::datas)
        .field("version", &HttpResp::version)
        .field("serverTime", &HttpResp::serverTime)
        .field("sysTblVersion", &HttpResp::sysTblVersion);
}
} // namespace
