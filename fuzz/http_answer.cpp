// Game-server answers through the channel's decision code: the raw bytes as
// they arrive, and the same bytes made into an answer that passes the digest
// (encrypted under a session key when the first byte asks), so the status,
// decryption and protobuf decoding are reached. Every answer ends in a code.
#include "FuzzSupport.h"

#include "net/HttpAdapter.h"
#include "platform/XXTEA.h"

#include <openssl/evp.h>

#include <string>

using Client::Library::HttpAdapter;
using Client::Library::XXTEA;

namespace {

std::string withDigest(std::uint8_t status, const std::string& payload) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(payload.data(), payload.size(), md, &n, EVP_md5(), nullptr);
    std::string body(1, static_cast<char>(status));
    body.append(reinterpret_cast<const char*>(md), n);
    return body + payload;
}

// A success always carries its decoded response (whose resp bytes may be absent).
void check(const HttpAdapter::Outcome& out) {
    if (out.code == 0 && !out.data) vesk::fuzz::fail("a success without its decoded response");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const Client::Library::Bytes key{'s', 'e', 's', 's', 'i', 'o', 'n', '-', 'k', 'e', 'y', '-', '0', '0', '0', '1'};
    check(HttpAdapter::ReadAnswer(raw, key, true));
    check(HttpAdapter::ReadAnswer(raw, std::nullopt, false));
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    const std::uint8_t status = (mode & 1) ? data[1] : 0;
    std::string payload = raw.substr(2);
    const bool encrypted = (mode & 2) != 0;
    if (encrypted) {
        const auto sealed = XXTEA::Encrypt(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(),
                                           key.data(), key.size());
        payload.assign(sealed.begin(), sealed.end());
    }
    check(HttpAdapter::ReadAnswer(withDigest(status, payload), key, encrypted));
    return 0;
}
