#pragma once
// A channel's storage option for bundle files: under their logical name
// (None), under a hashed flat name (Encode) or under a hashed two-level name
// with a scrambled payload (Obfuscate); the file format is read by
// resources/ObfuscatedAssetBundleFile.h. The channel configuration sets it
// and the device data keeps it.
#include <memory>
#include <string>
#include <utility>

namespace Client::Library {

enum class ObfuscateType : int { None = 0, Encode = 1, Obfuscate = 2 };

class ObfuscateOption {
public:
    Client::Library::ObfuscateType ObfuscateType() const { return m_obfuscateType; }
    void SetObfuscateType(Client::Library::ObfuscateType value) { m_obfuscateType = value; }
    const std::string& EncodeSuffix() const { return m_encodeSuffix; }
    void SetEncodeSuffix(std::string value) { m_encodeSuffix = std::move(value); }
    const std::string& ObfuscateKey() const { return m_obfuscateKey; }
    void SetObfuscateKey(std::string value) { m_obfuscateKey = std::move(value); }
    bool EncodeWithAbsolutePath() const { return m_encodeWithAbsolutePath; }
    void SetEncodeWithAbsolutePath(bool value) { m_encodeWithAbsolutePath = value; }

private:
    Client::Library::ObfuscateType m_obfuscateType = Client::Library::ObfuscateType::None;
    std::string m_encodeSuffix;
    std::string m_obfuscateKey;
    bool m_encodeWithAbsolutePath = false;
};

using ObfuscateOptionPtr = std::shared_ptr<ObfuscateOption>;

} // namespace Client::Library
