#include "GameService.h"

#include "platform/Md5Digest.h"
#include "platform/XXTEA.h"

#include "proto/connect.pb.h"
#include "proto/game_http.pb.h"

#include <httplib.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace devserver {

using Client::Library::XXTEA;
using Client::Library::VESKUtility::Md5Digest;

namespace {
constexpr std::size_t kMaxSeen = 256;
constexpr const char* kContentType = "application/x-protobuf";

std::string Md5(std::string_view text) {
    auto d = Md5Digest::Of(text);
    return std::string(d.begin(), d.end());
}

std::string Encrypt(const std::string& plain, const std::string& key) {
    auto out = XXTEA::Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                              reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    return std::string(out.begin(), out.end());
}

std::optional<std::string> Decrypt(const std::string& cipher, const std::string& key) {
    auto out = XXTEA::Decrypt(reinterpret_cast<const std::uint8_t*>(cipher.data()), cipher.size(),
                              reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    if (!out) return std::nullopt;
    return std::string(out->begin(), out->end());
}

// The request message inside a body: four zero bytes are the empty request;
// else a zero byte and the message, encrypted under key while encrypted.
std::optional<std::string> OpenBody(const std::string& body, const std::string& key, bool encrypted) {
    if (body == std::string(4, '\0')) return std::string();
    std::optional<std::string> plain = encrypted ? Decrypt(body, key) : std::optional<std::string>(body);
    if (!plain || plain->empty() || (*plain)[0] != '\0') return std::nullopt;
    return plain->substr(1);
}

std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("random generator failed");
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct BnFree {
    void operator()(BIGNUM* p) const { BN_free(p); }
};
} // namespace

struct GameService::Key {
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey;
};

GameService::GameService() : GameService(GameConfig::Defaults()) {}

GameService::GameService(GameConfig config) : m_config(std::move(config)) { LoadKey(); }

GameService::~GameService() { stop(); }

void GameService::configure(const Settings& settings) {
    const std::string file = settings.configOf("game");
    if (file.empty()) return;
    GameConfig c = GameConfig::FromFile(file);
    const bool keyChanged = c.rsaPrivateKeyPem != m_config.rsaPrivateKeyPem;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_config = std::move(c);
    }
    if (keyChanged) LoadKey();
}

void GameService::LoadKey() {
    auto key = std::make_shared<Key>();
    if (!m_config.rsaPrivateKeyPem.empty()) {
        FILE* f = std::fopen(m_config.rsaPrivateKeyPem.c_str(), "rb");
        if (!f) throw std::invalid_argument("rsaPrivateKeyPem: cannot read " + m_config.rsaPrivateKeyPem);
        key->pkey.reset(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
        std::fclose(f);
        if (!key->pkey || EVP_PKEY_get_base_id(key->pkey.get()) != EVP_PKEY_RSA)
            throw std::invalid_argument("rsaPrivateKeyPem: not an RSA private key");
    } else {
        // One key per process: making it takes a while.
        static std::mutex made;
        static std::shared_ptr<Key> generated;
        std::lock_guard<std::mutex> lock(made);
        if (!generated) {
            generated = std::make_shared<Key>();
            generated->pkey.reset(EVP_RSA_gen(2048));
            if (!generated->pkey) {
                generated.reset();
                throw std::runtime_error("cannot make an RSA key");
            }
        }
        key = generated;
    }
    // The private key in the XML form the client reads.
    auto part = [&](const char* param) {
        BIGNUM* raw = nullptr;
        if (EVP_PKEY_get_bn_param(key->pkey.get(), param, &raw) != 1) throw std::runtime_error("RSA key: missing part");
        std::unique_ptr<BIGNUM, BnFree> bn(raw);
        std::string bin(static_cast<std::size_t>(BN_num_bytes(bn.get())), '\0');
        BN_bn2bin(bn.get(), reinterpret_cast<unsigned char*>(bin.data()));
        return Base64Encode(bin);
    };
    std::string xml = "<RSAKeyValue>";
    const std::pair<const char*, const char*> parts[] = {{"Modulus", OSSL_PKEY_PARAM_RSA_N},
                                                         {"Exponent", OSSL_PKEY_PARAM_RSA_E},
                                                         {"P", OSSL_PKEY_PARAM_RSA_FACTOR1},
                                                         {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2},
                                                         {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1},
                                                         {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2},
                                                         {"InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1},
                                                         {"D", OSSL_PKEY_PARAM_RSA_D}};
    for (const auto& [tag, param] : parts) xml += std::string("<") + tag + ">" + part(param) + "</" + tag + ">";
    xml += "</RSAKeyValue>";
    m_key = std::move(key);
    m_rsaXml = std::move(xml);
}

std::string GameService::EncryptBundleKey() const {
    std::string bundleKey;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bundleKey = m_config.bundleKey;
    }
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key->pkey.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        throw std::runtime_error("RSA encryption set-up failed");
    std::size_t n = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(bundleKey.data());
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &n, in, bundleKey.size()) != 1)
        throw std::runtime_error("RSA encryption failed");
    std::string out(n, '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, in, bundleKey.size()) != 1)
        throw std::runtime_error("RSA encryption failed");
    out.resize(n);
    return Base64Encode(out);
}

