#include "platform/RSADecoder.h"

#include "engine/async/Task.h"
#include "engine/async/Worker.h"
#include "platform/Md5Digest.h"
#include "platform/XXTEA.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cctype>
#include <memory>

namespace Client::Library {

namespace detail {

namespace {

template <typename T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_clear_free>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using ParamBldPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

// Drops OpenSSL's queued errors: their texts could describe key material.
struct ErrClear {
    ~ErrClear() { ERR_clear_error(); }
};

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Text of the single element <name>...</name> inside the root element.
std::string elementText(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    auto b = xml.find(open);
    if (b == std::string::npos) throw RSADecoderError("RSA key: element " + name + " is missing");
    if (xml.find(open, b + open.size()) != std::string::npos)
        throw RSADecoderError("RSA key: element " + name + " appears more than once");
    b += open.size();
    auto e = xml.find(close, b);
    if (e == std::string::npos) throw RSADecoderError("RSA key: element " + name + " is not closed");
    return trim(xml.substr(b, e - b));
}

BnPtr component(const std::string& xml, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = Base64Decode(elementText(xml, name));
    } catch (const RSADecoderError&) {
        throw RSADecoderError("RSA key: element " + name + " is not valid Base64");
    }
    if (bytes.empty()) throw RSADecoderError("RSA key: element " + name + " is empty");
    BnPtr bn(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    OPENSSL_cleanse(bytes.data(), bytes.size());
    if (!bn) throw RSADecoderError("RSA key: out of memory");
    return bn;
}

} // namespace

std::vector<std::uint8_t> Base64Decode(const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) clean.push_back(c);
    if (clean.size() % 4 != 0) throw RSADecoderError("invalid Base64 text: length is not a multiple of 4");
    std::size_t pad = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        char c = clean[i];
        bool alpha = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
        if (c == '=') {
            if (i + 2 < clean.size()) throw RSADecoderError("invalid Base64 text: misplaced padding");
            ++pad;
        } else if (!alpha || pad > 0) {
            throw RSADecoderError("invalid Base64 text: unexpected character");
        }
    }
    std::vector<std::uint8_t> out(clean.size() / 4 * 3 + 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    if (n < 0) throw RSADecoderError("invalid Base64 text");
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

std::vector<std::uint8_t> RsaDecryptWithXmlKey(const std::string& xmlKey, const std::vector<std::uint8_t>& cipher) {
    ErrClear clearErrors;
    auto rootOpen = xmlKey.find("<RSAKeyValue>");
    auto rootClose = xmlKey.rfind("</RSAKeyValue>");
    if (rootOpen == std::string::npos || rootClose == std::string::npos || rootClose < rootOpen)
        throw RSADecoderError("RSA key: the XML text has no RSAKeyValue element");
    std::string xml = xmlKey.substr(rootOpen, rootClose - rootOpen);

    auto n = component(xml, "Modulus");
    auto e = component(xml, "Exponent");
    auto p = component(xml, "P");
    auto q = component(xml, "Q");
    auto dp = component(xml, "DP");
    auto dq = component(xml, "DQ");
    auto qi = component(xml, "InverseQ");
    auto d = component(xml, "D");

    ParamBldPtr bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qi.get()))
        throw RSADecoderError("RSA key: cannot build the key parameters");
    ParamPtr params(OSSL_PARAM_BLD_to_param(bld.get()));
    if (!params) throw RSADecoderError("RSA key: cannot build the key parameters");

