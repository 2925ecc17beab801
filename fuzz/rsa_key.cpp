// The RSA private key in its XML form, the Base64 of the encrypted bundle
// key, and XXTEA decryption of bundle data. Input: XML key, a NUL, then the
// cipher text (Base64).
#include "FuzzSupport.h"

#include "platform/RSADecoder.h"
#include "platform/XXTEA.h"

using namespace Client::Library;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = vesk::fuzz::text(data, size);
    const std::size_t cut = in.find('\0');
    const std::string xml = in.substr(0, cut);
    const std::string rest = cut == std::string::npos ? std::string() : in.substr(cut + 1);
    std::vector<std::uint8_t> cipher;
    try {
        cipher = detail::Base64Decode(rest);
    } catch (const RSADecoderError&) {
        cipher.assign(rest.begin(), rest.end());
    }
    try {
        auto key = detail::RsaDecryptWithXmlKey(xml, cipher);
        (void)XXTEA::Decrypt(cipher, key);
    } catch (const RSADecoderError&) {
    }
    static const std::vector<std::uint8_t> fixedKey{'0', '1', '2', '3', '4', '5', '6', '7',
                                                    '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    (void)XXTEA::Decrypt(data, size, fixedKey.data(), fixedKey.size());
    return 0;
}
