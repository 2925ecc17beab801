#include "net/ExceptionDesp.h"

#include "net/DataItemMessages.h"

namespace Client::Library {

std::shared_ptr<ExceptionDesp> ExceptionDesp::Parse(const std::uint8_t* data, std::size_t size) {
    vesk::net::ExceptionDesp m;
    if (size > static_cast<std::size_t>(INT32_MAX) || !m.ParsePartialFromArray(data, static_cast<int>(size)))
        return nullptr;
    return FromMessage(m);
}

std::shared_ptr<ExceptionDesp> ExceptionDesp::FromMessage(const vesk::net::ExceptionDesp& m) {
    auto r = std::make_shared<ExceptionDesp>();
    r->code = m.code();
    r->action = m.action();
    if (m.has_desp()) r->desp = m.desp();
    r->serverTime = m.servertime();
    r->sysTblVersion = m.systblversion();
    r->version = m.version();
    r->datas = detail::ItemsFromMessages(m.datas());
    return r;
}

void ExceptionDesp::ToMessage(vesk::net::ExceptionDesp& m) const {
    m.Clear();
    m.set_code(code);
    m.set_action(action);
    if (desp) m.set_desp(*desp);
    m.set_servertime(serverTime);
    m.set_systblversion(sysTblVersion);
    m.set_version(version);
    detail::ItemsToMessages(datas.get(), *m.mutable_datas());
}

Bytes ExceptionDesp::Serialize() const {
    vesk::net::ExceptionDesp m;
    ToMessage(m);
    std::string s = m.SerializePartialAsString();
    return Bytes(s.begin(), s.end());
}

} // namespace Client::Library
