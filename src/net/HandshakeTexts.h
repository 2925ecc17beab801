#pragma once
// The four fixed texts of the connect handshake, known to the client and the
// game server alike: the first-connect key text (its MD5 is the XXTEA key of
// the "firstConnect" body), the key salt and the IV salt (they open the texts
// the session key and IV are digested from) and the certificate text
// (appended to the device identifier for the certificate). They are
// settings: the app configuration may give each under its key, else the
// default below applies; the devserver's game configuration carries the same
// defaults. They are not secrets worth the name: anyone holding the app can
// read them (see docs/security.md).
#include <cstddef>
#include <string>

namespace Client::Library {

struct HandshakeTexts {
    // App-configuration keys.
    static constexpr const char* CONNECT_KEY_SETTING = "httpConnectKeyText";
    static constexpr const char* KEY_SALT_SETTING = "httpKeySalt";
    static constexpr const char* IV_SALT_SETTING = "httpIvSalt";
    static constexpr const char* CERTIFICATE_SETTING = "httpCertificateText";
    // Lengths in characters.
    static constexpr std::size_t CONNECT_KEY_LENGTH = 8;
    static constexpr std::size_t SALT_LENGTH = 4;
    static constexpr std::size_t CERTIFICATE_LENGTH = 7;
    // Defaults.
    static constexpr const char* DEFAULT_CONNECT_KEY = "q7Lm2Xv9";
    static constexpr const char* DEFAULT_KEY_SALT = "k3Rz";
    static constexpr const char* DEFAULT_IV_SALT = "v8Tn";
    static constexpr const char* DEFAULT_CERTIFICATE = "c5Wd1Qe";

    std::string connectKey = DEFAULT_CONNECT_KEY;
    std::string keySalt = DEFAULT_KEY_SALT;
    std::string ivSalt = DEFAULT_IV_SALT;
    std::string certificate = DEFAULT_CERTIFICATE;

    // Throws std::invalid_argument naming the setting (never its value)
    // when a text does not have its length.
    void Validate() const;
    // The texts of the app configuration, each falling back to its default;
    // a configured text of the wrong length is logged (by name) and replaced
    // by the default.
    static HandshakeTexts FromConfiguration();
    // Whether the text has exactly `length` characters (UTF-16 units).
    static bool HasLength(const std::string& text, std::size_t length);
};

} // namespace Client::Library
