#pragma once
// Reads the channel file "channel.bytes" (the downloaded copy in the
// documents folder, else the built-in resource "channel") right before the
// first server connection and hands its zone tag and bundle storage option
// to the device data and the bundle layer. The file is parsed whole, then
// applied whole: a bad file logs "ReadChannelConfig error:" with the reason,
// clears ChannelConfig and leaves the zone tag and storage option as they
// were. No file, or an empty one, changes nothing. Main thread only.
#include "core/Singleton.h"

#include <memory>
#include <optional>
#include <string>

namespace Client::Library {

class ChannelManager : public Base::Singleton<ChannelManager> {
public:
    static constexpr const char* __CHANNEL_CFG = "channel.bytes";

    // The channel file's record: five strings, each null when not given.
    struct CChannelConfig {
        std::optional<std::string> m_zoneTag;
        std::optional<std::string> m_channel;
        std::optional<std::string> m_encodeAssets;
        std::optional<std::string> m_encodeSuffix;
        std::optional<std::string> m_obfuscateAssets;
    };
    using ConfigPtr = std::shared_ptr<CChannelConfig>;

    void Initialize() override {}

    void Init();
    // The record last read; null before Init and after a failed read.
    ConfigPtr ChannelConfig() const { return m_channelConfig; }

    // The record of a channel file's text; throws on text that is not one.
    static CChannelConfig Parse(const std::string& _text);

private:
    ConfigPtr m_channelConfig;
};

} // namespace Client::Library
