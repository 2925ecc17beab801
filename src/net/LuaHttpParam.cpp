#include "net/LuaHttpParam.h"

namespace Client::Library {

std::optional<Bytes> LuaHttpParam::LuaBytes() const {
    if (!bytes) return std::nullopt;
    return *bytes;
}

void LuaHttpParam::SetLuaBytes(const std::optional<Bytes>& value) {
    bytes = value ? std::make_shared<Bytes>(*value) : nullptr;
}

} // namespace Client::Library
