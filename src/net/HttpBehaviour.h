#pragma once
// HttpBehaviour: the one object through which the client talks to the game
// server. A singleton component and game module; it adds three request
// channels to its scene object (login, info with IsBackThread, game), holds
// the session state every request needs, runs the connect handshake, and
// offers Lua one request operation per channel and the listener slots
// through which Lua learns of request start and end, of the data carried by
// answers and of failures. Every call into a Lua listener is guarded: an
// error is logged with its traceback and the channel goes on. Main thread
// only; encoding, decoding and encryption run on workers.
#include "core/Delegates.h"
#include "core/Singleton.h"
#include "net/HandshakeTexts.h"
#include "net/HttpAdapter.h"
#include "net/HttpParams.h"
#include "net/LuaHttpParam.h"
#include "net/LuaHttpResp.h"
#include "platform/IGmPaySender.h"

#include "engine/async/Async.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Client::Library {

using GameLocalExceptionAction = std::function<void(int code, const std::string& msg, BoolAction onFinished)>;

// The first-connect answer.
class ConnectResp {
public:
    std::string sessionId;
    Bytes randomBytes;
    std::string rsaPrivateKey;
    std::string rsaDescriptionKey;
    bool smallGameDownloadEnabled = false;
};
using ConectSvrFinishedAction = std::function<void(std::shared_ptr<ConnectResp>)>;

class HttpBehaviour : public Base::SingletonComponent<HttpBehaviour>, public IGmPaySender {
public:
    static constexpr const char* __NO_COOKIE = "null";
    static constexpr const char* __CONNECT_SERVER = "firstConnect";
    static constexpr const char* NULL_DEVICE_ID = "nullDeviceUniqueIdentifier";

    HttpBehaviour();
    ~HttpBehaviour() override;

