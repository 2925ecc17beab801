// Offered to Lua: the class (a game module), its three static entries and the inward entries.
#include "platform/SDKHelper.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::SDKHelper;
using Args = std::optional<std::vector<std::string>>;
VESK_LUA_BINDINGS(bindSDKHelper) {
    lua.bindClass<SDKHelper>("Client.Library.SDKHelper")
        .base<engine::Component>()
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return SDKHelper::Instance(); })
        .constant("DELIMETER_DATA", std::string(1, SDKHelper::DELIMETER_DATA))
        .constant("POSTFIX_MSG", std::string(SDKHelper::POSTFIX_MSG))
        .constant("EMPTY_STRING", std::string(SDKHelper::EMPTY_STRING))
        .constant("POSTFIX_CALL", std::string(SDKHelper::POSTFIX_CALL))
        .staticFunction("GetProperty",
                        [](const std::string& name, Args args) {
                            return SDKHelper::GetProperty(name, args.value_or(std::vector<std::string>{}));
                        })
        .staticFunction("Call", [](const std::string& name,
                                   Args args) { SDKHelper::Call(name, args.value_or(std::vector<std::string>{})); })
        .staticFunction("CallAsync",
                        [](const std::string& name, SDKHelper::ReplyAction cb, Args args) {
                            SDKHelper::CallAsync(name, std::move(cb), args.value_or(std::vector<std::string>{}));
                        })
        .method("OnNativeMsg", &SDKHelper::OnNativeMsg)
        .method("OnNativeCall", &SDKHelper::OnNativeCall)
        .method("DeInit", &SDKHelper::DeInit)
        .method("Initialize", &SDKHelper::Initialize);
}
} // namespace
