#include "platform/XXTEA.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace Client::Library {

namespace {

constexpr std::uint32_t kDelta = 0x9e3779b9u;

inline std::uint32_t mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p, std::uint32_t e,
                        const std::uint32_t k[4]) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void keyWords(const std::uint8_t* key, std::size_t keySize, std::uint32_t out[4]) {
    std::uint8_t k[16] = {0};
    if (key && keySize) std::memcpy(k, key, keySize < 16 ? keySize : 16);
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint32_t(k[4 * i]) | std::uint32_t(k[4 * i + 1]) << 8 | std::uint32_t(k[4 * i + 2]) << 16 |
                 std::uint32_t(k[4 * i + 3]) << 24;
}

std::vector<std::uint32_t> toWords(const std::uint8_t* data, std::size_t size, std::size_t words) {
    std::vector<std::uint32_t> v(words, 0);
    for (std::size_t i = 0; i < size; ++i) v[i >> 2] |= std::uint32_t(data[i]) << ((i & 3) * 8);
    return v;
}

} // namespace

void XXTEA::EncryptWords(std::uint32_t* v, std::size_t n, const std::uint32_t k[4]) {
    if (n < 2) return;
    std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
    std::uint32_t sum = 0, z = v[n - 1], y;
    while (rounds-- > 0) {
        sum += kDelta;
        std::uint32_t e = (sum >> 2) & 3;
        std::size_t p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += mx(sum, y, z, p, e, k);
        }
        y = v[0];
        z = v[n - 1] += mx(sum, y, z, p, e, k);
    }
}

void XXTEA::DecryptWords(std::uint32_t* v, std::size_t n, const std::uint32_t k[4]) {
    if (n < 2) return;
    std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
    std::uint32_t sum = rounds * kDelta, y = v[0], z;
    while (sum != 0) {
        std::uint32_t e = (sum >> 2) & 3;
        std::size_t p;
        for (p = n - 1; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= mx(sum, y, z, p, e, k);
        }
        z = v[n - 1];
        y = v[0] -= mx(sum, y, z, p, e, k);
        sum -= kDelta;
    }
}

XXTEA::Bytes XXTEA::Encrypt(const std::uint8_t* data, std::size_t size, const std::uint8_t* key, std::size_t keySize) {
    if (size > std::numeric_limits<std::uint32_t>::max() - 8) throw std::length_error("XXTEA: input too large");
    std::size_t n = (size + 3) / 4 + 1;
    auto v = toWords(data, size, n);
    v[n - 1] = static_cast<std::uint32_t>(size);
    std::uint32_t k[4];
    keyWords(key, keySize, k);
    EncryptWords(v.data(), n, k);
    Bytes out(n * 4);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(v[i >> 2] >> ((i & 3) * 8));
    return out;
}

std::optional<XXTEA::Bytes> XXTEA::Decrypt(const std::uint8_t* data, std::size_t size, const std::uint8_t* key,
                                           std::size_t keySize) {
    if (size == 0) return Bytes{};
    std::size_t n = (size + 3) / 4;
    auto v = toWords(data, size, n);
    std::uint32_t k[4];
    keyWords(key, keySize, k);
    DecryptWords(v.data(), n, k);
    std::uint64_t m = v[n - 1];
    std::uint64_t L = 4 * std::uint64_t(n - 1);
    if (m + 3 < L || m > L) return std::nullopt;
    Bytes out(static_cast<std::size_t>(m));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(v[i >> 2] >> ((i & 3) * 8));
    return out;
}

} // namespace Client::Library
