// The connect handshake "firstConnect" of HttpBehaviour.
//
// The scheme is what the game server speaks, and it is weak: the session key
// and IV are MD5 digests of a built-in salt, a number below 1000 and the
// device identifier (1000 candidates per device); the certificate that
// encrypts the session key is a digest of the identifier, a built-in text
// and the IV, all of which travel in the clear or ship with the app; the
// request itself is encrypted under the digest of a built-in text. Anyone
// who reads one handshake off the wire, or the app, can derive the session
// key, and with it the bundle key that the answer carries beside the RSA key
// that opens it. It hides traffic from casual eyes and nothing more; the
// transport (TLS) has to give confidentiality. See docs/security.md. Keys,
// IVs, cookies and RSA texts are never logged.
#include "net/HttpBehaviour.h"

#include "core/LogUtils.h"
#include "net/HttpClientContext.h"
#include "platform/Md5Digest.h"
#include "platform/XXTEA.h"

#include "proto/connect.pb.h"

#include "engine/lua/CallbackGuard.h"
#include "engine/runtime/Prefs.h"

#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>

namespace Client::Library {

using engine::async::OperationCanceledError;
using engine::async::Routine;
using engine::lua::CallbackGuard;
using VESKUtility::LogUtils;
using VESKUtility::Md5Digest;

namespace {
Bytes Md5Bytes(std::string_view text) {
    auto d = Md5Digest::Of(text);
    return Bytes(d.begin(), d.end());
}

// A uniform number from 0 to 999 from OpenSSL's generator.
int RandomBelowThousand() {
    constexpr std::uint32_t kRange = 1000;
    constexpr std::uint32_t kLimit = UINT32_MAX - (UINT32_MAX % kRange); // values at or above are redrawn
    for (;;) {
        std::uint32_t v = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1)
            throw std::runtime_error("HttpBehaviour: the random generator failed");
        if (v < kLimit) return static_cast<int>(v % kRange);
    }
}

int PlatChannelIdOf(const std::string& text) {
    if (text.empty()) return 4;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        LogUtils::LogError("HttpBehaviour: the platform channel id is not a decimal integer; 4 is sent");
        return 4;
    }
    return value;
}

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

template <typename M>
Bytes EncodeMessage(const M& m) {
    std::string s = m.SerializePartialAsString();
    return Bytes(s.begin(), s.end());
}
} // namespace

Bytes HttpBehaviour::GenCertif(const std::string& identifier, const Bytes& iv, const std::string& certificateText) {
    Md5Digest md;
    md.Update(identifier);
    md.Update(certificateText);
    md.Update(iv.data(), iv.size());
    auto d = md.Final();
    return Bytes(d.begin(), d.end());
}

Bytes HttpBehaviour::GenCertif(const std::string& identifier, const Bytes& iv) const {
    return GenCertif(identifier, iv, CurrentHandshakeTexts().certificate);
}

HandshakeTexts HttpBehaviour::CurrentHandshakeTexts() const {
    if (m_handshakeTexts) return *m_handshakeTexts;
    return HandshakeTexts::FromConfiguration();
}

void HttpBehaviour::SetHandshakeTexts(const std::optional<HandshakeTexts>& texts) {
    if (texts) texts->Validate();
    m_handshakeTexts = texts;
}

void HttpBehaviour::EncryptAsync(Bytes data, Bytes key, std::function<void(const Bytes&)> callback) {
    auto routine = [](Bytes d, Bytes k, std::function<void(const Bytes&)> cb) -> Routine {
        auto job = [d = std::move(d), k = std::move(k)] { return XXTEA::Encrypt(d, k); };
        Bytes out = co_await engine::async::RunOnWorker(std::move(job));
        if (cb) cb(out);
    };
    engine::async::startRoutine(this, routine(std::move(data), std::move(key), std::move(callback)));
}

void HttpBehaviour::StopHandshake() {
    m_connectStop.cancel();
    if (m_connectRoutine.isRunning()) engine::async::stopRoutine(m_connectRoutine);
    m_connectRoutine = {};
}

void HttpBehaviour::ConnectServer(ConectSvrFinishedAction onResponse, ExceptionAction serverException) {
    if (m_serverUrlVal.empty()) return;
    if (!m_http) {
        LogUtils::LogError("HttpBehaviour.ConnectServer: the client is not initialised");
        return;
    }
    StopHandshake(); // one handshake at a time: the newest wins
    m_connectStop = engine::async::CancellationSource();
    m_connectRoutine = engine::async::startRoutine(this,
                                                   ConnectRoutine(std::move(onResponse), std::move(serverException),
                                                                  m_connectStop.token()));
}

