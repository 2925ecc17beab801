#pragma once
// One frame of the TCP event-bus bridge protocol: a JSON object with type,
// address, replyAddress, body ({"msg": text}) and headers (text to text).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

struct BridgeBody {
    std::string msg;

    BridgeBody() = default;
    explicit BridgeBody(std::string text) : msg(std::move(text)) {}
    // "BridgeBody.msg = " and the text.
    std::string ToString() const;
};

using BridgeHeaders = std::map<std::string, std::string>;

struct BridgeMsg {
    std::string type;
    std::string address;
    std::optional<std::string> replyAddress;
    std::optional<BridgeBody> body;
    std::optional<BridgeHeaders> headers;

    BridgeMsg() = default;
    // Type and address only ("register", "unregister").
    BridgeMsg(std::string type, std::string address);
    // A missing headers map becomes an empty one.
    BridgeMsg(std::string type, std::string address, std::optional<BridgeHeaders> headers, std::string body);
    BridgeMsg(std::string type, std::string address, std::optional<BridgeHeaders> headers, std::string body,
              std::string replyAddress);

    // "type {0}, address {1}, replyAddress {2}, body {3}".
    std::string ToString() const;

    // The frame's JSON text as UTF-8 bytes; absent fields are left out, and
    // bytes that are not UTF-8 are sent as U+FFFD.
    std::vector<std::uint8_t> Encode() const;
    // The reverse; throws std::runtime_error on text that is not one JSON
    // object (nesting deeper than 256 levels included). Fields of other kinds
    // than expected are left absent; a msg or header value that is not text
    // keeps its JSON text.
    static BridgeMsg Decode(const std::uint8_t* data, std::size_t size);
    static BridgeMsg Decode(const std::vector<std::uint8_t>& bytes) { return Decode(bytes.data(), bytes.size()); }
};

// A random UUID in its 36-character lower-case hyphenated form.
std::string NewUuid();

} // namespace Client::Library
