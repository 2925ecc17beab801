// Offered to Lua: the manager and its record.
#include "resources/ChannelManager.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ChannelManager;
VESK_LUA_BINDINGS(bindChannelManager) {
    lua.bindClass<ChannelManager::CChannelConfig>("Client.Library.ChannelManager.CChannelConfig")
        .constructor<>()
        .field("m_zoneTag", &ChannelManager::CChannelConfig::m_zoneTag)
        .field("m_channel", &ChannelManager::CChannelConfig::m_channel)
        .field("m_encodeAssets", &ChannelManager::CChannelConfig::m_encodeAssets)
        .field("m_encodeSuffix", &ChannelManager::CChannelConfig::m_encodeSuffix)
        .field("m_obfuscateAssets", &ChannelManager::CChannelConfig::m_obfuscateAssets);
    lua.bindClass<ChannelManager>("Client.Library.ChannelManager")
        .staticProperty("Instance", [] { return ChannelManager::Instance(); })
        .constant("__CHANNEL_CFG", std::string(ChannelManager::__CHANNEL_CFG))
        .method("Init", &ChannelManager::Init)
        .property("ChannelConfig", &ChannelManager::ChannelConfig);
}
} // namespace
