#pragma once
// XXTEA (Corrected Block TEA, Wheeler and Needham 1998) in the byte form the
// game uses on both sides: the plain bytes, zero-padded to a multiple of 4,
// followed by their length as one little-endian 32-bit word, are encrypted as
// little-endian words under a 16-byte key (shorter keys are zero-padded, longer
// ones cut to their first 16 bytes).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Client::Library {

class XXTEA {
public:
    using Bytes = std::vector<std::uint8_t>;

    static Bytes Encrypt(const std::uint8_t* data, std::size_t size, const std::uint8_t* key, std::size_t keySize);
    static Bytes Encrypt(const Bytes& data, const Bytes& key) {
        return Encrypt(data.data(), data.size(), key.data(), key.size());
    }

    // The plain bytes, or nullopt when the decrypted length word is out of
    // range (wrong key or damaged data). An empty input gives an empty result.
    static std::optional<Bytes> Decrypt(const std::uint8_t* data, std::size_t size, const std::uint8_t* key,
                                        std::size_t keySize);
    static std::optional<Bytes> Decrypt(const Bytes& data, const Bytes& key) {
        return Decrypt(data.data(), data.size(), key.data(), key.size());
    }

    // The block cipher on words (n >= 2; shorter input stays unchanged).
    static void EncryptWords(std::uint32_t* v, std::size_t n, const std::uint32_t k[4]);
    static void DecryptWords(std::uint32_t* v, std::size_t n, const std::uint32_t k[4]);
};

} // namespace Client::Library
