#pragma once
// ExceptionDesp: the game server's description of a failed request (the
// payload of an error answer), with the actions the client is to take.
#include "net/IHttpResp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vesk::net {
class ExceptionDesp;
}

namespace Client::Library {

class ExceptionDesp : public IHttpResp {
public:
    static constexpr std::int32_t Action_ShowError = 1;
    static constexpr std::int32_t Action_Logout = 2;
    static constexpr std::int32_t Action_Quit = 3;
    static constexpr std::int32_t Action_ReturnHome = 4;
    static constexpr std::int32_t Action_WrongUnionAuthority = 5;
    static constexpr std::int32_t Action_CloseUnionModule = 6;
    static constexpr std::int32_t Action_Relaunch = 7;

    std::int32_t code = 0;
    std::int32_t action = 0;
    std::optional<std::string> desp; // an absent text is not written
    std::int64_t serverTime = 0;
    std::int64_t sysTblVersion = 0;
    std::int64_t version = 0;
    std::shared_ptr<DataItemList> datas = std::make_shared<DataItemList>();

    std::shared_ptr<DataItemList> DataList() const override { return datas; }
    std::int64_t ServerTime() const override { return serverTime; }
    std::int64_t Version() const override { return version; }
    std::int64_t SysTblVersion() const override { return sysTblVersion; }
    std::optional<Bytes> Resp() const override { return std::nullopt; }

    // Decodes the message; nothing when the bytes are not one ExceptionDesp.
    static std::shared_ptr<ExceptionDesp> Parse(const std::uint8_t* data, std::size_t size);
    static std::shared_ptr<ExceptionDesp> Parse(const Bytes& bytes) { return Parse(bytes.data(), bytes.size()); }
    static std::shared_ptr<ExceptionDesp> FromMessage(const vesk::net::ExceptionDesp& message);
    void ToMessage(vesk::net::ExceptionDesp& message) const;
    // Every field but an absent desp is written, also at its default value.
    Bytes Serialize() const;
};

} // namespace Client::Library
