#pragma once
// Holder of the bundle key: derives it from the RSA-encrypted key and the RSA
// private key that the game server sends at the first connect, and decrypts
// bundle data (XXTEA) with it. No key material is ever logged.
#include "core/Singleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Client::Library {

// Raised when the key cannot be derived, or when decoding runs without a key.
class RSADecoderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A game module with every module slot at its default (no frame work).
class RSADecoder : public Base::Singleton<RSADecoder> {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Action = std::function<void()>;

    RSADecoder();
    // A pending ResetXxKeyAsync outlives the decoder safely: its key goes
    // nowhere and its callback is dropped.
    ~RSADecoder() override;
    RSADecoder(const RSADecoder&) = delete;
    RSADecoder& operator=(const RSADecoder&) = delete;

    void Initialize() override {}

    // Sets the bundle key to the RSA (PKCS#1 v1.5) decryption of the Base64
    // text _decryptKey under the XML private key _privateKey. Throws
    // RSADecoderError on a bad key, bad Base64 or a failed decryption; the
    // earlier key then stays.
    void ResetXxKey(const std::string& _privateKey, const std::string& _decryptKey);
    // ResetXxKey on a worker thread; _callback (when set) runs on the main
    // thread in a later frame once the key is in place. A failure is logged
    // and the callback is not called; so is a decoder destroyed meanwhile.
    void ResetXxKeyAsync(const std::string& _privateKey, const std::string& _decryptKey, Action _callback);

    // XXTEA decryption of _data under the bundle key. Empty data gives empty
    // data; data whose length word is invalid (wrong key, damaged data) gives
    // nullopt. Throws RSADecoderError when no key has been set.
    std::optional<Bytes> Decode(const Bytes& _data) const;
    // The encode step is the identity: the very array it was given.
    const Bytes& Encode(const Bytes& _data) const { return _data; }
    // Lower-case hexadecimal text of the bytes, two digits per byte.
    static std::string GetMD5Str(const Bytes& _bytHash);

    bool HasKey() const;

    // The key and its lock, shared with pending asynchronous resets.
    struct KeyState {
        std::mutex mutex;
        std::shared_ptr<const Bytes> key;
        bool alive = true; // main thread only
    };

private:
    std::shared_ptr<const Bytes> key() const;

    std::shared_ptr<KeyState> m_state;
};

namespace detail {
// RSA PKCS#1 v1.5 decryption of `cipher` with a private key in the XML
// "RSAKeyValue" form. Throws RSADecoderError.
std::vector<std::uint8_t> RsaDecryptWithXmlKey(const std::string& xmlKey, const std::vector<std::uint8_t>& cipher);
// Strict Base64 (RFC 4648, standard alphabet, padding required; white space
// between groups is ignored). Throws RSADecoderError.
std::vector<std::uint8_t> Base64Decode(const std::string& text);
} // namespace detail

} // namespace Client::Library
