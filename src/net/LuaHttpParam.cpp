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

// ---- offered to Lua ----

#include "engine/lua/Lua.h"


namespace {
using Client::Library::Bytes;
using Client::Library::LuaHttpParam;
VESK_LUA_BINDINGS(bindLuaHttpParam) {
    lua.bindClass<LuaHttpParam>("Client.Library.LuaHttpParam")
        .constructor<>()
        .staticFunction("CreateHttpParam", [] { return LuaHttpParam::CreateHttpParam(); })
        .staticFunction("CreateHttpParam",
                        [](const std::optional<Bytes>& b) {
                            return LuaHttpParam::CreateHttpParam(b ? std::make_shared<Bytes>(*b) : nullptr);
                        })
        .property("bytes", &LuaHttpParam::LuaBytes, &LuaHttpParam::SetLuaBytes);
}
} // namespace
