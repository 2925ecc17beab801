#pragma once
// The devserver's game service: the game-server side of the client's HTTP
// wire format (docs/game-http.md) on POST <path> of the shared HTTP server.
// It runs the connect handshake "firstConnect" (the handshake texts of its
// configuration), keeps sessions by cookie with their XXTEA session keys,
// answers the operations of its configuration (success answers encrypted
// under the session key, error answers with their action codes, HTTP
// statuses, raw bodies, held requests) and applies queued faults first.
// Keys, IVs and cookies are never printed. Thread-safe: httplib runs
// handlers on its worker threads.
#include "GameConfig.h"
#include "Service.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

class GameService final : public Service {
public:
    // Error codes of the service's own refusals (actions in brackets).
    static constexpr int CODE_BAD_SESSION = 901;       // unknown or missing "Session" (Relaunch)
    static constexpr int CODE_BAD_BODY = 902;          // body not readable under the session key (ShowError)
    static constexpr int CODE_BAD_HANDSHAKE = 903;     // certificate or request of firstConnect refused (ShowError)
    static constexpr int CODE_UNKNOWN_OPERATION = 904; // (ShowError)

    // One request as the service saw it.
    struct Seen {
        std::string operation;
        std::vector<std::pair<std::string, std::string>> headers; // name order (httplib keeps no wire order)
        std::string body;                                         // the raw body
        std::string message; // the decrypted request message ("" when none could be read)
        bool bodyRead = false;
    };
    // The last accepted handshake.
    struct Connect {
        std::string uniqueIdentifier;
        std::string zoneTag, channel, platform, idfa, imei, androidid, os, device, platInstallId, sdkDeviceId,
            wuvoSdkParams;
        std::int32_t platChannelId = 0;
        bool checkSmallGame = false, allowUpdate = false;
        std::string iv;
        std::string sessionKey; // for tests that check the derivation
        std::string cookie;
    };

    GameService();
    explicit GameService(GameConfig config);
    ~GameService() override;

    void configure(const Settings& settings) override;
    void addRoutes(httplib::Server& http) override;
    // Lets held requests go.
    void stop() override;

    // ---- for tests and tools (thread-safe) ----
    GameConfig Config() const;
    void SetOperation(const std::string& operation, AnswerSpec answer);
    void AddFault(FaultSpec fault);
    std::vector<Seen> Requests() const;
    std::size_t RequestCount() const;
    std::vector<Connect> Connects() const;
    // The session key of a cookie ("" when unknown).
    std::string SessionKey(const std::string& cookie) const;
    // Requests waiting in a hold.
    int Held() const;
    // Releases every request held so far (they get an HTTP 503).
    void ReleaseHeld();
    // The RSA private key sent to clients, in XML form.
    const std::string& RsaPrivateKeyXml() const { return m_rsaXml; }

    // The body of an answer: status byte, MD5 of the payload, payload.
    static std::string Frame(std::uint8_t status, const std::string& payload);

private:
    void Handle(const httplib::Request& req, httplib::Response& res);
    void Answer(const AnswerSpec& answer, const Seen& seen, const std::string& sessionKey, httplib::Response& res);
    void HandleConnect(const httplib::Request& req, httplib::Response& res, Seen& seen, bool badEcho);
    void SendError(httplib::Response& res, std::int32_t code, std::int32_t action, const std::string& desp,
                   int status = 1);
    void SendReply(httplib::Response& res, const std::string& sessionKey, const std::string& resp,
                   const std::vector<DataItemSpec>& datas, std::int64_t version, std::int64_t sysTblVersion);
    void HoldFor(double seconds, httplib::Response& res);
    void LoadKey();
    std::string EncryptBundleKey() const;
    void Record(Seen seen);

    mutable std::mutex m_mutex;
    GameConfig m_config;
    std::map<std::string, std::string> m_sessions; // cookie -> session key
    std::deque<Seen> m_seen;
    std::size_t m_seenCount = 0;
    std::vector<Connect> m_connects;
    std::condition_variable m_holdWake;
    int m_held = 0;
    std::uint64_t m_releaseGeneration = 0;
    bool m_stopping = false;
    struct Key;
    std::shared_ptr<Key> m_key;
    std::string m_rsaXml;
};

} // namespace devserver
