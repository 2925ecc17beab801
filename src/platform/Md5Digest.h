#pragma once
// MD5 (RFC 1321) through OpenSSL's EVP interface, as one-shot digests of
// bytes and as a streaming state for files.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace Client::Library::VESKUtility {

class Md5Digest {
public:
    using Digest = std::array<std::uint8_t, 16>;

    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    void Update(const void* data, std::size_t size);
    void Update(std::string_view data) { Update(data.data(), data.size()); }
    // Ends the digest; the state starts over afterwards.
    Digest Final();
    std::string FinalHex();

    static Digest Of(std::string_view data);
    // 32 lower-case hexadecimal digits.
    static std::string HexOf(std::string_view data);
    // Lower-case hexadecimal text of any bytes, two digits per byte.
    static std::string ToHex(const std::uint8_t* data, std::size_t size);

private:
    evp_md_ctx_st* m_ctx;
};

} // namespace Client::Library::VESKUtility
