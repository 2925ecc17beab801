#include "net/ChatManager.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ChatManager;
VESK_LUA_BINDINGS(bindChatManager) {
    lua.bindClass<ChatManager>("Client.Library.ChatManager")
        .base<engine::Component>()
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", &ChatManager::Instance)
        .method("Init", &ChatManager::Init)
        .method("Connect", &ChatManager::Connect)
        .method("Request", &ChatManager::Request)
        .method("Register", &ChatManager::Register)
        .method("Unregister", &ChatManager::Unregister)
        .method("Send", &ChatManager::Send)
        .method("Publish", &ChatManager::Publish)
        .method("IsConnected", &ChatManager::IsConnected)
        .method("EncodeToBase64", &ChatManager::EncodeToBase64)
        .method("DecodeFromBase64", &ChatManager::DecodeFromBase64)
        .method("Clear", &ChatManager::Clear)
        .method("DeInit", &ChatManager::DeInit);
}
} // namespace
