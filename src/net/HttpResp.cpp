#include "net/HttpResp.h"

#include "net/DataItemMessages.h"

namespace Client::Library {

namespace detail {
std::shared_ptr<DataItemList> ItemsFromMessages(const google::protobuf::RepeatedPtrField<vesk::net::DataItem>& in) {
    auto list = std::make_shared<DataItemList>();
    list->items.reserve(static_cast<std::size_t>(in.size()));
    for (const auto& m : in) {
        auto item = std::make_shared<DataItem>();
        item->key = m.key();
        item->data.assign(m.data().begin(), m.data().end());
        item->opType = m.optype();
        item->version = m.version();
        list->items.push_back(std::move(item));
    }
    return list;
}

void ItemsToMessages(const DataItemList* list, google::protobuf::RepeatedPtrField<vesk::net::DataItem>& out) {
    out.Clear();
    if (!list) return;
    for (const auto& item : list->items) {
        if (!item) continue;
        auto* m = out.Add();
        m->set_key(item->key);
        m->set_data(item->data.data(), item->data.size());
        m->set_optype(item->opType);
        m->set_version(item->version);
    }
}
} // namespace detail

std::shared_ptr<HttpResp> HttpResp::Parse(const std::uint8_t* data, std::size_t size) {
    vesk::net::HttpResp m;
    if (size > static_cast<std::size_t>(INT32_MAX) || !m.ParsePartialFromArray(data, static_cast<int>(size)))
        return nullptr;
    return FromMessage(m);
}

std::shared_ptr<HttpResp> HttpResp::FromMessage(const vesk::net::HttpResp& m) {
    auto r = std::make_shared<HttpResp>();
    if (m.has_resp()) r->resp = Bytes(m.resp().begin(), m.resp().end());
    r->datas = detail::ItemsFromMessages(m.datas());
    r->version = m.version();
    r->serverTime = m.servertime();
    r->sysTblVersion = m.systblversion();
    return r;
}

void HttpResp::ToMessage(vesk::net::HttpResp& m) const {
    m.Clear();
    if (resp) m.set_resp(resp->data(), resp->size());
    detail::ItemsToMessages(datas.get(), *m.mutable_datas());
    m.set_version(version);
    m.set_servertime(serverTime);
    m.set_systblversion(sysTblVersion);
}

Bytes HttpResp::Serialize() const {
    vesk::net::HttpResp m;
    ToMessage(m);
    std::string s = m.SerializePartialAsString();
    return Bytes(s.begin(), s.end());
}

} // namespace Client::Library
