#pragma once
// HttpResp: the decrypted payload of a successful game-server answer.
#include "net/IHttpResp.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vesk::net {
class HttpResp;
}

namespace Client::Library {

class HttpResp : public IHttpResp {
public:
    std::optional<Bytes> resp; // absent when the message carried none
    std::shared_ptr<DataItemList> datas = std::make_shared<DataItemList>();
    std::int64_t version = 0;
    std::int64_t serverTime = 0;
    std::int64_t sysTblVersion = 0;

    std::shared_ptr<DataItemList> DataList() const override { return datas; }
    std::int64_t ServerTime() const override { return serverTime; }
    std::int64_t Version() const override { return version; }
    std::int64_t SysTblVersion() const override { return sysTblVersion; }
    std::optional<Bytes> Resp() const override { return resp; }

    // Decodes the message; nothing when the bytes are not one HttpResp.
    static std::shared_ptr<HttpResp> Parse(const std::uint8_t* data, std::size_t size);
    static std::shared_ptr<HttpResp> Parse(const Bytes& bytes) { return Parse(bytes.data(), bytes.size()); }
    static std::shared_ptr<HttpResp> FromMessage(const vesk::net::HttpResp& message);
    void ToMessage(vesk::net::HttpResp& message) const;
    Bytes Serialize() const;
};

} // namespace Client::Library
