#include "net/ChatManager.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ChatManager;
VESK_LUA_BINDINGS(bindChatManager) {
    lua.bindClass<ChatManager>("Client.Library.ChatManager")
        .base<engine::Component>()
        .staticProperty("Instance", &ChatManager::Instance)
        .property("Priority", &ChatManager::Priority)
        .property("ShutDownPriority", &ChatManager::ShutDownPriority)
        .property("RestartPriority", &ChatManager::RestartPriority)
        .property("EnableUpdate", &ChatManager::EnableUpdate)
        .property("EnableRestart", &ChatManager::EnableRestart)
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
        .method("DeInit", &ChatManager::DeInit)
        .method("ModuleUpdate", &ChatManager::ModuleUpdate)
        .method("ModuleLateUpdate", &ChatManager::ModuleLateUpdate)
        .method("ModuleFixedUpdate", &ChatManager::ModuleFixedUpdate)
        .method("OnShutdown", &ChatManager::OnShutdown)
        .method("OnRestart", &ChatManager::OnRestart);
}
} // namespace
