#pragma once
// LuaHttpParam: the encoded bytes of one message crossing between Lua and the
// client front: a request Lua built with pb.encode, or the answer bytes
// handed to Lua's response callback. The record keeps the very array it is
// given; a send reads it at that moment. Main thread only.
#include "net/IHttpResp.h"

#include <memory>
#include <optional>

namespace Client::Library {

class LuaHttpParam {
public:
    LuaHttpParam() = default;
    explicit LuaHttpParam(std::shared_ptr<Bytes> _bytes) : bytes(std::move(_bytes)) {}

    // The encoded message; null when absent.
    std::shared_ptr<Bytes> bytes;

    static std::shared_ptr<LuaHttpParam> CreateHttpParam() { return std::make_shared<LuaHttpParam>(); }
    static std::shared_ptr<LuaHttpParam> CreateHttpParam(std::shared_ptr<Bytes> _bytes) {
        return std::make_shared<LuaHttpParam>(std::move(_bytes));
    }

    // The Lua field: a byte string, or nil when absent.
    std::optional<Bytes> LuaBytes() const;
    void SetLuaBytes(const std::optional<Bytes>& value);
};

} // namespace Client::Library