Routine HttpBehaviour::ConnectRoutine(ConectSvrFinishedAction onResponse, ExceptionAction serverException,
                                      engine::async::CancellationToken stop) {
    using engine::async::RunOnWorker;
    m_isServerConnectedVal = false;
    const HandshakeTexts texts = CurrentHandshakeTexts();

    vesk::net::ConnectReq req;
    std::string uid = HttpClientContext::UDID();
    if (uid.empty()) uid = NULL_DEVICE_ID;
    req.set_uniqueidentifier(uid);
    req.set_zonetag(HttpClientContext::ZoneTag());
    req.set_channel(HttpClientContext::Channel());
    req.set_platform(HttpClientContext::Platform());
    const std::string deviceId = HttpClientContext::EngineDeviceId();
    req.set_idfa(deviceId);
    req.set_imei(deviceId);
    req.set_androidid(HttpClientContext::AndroidId());
    req.set_os(HttpClientContext::OS());
    req.set_device(HttpClientContext::Device());
    req.set_checksmallgame(false);
    req.set_platchannelid(PlatChannelIdOf(HttpClientContext::PlatChannelId()));
    req.set_platinstallid(HttpClientContext::PlathInstallId());
    req.set_sdkdeviceid(HttpClientContext::SDKDeviceId());
    req.set_allowupdate(true);
    req.set_wuvosdkparams(HttpClientContext::ExtraSdkParams());

    // Session key and IV: digests of a salt, a number below 1000 and the identifier.
    const Bytes symKey = Md5Bytes(texts.keySalt + std::to_string(RandomBelowThousand()) + uid);
    const Bytes symIV = Md5Bytes(texts.ivSalt + std::to_string(RandomBelowThousand()) + uid);
    m_session->symKey = symKey;
    m_session->symIV = symIV;
    const Bytes certificate = GenCertif(uid, symIV, texts.certificate);

    vesk::net::ConnnectReqEncode block;
    block.set_certificate(AsString(certificate));
    block.set_randombytes(AsString(symKey));
    req.set_randombytes(AsString(symIV));

    engine::Prefs::setString("Guiding", "false");
    engine::Prefs::setString("GuideID", "0");
    engine::Prefs::setString("TempGuideID", "0");
    engine::Prefs::setString("TempGuideURL", "");
    engine::Prefs::save();

    auto encodeBlock = [block] { return EncodeMessage(block); };
    Bytes encodedBlock = co_await RunOnWorker(std::move(encodeBlock));
    auto encryptBlock = [encodedBlock, certificate] { return XXTEA::Encrypt(encodedBlock, certificate); };
    Bytes encodeBytes = co_await RunOnWorker(std::move(encryptBlock));
    req.set_encodebytes(AsString(encodeBytes));
    const Bytes firstConnectKey = Md5Bytes(texts.connectKey);
    auto encodeRequest = [req] { return EncodeMessage(req); };
    auto encodedRequest = std::make_shared<const Bytes>(co_await RunOnWorker(std::move(encodeRequest)));

    struct Answer {
        bool called = false;
        std::optional<Bytes> bytes;
    };
    auto answer = std::make_shared<Answer>();
    HttpAdapter::ExchangeCallback onAnswer = [answer](bool, const std::optional<Bytes>& bytes) {
        answer->called = true;
        answer->bytes = bytes;
    };
    auto failure = CallbackGuard::wrap(serverException, "HttpBehaviour.ConnectServer server exception");
    try {
        co_await m_http->DoRequest(__CONNECT_SERVER, encodedRequest, onAnswer, false, firstConnectKey, failure, nullptr,
                                   false, false, 0, stop);
    } catch (const OperationCanceledError&) {
        co_return;
    }
    if (stop.isCancellationRequested() || !answer->called) co_return;

    const std::string where = "HttpBehaviour.ConnectServer response";
    if (!answer->bytes || answer->bytes->empty()) {
        CallbackGuard::call(onResponse, where, std::shared_ptr<ConnectResp>());
        co_return;
    }
    auto read = [bytes = *answer->bytes, iv = req.randombytes()] { return ReadConnectAnswer(bytes, iv); };
    const ConnectAnswerReading reading = co_await RunOnWorker(std::move(read));
    if (stop.isCancellationRequested()) co_return;
    if (reading.kind == ConnectAnswerReading::Kind::NotConnectResp) {
        LogUtils::LogError("HttpBehaviour: the first-connect answer is not a ConnectResp");
        CallbackGuard::call(failure, "HttpBehaviour.ConnectServer server exception", HttpAdapter::CODE_BAD_PAYLOAD,
                            std::string());
        co_return;
    }
    if (reading.kind != ConnectAnswerReading::Kind::Answer) {
        // Not this handshake's answer: none of its fields is used.
        m_session->cookie = __NO_COOKIE;
        LogUtils::LogError("HttpBehaviour: the first-connect answer does not echo the session IV; not connected");
        CallbackGuard::call(onResponse, where, std::shared_ptr<ConnectResp>());
        co_return;
    }
    const std::shared_ptr<ConnectResp>& resp = reading.answer;
    m_session->cookie = resp->sessionId;
    m_isServerConnectedVal = true;
    CallbackGuard::call(onResponse, where, resp);
}

HttpBehaviour::ConnectAnswerReading HttpBehaviour::ReadConnectAnswer(const Bytes& payload, const std::string& sentIV) {
    ConnectAnswerReading out;
    if (payload.empty()) return out;
    vesk::net::ConnectResp m;
    if (!m.ParsePartialFromArray(payload.data(), static_cast<int>(payload.size()))) {
        out.kind = ConnectAnswerReading::Kind::NotConnectResp;
        return out;
    }
    if (m.randombytes() != sentIV) {
        out.kind = ConnectAnswerReading::Kind::OtherHandshake;
        return out;
    }
    auto resp = std::make_shared<ConnectResp>();
    resp->sessionId = m.sessionid();
    resp->randomBytes.assign(m.randombytes().begin(), m.randombytes().end());
    resp->rsaPrivateKey = m.rsaprivatekey();
    resp->rsaDescriptionKey = m.rsadescriptionkey();
    resp->smallGameDownloadEnabled = m.smallgamedownloadenabled();
    out.kind = ConnectAnswerReading::Kind::Answer;
    out.answer = std::move(resp);
    return out;
}

} // namespace Client::Library