    PkeyCtxPtr fromCtx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* raw = nullptr;
    if (!fromCtx || EVP_PKEY_fromdata_init(fromCtx.get()) != 1 ||
        EVP_PKEY_fromdata(fromCtx.get(), &raw, EVP_PKEY_KEYPAIR, params.get()) != 1 || !raw)
        throw RSADecoderError("RSA key: the key is not a valid RSA private key");
    PkeyPtr pkey(raw);
    if (cipher.empty()) throw RSADecoderError("RSA decryption failed: the encrypted key is empty");

    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        throw RSADecoderError("RSA decryption failed: cannot set up the decryption");
    std::size_t outLen = 0;
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &outLen, cipher.data(), cipher.size()) != 1)
        throw RSADecoderError("RSA decryption failed");
    std::vector<std::uint8_t> out(outLen);
    if (EVP_PKEY_decrypt(ctx.get(), out.data(), &outLen, cipher.data(), cipher.size()) != 1) {
        OPENSSL_cleanse(out.data(), out.size());
        throw RSADecoderError("RSA decryption failed");
    }
    out.resize(outLen);
    return out;
}

} // namespace detail

RSADecoder::RSADecoder() : m_state(std::make_shared<KeyState>()) {}

RSADecoder::~RSADecoder() { m_state->alive = false; }

namespace {
// Derives a key; throws RSADecoderError.
std::shared_ptr<const RSADecoder::Bytes> deriveKey(const std::string& privateKey, const std::string& decryptKey) {
    auto cipher = detail::Base64Decode(decryptKey);
    return std::make_shared<const RSADecoder::Bytes>(detail::RsaDecryptWithXmlKey(privateKey, cipher));
}
} // namespace

void RSADecoder::ResetXxKey(const std::string& _privateKey, const std::string& _decryptKey) {
    auto plain = deriveKey(_privateKey, _decryptKey);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->key = std::move(plain);
}

namespace {
// OpenSSL registers its exit-time cleanup when it first initialises. Doing
// that before any worker thread exists lets the worker pool shut down (and
// its threads release their OpenSSL state) before that cleanup runs.
const bool g_opensslReady = [] {
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    return true;
}();

// Derives the key on a worker; the callback runs on the main thread in a
// later frame. The job holds the key state, never the decoder itself.
engine::async::Task<> resetKeyJob(std::shared_ptr<RSADecoder> keepAlive, std::shared_ptr<RSADecoder::KeyState> state,
                                  std::string privateKey, std::string decryptKey, RSADecoder::Action callback) {
    // Built outside the await expression: see the compiler caution in Async.h.
    auto job = [state, privateKey = std::move(privateKey), decryptKey = std::move(decryptKey)] {
        auto plain = deriveKey(privateKey, decryptKey);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->key = std::move(plain);
    };
    auto work = engine::async::RunOnWorker(job);
    bool ok = true;
    try {
        co_await work;
    } catch (...) {
        // Only the type and text of the failure; they never hold key material.
        engine::Log::exception(std::current_exception());
        ok = false;
    }
    if (!ok || !state->alive) co_return;
    if (callback) callback();
    (void)keepAlive;
}
} // namespace

void RSADecoder::ResetXxKeyAsync(const std::string& _privateKey, const std::string& _decryptKey, Action _callback) {
    // The singleton stays alive for the job, as callers of Instance() expect.
    std::shared_ptr<RSADecoder> self;
    if (m_instance.get() == this) self = m_instance;
    resetKeyJob(std::move(self), m_state, _privateKey, _decryptKey, std::move(_callback));
}

std::shared_ptr<const RSADecoder::Bytes> RSADecoder::key() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->key;
}

bool RSADecoder::HasKey() const { return key() != nullptr; }

std::optional<RSADecoder::Bytes> RSADecoder::Decode(const Bytes& _data) const {
    if (_data.empty()) return Bytes{};
    auto k = key();
    if (!k) throw RSADecoderError("RSADecoder.Decode: no bundle key has been set");
    return XXTEA::Decrypt(_data.data(), _data.size(), k->data(), k->size());
}

std::string RSADecoder::GetMD5Str(const Bytes& _bytHash) {
    return VESKUtility::Md5Digest::ToHex(_bytHash.data(), _bytHash.size());
}

} // namespace Client::Library

VESK_REGISTER_CLASS(Client::Library::RSADecoder, "Client.Library.RSADecoder", Client::Library::Base::IGameModule)