    // ---- module ----
    void Initialize() override { Init(); }
    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }

    // Adds and wires the three channels (once).
    void Init();
    // Stops the handshake and every exchange, frees the channels and drops
    // their cached requests, clears the seven Lua listeners. Session state stays.
    void DeInit();

    // ---- requests (Lua) ----
    // A queued request on the game channel; `request` holds the encoded
    // message (a record without bytes is refused through the start-exception
    // road). onResponse gets a new record with the answer's resp bytes.
    void HttpRequest(const std::string& url, std::shared_ptr<LuaHttpParam> request, OnHttpResponse onResponse,
                     ExceptionAction sex, ExceptionAction glex, bool hideMask, bool isguiding, int guideid);
    // The same on the info channel (a background channel: failures reach the
    // request's own callbacks only).
    void InfoHttpRequest(const std::string& url, std::shared_ptr<LuaHttpParam> request, OnHttpResponse onResponse,
                         ExceptionAction sex, ExceptionAction glex, bool hideMask, bool isguiding, int guideid);
    // The same on the login channel.
    void LoginHttpRequest(const std::string& url, std::shared_ptr<LuaHttpParam> request, OnHttpResponse onResponse,
                          ExceptionAction sex, ExceptionAction glex, bool hideMask, bool isguiding, int guideid);

    void SetRequestListeners(BoolAction onRequestStarted, BoolAction onRequestFinished, bool toSubscribe);
    void SetDataListeners(LuaHttpRespAction onServerDataReceived, bool toSubscribe);
    // Clearing them also frees a channel held for a retry nobody can take now.
    void SetErrorListeners(GameLocalExceptionAction onException, GameLocalExceptionAction onGameException,
                           bool toSubscribe);

    // The seven listener slots one by one.
    const BoolAction& RequestStarted() const { return m_requestStarted; }
    void SetRequestStarted(BoolAction a) { m_requestStarted = std::move(a); }
    const BoolAction& RequestFinished() const { return m_requestFinished; }
    void SetRequestFinished(BoolAction a) { m_requestFinished = std::move(a); }
    const LuaHttpRespAction& ServerDataReceived() const { return m_serverDataReceived; }
    void SetServerDataReceived(LuaHttpRespAction a) { m_serverDataReceived = std::move(a); }
    const GameLocalExceptionAction& ServerException() const { return m_serverException; }
    void SetServerException(GameLocalExceptionAction a);
    const GameLocalExceptionAction& LocalException() const { return m_localException; }
    void SetLocalException(GameLocalExceptionAction a);
    const StringAction& CallbackException() const { return m_callbackException; }
    void SetCallbackException(StringAction a) { m_callbackException = std::move(a); }
    const GameLocalExceptionAction& GameLocalException() const { return m_gameLocalException; }
    void SetGameLocalException(GameLocalExceptionAction a);

    // ---- session ----
    const std::string& ServerURL() const { return m_serverUrlVal; }
    // Stores the URL and gives it to the login channel only.
    void SetServerURL(const std::string& url);
    // Gives the URL to the game and info channels (not stored here).
    void SetGameHttpServerURL(const std::string& url);
    float CommonTimeOut() const { return m_session->commonTimeOut; }
    void SetCommonTimeOut(float seconds) { m_session->commonTimeOut = seconds; }
    float CheckResTimeOut() const { return m_session->checkResTimeOut; }
    void SetCheckResTimeOut(float seconds) { m_session->checkResTimeOut = seconds; }
    std::int64_t SysTblVersion() const { return m_session->sysTblVersion; }
    void SetSysTblVersion(std::int64_t v) { m_session->sysTblVersion = v; }
    bool IsServerConnected() const { return m_isServerConnectedVal; }
    void SetIsServerConnected(bool v) { m_isServerConnectedVal = v; }
    bool IsEncypted() const { return m_session->isEncrypted; }
    void SetIsEncypted(bool v) { m_session->isEncrypted = v; }
    const std::string& Cookie() const { return m_session->cookie; }
    const std::optional<Bytes>& SymKey() const { return m_session->symKey; }
    const std::optional<Bytes>& SymIV() const { return m_session->symIV; }

    // ---- connect handshake ----
    // Runs the handshake when ServerURL is set; with an empty URL it does
    // nothing and calls nothing back. One handshake at a time: a call while
    // one runs stops that one (its callbacks are never called) and starts
    // anew. onResponse gets the answer, or nothing when the exchange gave no
    // usable answer (no bytes, or an answer whose echo does not match the IV:
    // then none of its fields is used). serverException gets (code, "") when
    // the exchange fails.
    void ConnectServer(ConectSvrFinishedAction onResponse, ExceptionAction serverException);
    // What the payload of a first-connect answer (after its envelope) holds:
    // no ConnectResp, the answer to another handshake (its echo is not
    // `sentIV`, the IV this handshake sent), or this handshake's answer
    // (`answer` set). An empty payload is Empty. Any thread.
    struct ConnectAnswerReading {
        enum class Kind { Empty, NotConnectResp, OtherHandshake, Answer };
        Kind kind = Kind::Empty;
        std::shared_ptr<ConnectResp> answer;
    };
    static ConnectAnswerReading ReadConnectAnswer(const Bytes& payload, const std::string& sentIV);
    bool IsConnecting() const { return m_connectRoutine.isRunning(); }
    // The handshake texts in force: those set here, else the app configuration's.
    HandshakeTexts CurrentHandshakeTexts() const;
    // Texts of the handshake that replace the configured ones (validated:
    // std::invalid_argument on a wrong length); nothing returns to the
    // configuration.
    void SetHandshakeTexts(const std::optional<HandshakeTexts>& texts);

    // The certificate: MD5 of the identifier's UTF-8 bytes, the certificate
    // text and the 16 bytes of the IV, in this order.
    Bytes GenCertif(const std::string& identifier, const Bytes& iv) const;
    static Bytes GenCertif(const std::string& identifier, const Bytes& iv, const std::string& certificateText);
    // XXTEA (the request-body form) on a worker; the callback runs on the main thread.
    void EncryptAsync(Bytes data, Bytes key, std::function<void(const Bytes&)> callback);
    // Encode, or decode, a message of type T on a worker; the callback (when
    // set) runs on the main thread. A failure of the serializer ends the
    // routine without a callback (logged).
    template <typename T>
    void SerializeAsync(const T& data, std::function<void(const Bytes&)> callback);
    template <typename T>
    void DeserializeAsync(Bytes bytes, std::function<void(const T&)> callback);

    // The test payment notice "gmPay" (a GMPayReq of the four fields, the
    // others at their defaults) on the game channel, without failure
    // callbacks; onAnswered runs after a successful answer.
    void SendGmPay(const GmPayFields& fields, std::function<void()> onAnswered) override;

    HttpAdapter* LoginChannel() const { return m_http.get(); }
    HttpAdapter* InfoChannel() const { return m_infoHttp.get(); }
    HttpAdapter* GameChannel() const { return m_gameHttp.get(); }
    const HttpParams& LastHttpParams() const { return m_lastParams; }
    const std::shared_ptr<HttpSession>& Session() const { return m_session; }

    void onDestroy() override;

