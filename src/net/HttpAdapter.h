#pragma once
// HttpAdapter: one request channel to the game server, a component on the
// client front's scene object. It keeps at most one queued request in
// flight, caches the last request for a retry, sends it in the game-server
// wire format (docs/game-http.md) through the web-request adapter, waits
// with a time-out, checks, decrypts and decodes the answer on a worker, and
// reports the result to the request's callback or, on failure, to its
// listeners. Main thread only.
//
// The in-flight flag is cleared by every outcome of an exchange, except a
// time-out or network failure (800) on a foreground channel: that one keeps
// the channel busy while someone holds the retry action it handed out. A
// retry action re-sends its own request once, after any other request in
// flight, and never a later request.
#include "core/Delegates.h"
#include "net/AbstractWWWAdapter.h"
#include "net/IHttpResp.h"

#include "engine/async/Async.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {

// The session state every request reads, owned by the client front.
struct HttpSession {
    std::string cookie = "null";
    std::optional<Bytes> symKey; // none before the first handshake
    std::optional<Bytes> symIV;
    std::int64_t sysTblVersion = 0;
    bool isEncrypted = true;
    float commonTimeOut = 10.0f;
    float checkResTimeOut = 10.0f;
};

class HttpAdapter : public engine::Component {
public:
    static constexpr const char* __POST_CONTENT_TYPE = "application/x-protobuf";
    static constexpr const char* __URL_CHECK_RES = "CheckResource";
    static constexpr const char* __ERROR_TIMEOUT = "800";
    static constexpr int __CODE_MIN_SERVER = 900;
    static inline int __SERVER_FULL_ERROR = 503;
    static constexpr const char* __NUMBER_CHARS = "0123456789";
    // Codes of the exchange.
    static constexpr int CODE_TIMEOUT = 800;
    static constexpr int CODE_EMPTY = 811;
    static constexpr int CODE_SHORT = 812;
    static constexpr int CODE_DIGEST = 813;
    // A payload that passed the digest check but cannot be decrypted or decoded.
    static constexpr int CODE_BAD_PAYLOAD = 814;
    // What a full server is reported as.
    static constexpr int CODE_SERVER_FULL_REPORTED = 9999;
    // Most bytes of an answer kept; a longer one ends as a network failure (800).
    static inline std::uint64_t MaxAnswerBytes = 4 * 1024 * 1024;

    using OnServerResponse = std::function<void(const Bytes& bytes)>;
    // Exchange callback: (failed, response bytes or nothing).
    using ExchangeCallback = std::function<void(bool failed, const std::optional<Bytes>& bytes)>;
    using RetryAction = std::function<void()>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct HttpRequestRecord {
        std::string Url;
        std::shared_ptr<const Bytes> RequestData;
        OnServerResponse Callback;
        bool HideMask = false;
        ExceptionAction ServerException;
        ExceptionAction GameLocalException;
        bool IsGuiding = false;
        std::int32_t GuideID = 0;
        // "Timestamp" of its first send, reused by its repeats.
        std::optional<std::string> TimeStamp;
    };

    // Listener slots.
    engine::Signal<bool> RequestStarted;
    engine::Signal<bool> RequestFinished;
    engine::Signal<std::shared_ptr<IHttpResp>> ServerDataReceived;
    engine::Signal<int, std::string, RetryAction> ServerException;
    engine::Signal<int, std::string, RetryAction> LocalException;
    engine::Signal<std::string> CallbackException;

    HttpAdapter();
    ~HttpAdapter() override;

    void SetSession(std::shared_ptr<HttpSession> session) { m_session = std::move(session); }
    const std::shared_ptr<HttpSession>& Session() const { return m_session; }
    const std::string& ServerURL() const { return m_serverUrl; }
    void SetServerURL(const std::string& url) { m_serverUrl = url; }
    bool IsBackThread() const { return m_isBackThread; }
    void SetIsBackThread(bool value) { m_isBackThread = value; }

    // A queued request: waits until no other request of this channel is in
    // flight, then runs one exchange.
    void HttpRequest(const std::string& url, std::shared_ptr<const Bytes> request, OnServerResponse callback,
                     bool isRepeat, ExceptionAction serverException, ExceptionAction gameLocalException, bool hideMask,
                     bool isGuiding, std::int32_t guideId);

    // The same over message types: encodes the request, decodes the answer as
    // Resp before the callback (an answer that does not decode is logged).
    template <typename Req, typename Resp>
    void HttpRequest(const std::string& url, const Req& request, std::function<void(const Resp&)> callback,
                     bool isRepeat, ExceptionAction serverException, ExceptionAction gameLocalException, bool hideMask);

    // One exchange, not queued, in the flag's eyes invisible (the first
    // connect). encryptKey replaces the session key for the request body.
    // The task ends when the exchange has ended, or is canceled when the
    // channel is cleared or `stop` is canceled (no callback then).
    engine::async::Task<void> DoRequest(const std::string& url, std::shared_ptr<const Bytes> request,
                                        ExchangeCallback callback, bool isRetrying, std::optional<Bytes> encryptKey,
                                        ExceptionAction serverException, ExceptionAction gameLocalException,
                                        bool hideMask, bool isGuiding, std::int32_t guideId,
                                        engine::async::CancellationToken stop = {});

