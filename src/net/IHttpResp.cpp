#include "net/IHttpResp.h"

#include <stdexcept>
#include <string>

namespace Client::Library {

std::shared_ptr<DataItem> DataItemList::Get(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        throw std::out_of_range("DataItemList: index " + std::to_string(index) + " outside 0.." +
                                std::to_string(static_cast<long>(items.size()) - 1));
    return items[static_cast<std::size_t>(index)];
}

} // namespace Client::Library

// ---- offered to Lua ----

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