void GameService::addRoutes(httplib::Server& http) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_config.path;
    }
    http.Post(path, [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
}

void GameService::stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    ++m_releaseGeneration;
    m_holdWake.notify_all();
}

std::string GameService::Frame(std::uint8_t status, const std::string& payload) {
    std::string out(1, static_cast<char>(status));
    out += Md5(payload);
    out += payload;
    return out;
}

void GameService::SendError(httplib::Response& res, std::int32_t code, std::int32_t action, const std::string& desp,
                            int status) {
    vesk::net::ExceptionDesp e;
    e.set_code(code);
    e.set_action(action);
    e.set_desp(desp);
    e.set_servertime(NowMs());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        e.set_systblversion(m_config.sysTblVersion);
        e.set_version(m_config.version);
    }
    res.set_content(Frame(static_cast<std::uint8_t>(status), e.SerializePartialAsString()), kContentType);
}

void GameService::SendReply(httplib::Response& res, const std::string& sessionKey, const std::string& resp,
                            const std::vector<DataItemSpec>& datas, std::int64_t version, std::int64_t sysTblVersion) {
    vesk::net::HttpResp r;
    r.set_resp(resp);
    for (const auto& d : datas) {
        auto* item = r.add_datas();
        item->set_key(d.key);
        item->set_data(d.data);
        item->set_optype(d.opType);
        item->set_version(d.version);
    }
    r.set_version(version);
    r.set_servertime(NowMs());
    r.set_systblversion(sysTblVersion);
    bool encrypted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        encrypted = m_config.encrypted;
    }
    const std::string plain = r.SerializePartialAsString();
    res.set_content(Frame(0, encrypted ? Encrypt(plain, sessionKey) : plain), kContentType);
}

void GameService::HoldFor(double seconds, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto generation = m_releaseGeneration;
    ++m_held;
    auto released = [&] { return m_stopping || m_releaseGeneration != generation; };
    if (seconds > 0) m_holdWake.wait_for(lock, std::chrono::duration<double>(seconds), released);
    else m_holdWake.wait(lock, released);
    --m_held;
    lock.unlock();
    res.status = 503;
}

void GameService::Record(Seen seen) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_seenCount;
    m_seen.push_back(std::move(seen));
    while (m_seen.size() > kMaxSeen) m_seen.pop_front();
}

void GameService::Handle(const httplib::Request& req, httplib::Response& res) {
    Seen seen;
    seen.operation = req.get_header_value("URL");
    for (const auto& [name, value] : req.headers) seen.headers.emplace_back(name, value);
    seen.body = req.body;

    // A queued fault answers first.
    std::optional<AnswerSpec> fault;
    GameConfig config;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_config.faults.begin(); it != m_config.faults.end(); ++it) {
            if (it->operation != "*" && it->operation != seen.operation) continue;
            fault = it->answer;
            if (--it->times <= 0) m_config.faults.erase(it);
            break;
        }
        config = m_config;
    }

    if (seen.operation == "firstConnect") {
        if (fault && fault->kind != AnswerSpec::Kind::BadEcho) {
            Record(seen);
            Answer(*fault, seen, "", res);
            return;
        }
        HandleConnect(req, res, seen, fault && fault->kind == AnswerSpec::Kind::BadEcho);
        return;
    }

    std::string sessionKey;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sessions.find(req.get_header_value("Session"));
        if (it != m_sessions.end()) sessionKey = it->second;
    }
    if (!sessionKey.empty() || !config.encrypted) {
        if (auto message = OpenBody(req.body, sessionKey, config.encrypted)) {
            seen.message = *message;
            seen.bodyRead = true;
        }
    }
    Record(seen);
    if (fault) {
        Answer(*fault, seen, sessionKey, res);
        return;
    }
    if (config.requireSession && sessionKey.empty()) {
        SendError(res, CODE_BAD_SESSION, 7, "session unknown or expired; connect again");
        return;
    }
    if (!seen.bodyRead) {
        SendError(res, CODE_BAD_BODY, 1, "the request body cannot be read");
        return;
    }
    const AnswerSpec* answer = config.OperationAnswer(seen.operation);
    if (!answer) {
        SendError(res, CODE_UNKNOWN_OPERATION, 1, "unknown operation " + seen.operation);
        return;
    }
    Answer(*answer, seen, sessionKey, res);
}

