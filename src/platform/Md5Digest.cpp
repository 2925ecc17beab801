#include "platform/Md5Digest.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace Client::Library::VESKUtility {

namespace {
[[noreturn]] void fail(const char* what) {
    unsigned long code = ERR_get_error();
    char buf[256] = {0};
    if (code) ERR_error_string_n(code, buf, sizeof buf);
    throw std::runtime_error(std::string(what) + (code ? std::string(": ") + buf : std::string()));
}
} // namespace

Md5Digest::Md5Digest() : m_ctx(EVP_MD_CTX_new()) {
    if (!m_ctx) fail("EVP_MD_CTX_new failed");
    if (EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(m_ctx);
        fail("MD5 init failed");
    }
}

Md5Digest::~Md5Digest() { EVP_MD_CTX_free(m_ctx); }

void Md5Digest::Update(const void* data, std::size_t size) {
    if (size == 0) return;
    if (EVP_DigestUpdate(m_ctx, data, size) != 1) fail("MD5 update failed");
}

Md5Digest::Digest Md5Digest::Final() {
    Digest out{};
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(m_ctx, out.data(), &len) != 1 || len != out.size()) fail("MD5 final failed");
    if (EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1) fail("MD5 init failed");
    return out;
}

std::string Md5Digest::FinalHex() {
    auto d = Final();
    return ToHex(d.data(), d.size());
}

Md5Digest::Digest Md5Digest::Of(std::string_view data) {
    Md5Digest md;
    md.Update(data);
    return md.Final();
}

std::string Md5Digest::HexOf(std::string_view data) {
    auto d = Of(data);
    return ToHex(d.data(), d.size());
}

std::string Md5Digest::ToHex(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 0x0f];
    }
    return out;
}

} // namespace Client::Library::VESKUtility
