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
