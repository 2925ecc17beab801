// Offered to Lua: the manager (a game module) and its record.
#include "resources/ChannelManager.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ChannelManager;
VESK_LUA_BINDINGS(bindChannelManager) {
    // The manager first: the record's class is published inside its class table.
    lua.bindClass<ChannelManager>("Client.Library.ChannelManager")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return ChannelManager::Instance(); })
        .constant("__CHANNEL_CFG", std::string(ChannelManager::__CHANNEL_CFG))
        .method("Initialize", &ChannelManager::Initialize)
        .method("Init", &ChannelManager::Init)
        .property("ChannelConfig", &ChannelManager::ChannelConfig);
    lua.bindClass<ChannelManager::CChannelConfig>("Client.Library.ChannelManager.CChannelConfig")
        .constructor<>()
        .field("m_zoneTag", &ChannelManager::CChannelConfig::m_zoneTag)
        .field("m_channel", &ChannelManager::CChannelConfig::m_channel)
        .field("m_encodeAssets", &ChannelManager::CChannelConfig::m_encodeAssets)
        .field("m_encodeSuffix", &ChannelManager::CChannelConfig::m_encodeSuffix)
        .field("m_obfuscateAssets", &ChannelManager::CChannelConfig::m_obfuscateAssets);
}
} // namespace