void GameService::Answer(const AnswerSpec& answer, const Seen& seen, const std::string& sessionKey,
                         httplib::Response& res) {
    std::int64_t version, sysTblVersion;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        version = m_config.version;
        sysTblVersion = m_config.sysTblVersion;
    }
    switch (answer.kind) {
    case AnswerSpec::Kind::Reply:
        SendReply(res, sessionKey, answer.echo ? seen.message : answer.resp, answer.datas,
                  answer.version.value_or(version), answer.sysTblVersion.value_or(sysTblVersion));
        return;
    case AnswerSpec::Kind::Error: {
        vesk::net::ExceptionDesp e;
        e.set_code(answer.code);
        e.set_action(answer.action);
        if (answer.desp) e.set_desp(*answer.desp);
        e.set_servertime(NowMs());
        e.set_systblversion(answer.sysTblVersion.value_or(sysTblVersion));
        e.set_version(answer.version.value_or(version));
        for (const auto& d : answer.datas) {
            auto* item = e.add_datas();
            item->set_key(d.key);
            item->set_data(d.data);
            item->set_optype(d.opType);
            item->set_version(d.version);
        }
        res.set_content(Frame(static_cast<std::uint8_t>(answer.status), e.SerializePartialAsString()), kContentType);
        return;
    }
    case AnswerSpec::Kind::Http:
        res.status = answer.httpStatus;
        res.set_content(answer.body, kContentType);
        return;
    case AnswerSpec::Kind::Raw: res.set_content(answer.body, kContentType); return;
    case AnswerSpec::Kind::Hold: HoldFor(answer.seconds, res); return;
    case AnswerSpec::Kind::BadEcho: SendError(res, CODE_BAD_HANDSHAKE, 1, "badEcho answers firstConnect only"); return;
    }
}

void GameService::HandleConnect(const httplib::Request& req, httplib::Response& res, Seen& seen, bool badEcho) {
    Client::Library::HandshakeTexts texts;
    bool encrypted;
    bool small;
    std::int64_t version, sysTblVersion;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        texts = m_config.texts;
        encrypted = m_config.encrypted;
        small = m_config.smallGameDownloadEnabled;
        version = m_config.version;
        sysTblVersion = m_config.sysTblVersion;
    }
    auto message = OpenBody(req.body, Md5(texts.connectKey), encrypted);
    vesk::net::ConnectReq cr;
    if (message) {
        seen.message = *message;
        seen.bodyRead = true;
    }
    Record(seen);
    if (!message || !cr.ParsePartialFromString(*message) || cr.randombytes().size() != 16) {
        SendError(res, CODE_BAD_HANDSHAKE, 1, "the first-connect request cannot be read");
        return;
    }
    // The certificate proves the identifier and IV; inside it travels the session key.
    const std::string certificate = Md5(cr.uniqueidentifier() + texts.certificate + cr.randombytes());
    auto blockBytes = Decrypt(cr.encodebytes(), certificate);
    vesk::net::ConnnectReqEncode block;
    if (!blockBytes || !block.ParsePartialFromString(*blockBytes) || block.certificate() != certificate ||
        block.randombytes().size() != 16) {
        SendError(res, CODE_BAD_HANDSHAKE, 1, "the first-connect certificate is refused");
        return;
    }
    const std::string sessionKey = block.randombytes();
    const std::string cookie = RandomHex(16);

    Connect c;
    c.uniqueIdentifier = cr.uniqueidentifier();
    c.zoneTag = cr.zonetag();
    c.channel = cr.channel();
    c.platform = cr.platform();
    c.idfa = cr.idfa();
    c.imei = cr.imei();
    c.androidid = cr.androidid();
    c.os = cr.os();
    c.device = cr.device();
    c.platInstallId = cr.platinstallid();
    c.sdkDeviceId = cr.sdkdeviceid();
    c.wuvoSdkParams = cr.wuvosdkparams();
    c.platChannelId = cr.platchannelid();
    c.checkSmallGame = cr.checksmallgame();
    c.allowUpdate = cr.allowupdate();
    c.iv = cr.randombytes();
    c.sessionKey = sessionKey;
    c.cookie = cookie;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sessions[cookie] = sessionKey;
        m_connects.push_back(std::move(c));
    }

    vesk::net::ConnectResp resp;
    resp.set_sessionid(cookie);
    std::string echo = cr.randombytes();
    if (badEcho) echo[0] = static_cast<char>(echo[0] ^ 0x5a);
    resp.set_randombytes(echo);
    resp.set_rsaprivatekey(m_rsaXml);
    resp.set_rsadescriptionkey(EncryptBundleKey());
    resp.set_smallgamedownloadenabled(small);
    SendReply(res, sessionKey, resp.SerializePartialAsString(), {}, version, sysTblVersion);
}

GameConfig GameService::Config() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

void GameService::SetOperation(const std::string& operation, AnswerSpec answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.SetOperation(operation, std::move(answer));
}

void GameService::AddFault(FaultSpec fault) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.faults.push_back(std::move(fault));
}

std::vector<GameService::Seen> GameService::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<Seen>(m_seen.begin(), m_seen.end());
}

std::size_t GameService::RequestCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seenCount;
}

std::vector<GameService::Connect> GameService::Connects() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connects;
}

std::string GameService::SessionKey(const std::string& cookie) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sessions.find(cookie);
    return it == m_sessions.end() ? std::string() : it->second;
}

int GameService::Held() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

void GameService::ReleaseHeld() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_releaseGeneration;
    m_holdWake.notify_all();
}

DEVSERVER_SERVICE("game", GameService);

} // namespace devserver
