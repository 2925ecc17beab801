#pragma once
// A bundle key for script bundles, made with openssl: an RSA private key in
// the XML form the key holder reads, and the bundle key encrypted under it
// (PKCS#1 v1.5, Base64), as the game server hands them out.
#include "ResourceTestUtil.h"

#include "support/engine/EngineFixture.h"
#include "support/engine/RsaXml.h"

#include <map>
#include <string>

namespace res_test {

using vesk::testing::kPythonRsaXml;

struct BundleKey {
    std::string privateKeyXml;
    std::string encryptedKey;
};

// keyHex: the raw bundle key as hexadecimal text.
inline BundleKey makeBundleKey(vesk::testing::TempDir& dir, const std::string& keyHex) {
    BundleKey out;
    std::string pem = dir.file("key.pem");
    EXPECT_EQ(vesk::testing::runCommand("openssl genrsa -out " + quote(pem) + " 1024 2>/dev/null"), 0);
    writeText(dir.file("toxml.py"), kPythonRsaXml);
    out.privateKeyXml = vesk::testing::commandOutput("python3 " + quote(dir.file("toxml.py")) + " " + quote(pem));
    while (!out.privateKeyXml.empty() && out.privateKeyXml.back() == '\n') out.privateKeyXml.pop_back();
    std::string raw = dir.file("bundle.key"), enc = dir.file("bundle.enc");
    std::string key;
    for (std::size_t i = 0; i < keyHex.size(); i += 2)
        key.push_back(static_cast<char>(std::stoi(keyHex.substr(i, 2), nullptr, 16)));
    writeText(raw, key);
    EXPECT_EQ(vesk::testing::runCommand("openssl pkeyutl -encrypt -inkey " + quote(pem) +
                                        " -pkeyopt rsa_padding_mode:pkcs1 -in " + quote(raw) + " -out " + quote(enc)),
              0);
    out.encryptedKey = vesk::testing::commandOutput("openssl base64 -A -in " + quote(enc));
    while (!out.encryptedKey.empty() && out.encryptedKey.back() == '\n') out.encryptedKey.pop_back();
    return out;
}

// The key of makeBundleKey made once per raw key for the whole test program
// (openssl takes a while), its files in a folder that lasts as long.
inline const BundleKey& sharedBundleKey(const std::string& keyHex) {
    static vesk::testing::TempDir dir;
    static std::map<std::string, BundleKey> keys;
    auto it = keys.find(keyHex);
    if (it == keys.end()) it = keys.emplace(keyHex, makeBundleKey(dir, keyHex)).first;
    return it->second;
}

} // namespace res_test
