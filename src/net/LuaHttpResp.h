#pragma once
// LuaHttpResp: one decoded response or error description as Lua's data
// listener sees it. Every read goes through to the wrapped response at that
// moment; reading a record made around nothing throws std::logic_error.
// Main thread only.
#include "net/IHttpResp.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Client::Library {

class LuaHttpResp : public IHttpResp {
public:
    explicit LuaHttpResp(std::shared_ptr<IHttpResp> resp) : _resp(std::move(resp)) {}

    // A new array of the items of DataList, in order, on every read; nothing
    // when the list holds no item.
    std::optional<std::vector<std::shared_ptr<DataItem>>> ServerData() const;

    std::shared_ptr<DataItemList> DataList() const override { return Wrapped().DataList(); }
    std::int64_t ServerTime() const override { return Wrapped().ServerTime(); }
    std::int64_t Version() const override { return Wrapped().Version(); }
    std::int64_t SysTblVersion() const override { return Wrapped().SysTblVersion(); }
    std::optional<Bytes> Resp() const override { return Wrapped().Resp(); }

    const std::shared_ptr<IHttpResp>& Inner() const { return _resp; }

private:
    const IHttpResp& Wrapped() const;

    const std::shared_ptr<IHttpResp> _resp;
};

using LuaHttpRespAction = std::function<void(std::shared_ptr<LuaHttpResp>)>;

} // namespace Client::Library
