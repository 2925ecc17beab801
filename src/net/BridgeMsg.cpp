#include "net/BridgeMsg.h"

#include "engine/core/Format.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <stdexcept>

namespace Client::Library {

using nlohmann::json;

std::string BridgeBody::ToString() const { return "BridgeBody.msg = " + msg; }

BridgeMsg::BridgeMsg(std::string type_, std::string address_) : type(std::move(type_)), address(std::move(address_)) {}

BridgeMsg::BridgeMsg(std::string type_, std::string address_, std::optional<BridgeHeaders> headers_, std::string body_)
    : type(std::move(type_)), address(std::move(address_)), body(BridgeBody(std::move(body_))),
      headers(headers_ ? std::move(headers_) : BridgeHeaders{}) {}

BridgeMsg::BridgeMsg(std::string type_, std::string address_, std::optional<BridgeHeaders> headers_, std::string body_,
                     std::string replyAddress_)
    : BridgeMsg(std::move(type_), std::move(address_), std::move(headers_), std::move(body_)) {
    replyAddress = std::move(replyAddress_);
}

std::string BridgeMsg::ToString() const {
    return engine::format("type {0}, address {1}, replyAddress {2}, body {3}", type, address,
                          replyAddress.value_or(""), body ? body->ToString() : std::string());
}

std::vector<std::uint8_t> BridgeMsg::Encode() const {
    json j = json::object();
    j["type"] = type;
    j["address"] = address;
    if (replyAddress) j["replyAddress"] = *replyAddress;
    if (body) j["body"] = json{{"msg", body->msg}};
    if (headers) {
        json h = json::object();
        for (const auto& [k, v] : *headers) h[k] = v;
        j["headers"] = std::move(h);
    }
    // Text that is not valid UTF-8 is sent with replacement characters.
    const std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

BridgeMsg BridgeMsg::Decode(const std::uint8_t* data, std::size_t size) {
    json j = json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("bridge frame: not valid JSON");
    if (!j.is_object()) throw std::runtime_error("bridge frame: not a JSON object");
    BridgeMsg m;
    if (auto it = j.find("type"); it != j.end() && it->is_string()) m.type = it->get<std::string>();
    if (auto it = j.find("address"); it != j.end() && it->is_string()) m.address = it->get<std::string>();
    if (auto it = j.find("replyAddress"); it != j.end() && it->is_string()) m.replyAddress = it->get<std::string>();
    if (auto it = j.find("body"); it != j.end() && it->is_object()) {
        BridgeBody b;
        if (auto mi = it->find("msg"); mi != it->end()) {
            if (mi->is_string()) b.msg = mi->get<std::string>();
            else if (!mi->is_null()) b.msg = mi->dump();
        }
        m.body = std::move(b);
    }
    if (auto it = j.find("headers"); it != j.end() && it->is_object()) {
        BridgeHeaders h;
        for (auto hi = it->begin(); hi != it->end(); ++hi)
            h[hi.key()] = hi->is_string() ? hi->get<std::string>() : hi->dump();
        m.headers = std::move(h);
    }
    return m;
}

std::string NewUuid() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no random bytes for a UUID");
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[b[i] >> 4]);
        out.push_back(hex[b[i] & 0x0F]);
    }
    return out;
}

} // namespace Client::Library