private:
    void Send(HttpAdapter* channel, const char* operation, const std::string& url,
              const std::shared_ptr<LuaHttpParam>& request, OnHttpResponse onResponse, ExceptionAction sex,
              ExceptionAction glex, bool hideMask, bool isguiding, int guideid);
    void Wire(HttpAdapter* channel, bool startEnd, bool startException, bool data, bool gameLocal);
    void OnData(const std::shared_ptr<IHttpResp>& resp);
    void Relay(const GameLocalExceptionAction& listener, const char* name, int number, const std::string& message,
               HttpAdapter::RetryAction retry);
    void ReleaseHoldsWhenUnheard();
    void StopHandshake();
    engine::async::Routine ConnectRoutine(ConectSvrFinishedAction onResponse, ExceptionAction serverException,
                                          engine::async::CancellationToken stop);

    engine::Ref<HttpAdapter> m_http;
    engine::Ref<HttpAdapter> m_infoHttp;
    engine::Ref<HttpAdapter> m_gameHttp;
    std::shared_ptr<HttpSession> m_session = std::make_shared<HttpSession>();
    std::string m_serverUrlVal;
    bool m_isServerConnectedVal = false;
    bool m_inited = false;
    std::optional<HandshakeTexts> m_handshakeTexts;
    HttpParams m_lastParams;

    BoolAction m_requestStarted;
    BoolAction m_requestFinished;
    LuaHttpRespAction m_serverDataReceived;
    GameLocalExceptionAction m_serverException;
    GameLocalExceptionAction m_localException;
    StringAction m_callbackException;
    GameLocalExceptionAction m_gameLocalException;

    engine::async::RoutineHandle m_connectRoutine;
    engine::async::CancellationSource m_connectStop;
};

template <typename T>
void HttpBehaviour::SerializeAsync(const T& data, std::function<void(const Bytes&)> callback) {
    auto routine = [](T message, std::function<void(const Bytes&)> cb) -> engine::async::Routine {
        auto job = [message = std::move(message)] {
            std::string s = message.SerializePartialAsString();
            return Bytes(s.begin(), s.end());
        };
        Bytes bytes = co_await engine::async::RunOnWorker(std::move(job));
        if (cb) cb(bytes);
    };
    engine::async::startRoutine(this, routine(data, std::move(callback)));
}

template <typename T>
void HttpBehaviour::DeserializeAsync(Bytes bytes, std::function<void(const T&)> callback) {
    auto routine = [](Bytes in, std::function<void(const T&)> cb) -> engine::async::Routine {
        auto job = [in = std::move(in)] {
            T message;
            if (!message.ParsePartialFromArray(in.data(), static_cast<int>(in.size())))
                throw std::runtime_error("the bytes are not a " + message.GetTypeName());
            return message;
        };
        T message = co_await engine::async::RunOnWorker(std::move(job));
        if (cb) cb(message);
    };
    engine::async::startRoutine(this, routine(std::move(bytes), std::move(callback)));
}

} // namespace Client::Library
