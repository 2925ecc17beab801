#include "net/HttpBehaviour.h"

#include "engine/lua/Lua.h"

namespace {
using namespace Client::Library;
VESK_LUA_BINDINGS(bindHttpBehaviour) {
    lua.bindClass<ConnectResp>("Client.Library.ConnectResp")
        .field("sessionId", &ConnectResp::sessionId)
        .field("randomBytes", &ConnectResp::randomBytes)
        .field("rsaPrivateKey", &ConnectResp::rsaPrivateKey)
        .field("rsaDescriptionKey", &ConnectResp::rsaDescriptionKey)
        .field("smallGameDownloadEnabled", &ConnectResp::smallGameDownloadEnabled);
    lua.bindClass<HttpBehaviour>("Client.Library.HttpBehaviour")
        .base<engine::Component>()
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", &HttpBehaviour::Instance)
        .constant("__NO_COOKIE", std::string(HttpBehaviour::__NO_COOKIE))
        .constant("__CONNECT_SERVER", std::string(HttpBehaviour::__CONNECT_SERVER))
        .method("Init", &HttpBehaviour::Init)
        .method("DeInit", &HttpBehaviour::DeInit)
        .method("HttpRequest", &HttpBehaviour::HttpRequest)
        .method("InfoHttpRequest", &HttpBehaviour::InfoHttpRequest)
        .method("LoginHttpRequest", &HttpBehaviour::LoginHttpRequest)
        .method("SetRequestListeners", &HttpBehaviour::SetRequestListeners)
        .method("SetDataListeners", &HttpBehaviour::SetDataListeners)
        .method("SetErrorListeners", &HttpBehaviour::SetErrorListeners)
        .method("SetGameHttpServerURL", &HttpBehaviour::SetGameHttpServerURL)
        .method("ConnectServer", &HttpBehaviour::ConnectServer)
        .property("RequestStarted", &HttpBehaviour::RequestStarted, &HttpBehaviour::SetRequestStarted)
        .property("RequestFinished", &HttpBehaviour::RequestFinished, &HttpBehaviour::SetRequestFinished)
        .property("ServerDataReceived", &HttpBehaviour::ServerDataReceived, &HttpBehaviour::SetServerDataReceived)
        .property("ServerException", &HttpBehaviour::ServerException, &HttpBehaviour::SetServerException)
        .property("LocalException", &HttpBehaviour::LocalException, &HttpBehaviour::SetLocalException)
        .property("CallbackException", &HttpBehaviour::CallbackException, &HttpBehaviour::SetCallbackException)
        .property("GameLocalException", &HttpBehaviour::GameLocalException, &HttpBehaviour::SetGameLocalException)
        .property("ServerURL", &HttpBehaviour::ServerURL, &HttpBehaviour::SetServerURL)
        .property("CommonTimeOut", &HttpBehaviour::CommonTimeOut, &HttpBehaviour::SetCommonTimeOut)
        .property("CheckResTimeOut", &HttpBehaviour::CheckResTimeOut, &HttpBehaviour::SetCheckResTimeOut)
        .property("SysTblVersion", &HttpBehaviour::SysTblVersion, &HttpBehaviour::SetSysTblVersion)
        .property("IsServerConnected", &HttpBehaviour::IsServerConnected, &HttpBehaviour::SetIsServerConnected)
        .property("IsEncypted", &HttpBehaviour::IsEncypted, &HttpBehaviour::SetIsEncypted)
        .property("Cookie", &HttpBehaviour::Cookie)
        .property("SymKey", &HttpBehaviour::SymKey)
        .property("SymIV", &HttpBehaviour::SymIV);
}
} // namespace
