#include "net/IHttpResp.h"

#include "engine/lua/Lua.h"

namespace {
using namespace Client::Library;
VESK_LUA_BINDINGS(bindIHttpResp) {
    lua.bindClass<DataItem>("Client.Library.DataItem")
        .constructor<>()
        .field("key", &DataItem::key)
        .field("data", &DataItem::data)
        .field("opType", &DataItem::opType)
        .field("version", &DataItem::version);
    lua.bindClass<DataItemList>("Client.Library.DataItemList")
        .property("Count", &DataItemList::Count)
        .method("Get", &DataItemList::Get)
        .method("Add", &DataItemList::Add);
    lua.bindClass<IHttpResp>("Client.Library.IHttpResp")
        .property("DataList", &IHttpResp::DataList)
        .property("ServerTime", &IHttpResp::ServerTime)
        .property("Version", &IHttpResp::Version)
        .property("SysTblVersion", &IHttpResp::SysTblVersion)
        .property("Resp", &IHttpResp::Resp);
}
} // namespace
