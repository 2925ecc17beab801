#include "net/LuaHttpParam.h"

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
