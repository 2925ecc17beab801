#include "platform/RSADecoder.h"

#include "engine/lua/CallbackGuard.h"
#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindRSADecoder) {
    using Client::Library::RSADecoder;
    using engine::lua::CallbackGuard;
    using R = RSADecoder;
    lua.bindClass<R>("Client.Library.RSADecoder")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return R::Instance(); })
        .method("ResetXxKey", &R::ResetXxKey)
        .method("ResetXxKeyAsync",
                [](R& r, const std::string& key, const std::string& encrypted, R::Action callback) {
                    r.ResetXxKeyAsync(key, encrypted,
                                      CallbackGuard::wrap(std::move(callback), "RSADecoder.ResetXxKeyAsync callback"));
                })
        .method("Decode", &R::Decode)
        .method("Encode", [](const R& r, const R::Bytes& data) { return r.Encode(data); })
        .staticFunction("GetMD5Str", &R::GetMD5Str)
        .property("HasKey", &R::HasKey)
        .method("Initialize", &R::Initialize);
}
} // namespace