    // Re-sends the request of the last failure, once; nothing without one.
    void Retry();
    // Stops every exchange of the channel, frees it and drops the cached request.
    void OnClear();
    // Frees the channel held for a retry nobody can take any more (its
    // listeners were cleared); the retry itself stays possible.
    void ReleaseRetryHold();

    bool IsInRequest() const { return m_isInRequest; }
    const std::shared_ptr<HttpRequestRecord>& LastRequest() const { return m_lastRequest; }
    const std::string& TimeStamp() const { return m_timeStamp; }
    // The result code of the last exchange that got as far as an answer or a
    // time-out (0: success); for logs and diagnostics.
    int LastCode() const { return m_lastCode; }
    // What the transport or the answer gave as the cause of the last failed
    // exchange, in words ("Couldn't connect to server", "HTTP 500 with an
    // empty body"); empty after a success. Each failure also logs it.
    const std::string& LastCause() const { return m_lastCause; }

    // ---- wire format ----
    // The request body: four zero bytes for an empty request; else one zero
    // byte and the request, XXTEA-encrypted under key while encrypted.
    static Bytes FormatRequestData(const Bytes& request, const Bytes& key, bool encrypted = true);
    // The headers of a request, in order.
    static Headers BuildHeaders(const HttpSession& session, const std::string& url, bool isRetrying,
                                const std::string& timeStamp, bool hideMask, bool isGuiding, std::int32_t guideId);
    // The code of a web-layer error text: its first run of digits as a 32-bit
    // integer, else 800.
    static int ParseErrorCode(const std::string& text);
    // The 16 digest bytes at offset 1 against the MD5 of the payload, as
    // lower-case hexadecimal texts.
    static bool CheckDigest(const std::uint8_t* body, std::size_t size);

    // What an answer came to.
    struct Outcome {
        int code = 0;
        int action = 0;
        std::string text;
        std::shared_ptr<IHttpResp> data; // the decoded response or error description
        std::optional<Bytes> resp;       // the resp bytes of a success
    };
    // Steps of the result code after the transfer: empty, short, digest,
    // status, decryption and decoding (safe on a worker thread).
    static Outcome ReadAnswer(const std::string& body, const std::optional<Bytes>& sessionKey, bool encrypted);

    void onDestroy() override;

private:
    struct RetryOffer;
    struct RetryHold;
    friend struct RetryOffer;
    friend struct RetryHold;

    engine::async::Routine QueuedRoutine(std::shared_ptr<HttpRequestRecord> record, bool isRepeat);
    engine::async::Routine RetryRoutine(std::shared_ptr<RetryOffer> offer);
    // Runs the exchange of a queued or retried record that holds the flag.
    engine::async::Task<void> RunHeld(std::shared_ptr<HttpRequestRecord> record, bool isRepeat, std::uint64_t holder);
    engine::async::Task<void> Exchange(std::shared_ptr<HttpRequestRecord> record, ExchangeCallback callback,
                                       bool isRetrying, std::optional<Bytes> encryptKey, std::uint64_t holder,
                                       engine::async::CancellationToken stop);
    void StartRetry(const std::shared_ptr<RetryOffer>& offer);
    void Failed(const std::shared_ptr<HttpRequestRecord>& record, const Outcome& outcome, std::uint64_t holder);
    void NotifyError(const HttpRequestRecord& record, int code, int action, std::string text, RetryAction retry);
    void ReportToRecord(const HttpRequestRecord& record, int code, int action, const std::string& text);
    void ClearFlag(std::uint64_t holder);
    void StartFailed(const std::shared_ptr<HttpRequestRecord>& record, std::uint64_t holder, std::exception_ptr error);

    std::string m_timeStamp;
    int m_lastCode = 0;
    std::string m_lastCause;
    bool m_isInRequest = false;
    std::uint64_t m_holder = 0; // the exchange or retry offer holding the flag
    std::uint64_t m_lastId = 0;
    std::uint64_t m_generation = 0;
    std::string m_serverUrl;
    bool m_isBackThread = false;
    std::shared_ptr<HttpRequestRecord> m_lastRequest;
    std::shared_ptr<RetryOffer> m_lastOffer;
    std::shared_ptr<HttpSession> m_session;
    engine::async::CancellationSource m_cancel;
};

template <typename Req, typename Resp>
void HttpAdapter::HttpRequest(const std::string& url, const Req& request, std::function<void(const Resp&)> callback,
                              bool isRepeat, ExceptionAction serverException, ExceptionAction gameLocalException,
                              bool hideMask) {
    std::string encoded = request.SerializePartialAsString();
    auto bytes = std::make_shared<const Bytes>(encoded.begin(), encoded.end());
    OnServerResponse decode;
    if (callback)
        decode = [callback = std::move(callback), url](const Bytes& answer) {
            Resp resp;
            if (!resp.ParseFromArray(answer.data(), static_cast<int>(answer.size()))) {
                engine::Log::error("HttpAdapter: the answer of " + url + " is not a " + resp.GetTypeName());
                return;
            }
            callback(resp);
        };
    HttpRequest(url, std::move(bytes), std::move(decode), isRepeat, std::move(serverException),
                std::move(gameLocalException), hideMask, false, 0);
}

} // namespace Client::Library
