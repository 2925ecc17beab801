#include "net/HttpAdapter.h"

#include "core/LogUtils.h"
#include "net/HttpClientContext.h"
#include "net/WWWAdapter.h"

#include "engine/core/Format.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Time.h"

#include <exception>
#include <sstream>
#include <stdexcept>

namespace Client::Library {

using engine::async::NextFrame;
using engine::async::OperationCanceledError;
using engine::async::Routine;
using engine::async::Task;
using VESKUtility::LogUtils;

namespace {
const char* const kFirstConnect = "firstConnect";

// SDK event codes of the operations whose failures are reported to the SDK.
const char* ClientWarningCode(const std::string& url) {
    if (url == "firstConnect") return "1001";
    if (url == "getLoginBroadcast") return "1005";
    if (url == "gameLabLogin") return "1006";
    if (url == "enterGame") return "1007";
    return nullptr;
}

template <typename... A, typename... V>
void Emit(engine::Signal<A...>& signal, const char* name, V&&... values) {
    try {
        signal.emit(std::forward<V>(values)...);
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("HttpAdapter: a ") + name + " listener failed: " + e.what());
    }
}

template <typename F, typename... V>
void CallGuarded(const F& fn, const char* name, V&&... values) {
    if (!fn) return;
    try {
        fn(std::forward<V>(values)...);
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("HttpAdapter: the ") + name + " callback failed: " + e.what());
    }
}

// What the transfer gave, kept for the words of a failure.
struct Transfer {
    bool timedOut = false;
    double limit = 0;
    engine::net::WebResult result = engine::net::WebResult::InProgress;
    std::string error; // the web layer's text
    long status = 0;
    std::size_t bodySize = 0;
};

Transfer TransferOf(const WWWAdapter& www, bool timedOut, double limit) {
    Transfer t;
    t.timedOut = timedOut;
    t.limit = limit;
    if (const auto& req = www.request()) {
        t.result = req->result();
        t.error = req->error();
        t.status = req->responseCode();
    }
    t.bodySize = www.body().size();
    return t;
}

// The cause of a failed exchange in words.
std::string CauseOf(const Transfer& t, int code, const std::string& serverText) {
    using engine::net::WebResult;
    const std::string http = "HTTP " + std::to_string(t.status) +
                             (t.status >= 300 && t.status < 400 ? " (redirect not followed)" : "");
    if (t.timedOut) {
        std::ostringstream seconds;
        seconds << t.limit;
        return "no answer within " + seconds.str() + " s";
    }
    if (t.result == WebResult::ConnectionError) return t.error.empty() ? "the connection failed" : t.error;
    if (t.result == WebResult::ProtocolError && code == 503) return t.error.empty() ? http : t.error;
    switch (code) {
    case HttpAdapter::CODE_EMPTY: return http + " with an empty body";
    case HttpAdapter::CODE_SHORT:
        return http + " with a " + std::to_string(t.bodySize) + "-byte body, too short for an answer";
    case HttpAdapter::CODE_DIGEST: return http + ": the answer's digest does not match its payload";
    case HttpAdapter::CODE_BAD_PAYLOAD: return http + ": the answer's payload cannot be decrypted or decoded";
    case HttpAdapter::CODE_TIMEOUT: return http + ": an error answer without a description";
    default: break;
    }
    return "the server answered code " + std::to_string(code) + (serverText.empty() ? "" : ": " + serverText);
}

std::string NowMilliseconds() {
    return std::to_string(static_cast<long long>(engine::Time::realtimeSinceStartupAsDouble() * 1000.0));
}
} // namespace

// A failed exchange's offer to send its request again, once.
struct HttpAdapter::RetryOffer : std::enable_shared_from_this<RetryOffer> {
    engine::Ref<HttpAdapter> channel;
    std::shared_ptr<HttpRequestRecord> record;
    std::uint64_t id = 0;
    std::uint64_t generation = 0;
    bool used = false;

    void Use() {
        HttpAdapter* c = channel.get();
        if (!c || used || c->m_generation != generation) return;
        used = true;
        c->StartRetry(shared_from_this());
    }
};

// Keeps a foreground channel busy after a time-out while the retry action
// that carries it is alive and not declined.
struct HttpAdapter::RetryHold {
    std::shared_ptr<RetryOffer> offer;
    explicit RetryHold(std::shared_ptr<RetryOffer> o) : offer(std::move(o)) {}
    RetryHold(const RetryHold&) = delete;
    RetryHold& operator=(const RetryHold&) = delete;
    ~RetryHold() {
        HttpAdapter* c = offer->channel.get();
        if (c && c->m_generation == offer->generation) c->ClearFlag(offer->id);
    }
};

HttpAdapter::HttpAdapter() : m_session(std::make_shared<HttpSession>()) {}

HttpAdapter::~HttpAdapter() { m_cancel.cancel(); }

void HttpAdapter::onDestroy() {
    m_cancel.cancel();
    ++m_generation;
}

void HttpAdapter::HttpRequest(const std::string& url, std::shared_ptr<const Bytes> request, OnServerResponse callback,
                              bool isRepeat, ExceptionAction serverException, ExceptionAction gameLocalException,
                              bool hideMask, bool isGuiding, std::int32_t guideId) {
    auto record = std::make_shared<HttpRequestRecord>();
    record->Url = url;
    record->RequestData = std::move(request);
    record->Callback = std::move(callback);
    record->HideMask = hideMask;
    record->ServerException = std::move(serverException);
    record->GameLocalException = std::move(gameLocalException);
    record->IsGuiding = isGuiding;
    record->GuideID = guideId;
    engine::async::startRoutine(this, QueuedRoutine(std::move(record), isRepeat));
}

Routine HttpAdapter::QueuedRoutine(std::shared_ptr<HttpRequestRecord> record, bool isRepeat) {
    Emit(RequestStarted, "request start", record->HideMask);
    while (m_isInRequest) co_await NextFrame{};
    const std::uint64_t holder = ++m_lastId;
    m_isInRequest = true;
    m_holder = holder;
    m_lastRequest = record;
    co_await RunHeld(std::move(record), isRepeat, holder);
}

void HttpAdapter::StartRetry(const std::shared_ptr<RetryOffer>& offer) {
    Emit(RequestStarted, "request start", offer->record->HideMask);
    engine::async::startRoutine(this, RetryRoutine(offer));
}

Routine HttpAdapter::RetryRoutine(std::shared_ptr<RetryOffer> offer) {
    // Behind any other request in flight; the flag this request's own
    // time-out holds is taken over.
    while (m_isInRequest && m_holder != offer->id) co_await NextFrame{};
    if (offer->generation != m_generation) co_return;
    const std::uint64_t holder = ++m_lastId;
    m_isInRequest = true;
    m_holder = holder;
    m_lastRequest = offer->record;
    co_await RunHeld(offer->record, true, holder);
}

Task<void> HttpAdapter::RunHeld(std::shared_ptr<HttpRequestRecord> record, bool isRepeat, std::uint64_t holder) {
    engine::Ref<HttpAdapter> self(this);
    try {
        co_await Exchange(record, nullptr, isRepeat, std::nullopt, holder, {});
    } catch (const OperationCanceledError&) {
        co_return;
    } catch (const std::exception& e) {
        LogUtils::LogError("HttpAdapter: the exchange of " + record->Url + " failed: " + e.what());
    }
    if (self) ClearFlag(holder); // whatever ended the exchange, the flag does not stay with it
}

Task<void> HttpAdapter::DoRequest(const std::string& url, std::shared_ptr<const Bytes> request,
                                  ExchangeCallback callback, bool isRetrying, std::optional<Bytes> encryptKey,
                                  ExceptionAction serverException, ExceptionAction gameLocalException, bool hideMask,
                                  bool isGuiding, std::int32_t guideId, engine::async::CancellationToken stop) {
    auto record = std::make_shared<HttpRequestRecord>();
    record->Url = url;
    record->RequestData = std::move(request);
    record->HideMask = hideMask;
    record->ServerException = std::move(serverException);
    record->GameLocalException = std::move(gameLocalException);
    record->IsGuiding = isGuiding;
    record->GuideID = guideId;
    return Exchange(std::move(record), std::move(callback), isRetrying, std::move(encryptKey), 0, std::move(stop));
}

Task<void> HttpAdapter::Exchange(std::shared_ptr<HttpRequestRecord> record, ExchangeCallback callback, bool isRetrying,
                                 std::optional<Bytes> encryptKey, std::uint64_t holder,
                                 engine::async::CancellationToken stop) {
    engine::Ref<HttpAdapter> self(this);
    const engine::async::CancellationToken cleared = m_cancel.token();
    auto gone = [&] { return !self || cleared.isCancellationRequested() || stop.isCancellationRequested(); };

    // Start: headers, body, post. A failure here ends the exchange at once.
    std::shared_ptr<WWWAdapter> www;
    std::optional<Bytes> sessionKey;
    bool encrypted = true;
    double limit = 0;
    try {
        const HttpSession& session = *m_session;
        std::string timeStamp;
        if (isRetrying && record->TimeStamp) {
            timeStamp = *record->TimeStamp;
        } else {
            timeStamp = NowMilliseconds();
            record->TimeStamp = timeStamp;
        }
        m_timeStamp = timeStamp;
        if (!record->RequestData) throw std::invalid_argument("the request has no bytes");
        sessionKey = session.symKey;
        encrypted = session.isEncrypted;
        const std::optional<Bytes>& key = encryptKey ? encryptKey : sessionKey;
        if (encrypted && !key && !record->RequestData->empty())
            throw std::logic_error("no session key: the connect handshake has not answered yet");
        auto headers = BuildHeaders(session, record->Url, isRetrying, timeStamp, record->HideMask, record->IsGuiding,
                                    record->GuideID);
        Bytes body = FormatRequestData(*record->RequestData, key.value_or(Bytes{}), encrypted);
        limit = record->Url == __URL_CHECK_RES ? session.checkResTimeOut : session.commonTimeOut;
        www = WWWAdapter::WWWPost(m_serverUrl, body, headers, MaxAnswerBytes);
    } catch (...) {
        StartFailed(record, holder, std::current_exception());
        CallGuarded(callback, "response", true, std::optional<Bytes>{});
        Emit(RequestFinished, "request end", record->HideMask);
        co_return;
    }

    // Wait for the answer or the time-out (engine real time, strictly longer than the limit).
    const double start = engine::Time::realtimeSinceStartupAsDouble();
    bool timedOut = false;
    while (!www->isDone()) {
        if (engine::Time::realtimeSinceStartupAsDouble() - start > limit) {
            timedOut = true;
            break;
        }
        co_await NextFrame{};
        if (gone()) throw OperationCanceledError();
    }

    const Transfer transfer = TransferOf(*www, timedOut, limit);
    Outcome outcome;
    if (timedOut) {
        outcome.code = CODE_TIMEOUT;
    } else if (auto error = www->error()) {
        outcome.code = ParseErrorCode(*error);
    } else if (www->body().size() < 18) {
        outcome = ReadAnswer(www->body(), sessionKey, encrypted);
    } else {
        std::string body = www->body();
        auto read = [body = std::move(body), sessionKey, encrypted] { return ReadAnswer(body, sessionKey, encrypted); };
        auto work = engine::async::RunOnWorker(std::move(read), cleared);
        // The finished transfer is freed while the worker reads the answer,
        // not before the worker has it: freeing it is not on the answer's way.
        www->Dispose();
        outcome = co_await work;
        if (gone()) throw OperationCanceledError();
    }
    www->Dispose();
    m_lastCode = outcome.code;
    m_lastCause = outcome.code == 0 ? std::string() : CauseOf(transfer, outcome.code, outcome.text);
    if (outcome.code != 0)
        LogUtils::LogError("HttpAdapter: " + record->Url + " failed (code " + std::to_string(outcome.code) +
                           "): " + m_lastCause);

    if (outcome.data) Emit(ServerDataReceived, "data", outcome.data);
    if (gone()) throw OperationCanceledError();

    if (outcome.code == 0) {
        if (holder) {
            if (m_lastRequest == record) m_lastRequest.reset();
            if (m_lastOffer && m_lastOffer->record == record) m_lastOffer.reset();
            ClearFlag(holder);
            if (record->Callback && outcome.resp) CallGuarded(record->Callback, "response", *outcome.resp);
        } else {
            CallGuarded(callback, "response", false, outcome.resp);
        }
    } else if (outcome.code < 0) {
        // Only an error description gives one: a failure without bytes, which
        // a queued request ignores (its flag is freed when the exchange ends).
        if (!holder) CallGuarded(callback, "response", true, std::optional<Bytes>{});
    } else {
        Failed(record, outcome, holder);
    }
    if (gone()) throw OperationCanceledError();
    Emit(RequestFinished, "request end", record->HideMask);
}

void HttpAdapter::StartFailed(const std::shared_ptr<HttpRequestRecord>& record, std::uint64_t holder,
                              std::exception_ptr error) {
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "unknown error";
    }
    ClearFlag(holder);
    LogUtils::LogError("HttpAdapter: cannot send " + record->Url + ": " + message);
    Emit(CallbackException, "start exception", message + " | at HttpAdapter.DoRequest(" + record->Url + ")");
}

void HttpAdapter::Failed(const std::shared_ptr<HttpRequestRecord>& record, const Outcome& outcome,
                         std::uint64_t holder) {
    if (const char* event = ClientWarningCode(record->Url)) {
        try {
            HttpClientContext::UploadEvent({"ClientWarning", event});
        } catch (const std::exception& e) {
            LogUtils::LogError(std::string("HttpAdapter: UploadEvent failed: ") + e.what());
        }
    }
    if (record->Url == kFirstConnect) {
        ClearFlag(holder);
        CallGuarded(record->ServerException, "server exception", outcome.code, std::string());
        return;
    }
    int code = outcome.code;
    int action = outcome.action;
    if (code == __SERVER_FULL_ERROR) {
        code = CODE_SERVER_FULL_REPORTED;
        action = __SERVER_FULL_ERROR;
    }
    auto offer = std::make_shared<RetryOffer>();
    offer->channel = engine::Ref<HttpAdapter>(this);
    offer->record = record;
    offer->id = ++m_lastId;
    offer->generation = m_generation;
    m_lastOffer = offer;
    if (m_isBackThread) {
        ClearFlag(holder);
        std::string text = outcome.text.empty() ? HttpClientContext::ServerErrorStr(std::to_string(code))
                                                : outcome.text;
        ReportToRecord(*record, code, action, text);
        return;
    }
    std::shared_ptr<RetryHold> hold;
    if (outcome.code == CODE_TIMEOUT && holder && m_isInRequest && m_holder == holder) {
        m_holder = offer->id; // busy until the retry is taken or nobody can take it
        hold = std::make_shared<RetryHold>(offer);
    } else {
        ClearFlag(holder);
    }
    RetryAction retry = [offer, hold] {
        (void)hold;
        offer->Use();
    };
    hold.reset();
    NotifyError(*record, code, action, outcome.text, std::move(retry));
}

void HttpAdapter::NotifyError(const HttpRequestRecord& record, int code, int action, std::string text,
                              RetryAction retry) {
    if (text.empty()) text = HttpClientContext::ServerErrorStr(std::to_string(code));
    if (code >= __CODE_MIN_SERVER) Emit(ServerException, "server exception", action, text, std::move(retry));
    else Emit(LocalException, "local exception", action, text, std::move(retry));
    ReportToRecord(record, code, action, text);
}

void HttpAdapter::ReportToRecord(const HttpRequestRecord& record, int code, int action, const std::string& text) {
    if (code >= __CODE_MIN_SERVER) CallGuarded(record.ServerException, "server exception", action, text);
    else CallGuarded(record.GameLocalException, "local exception", action, text);
}

void HttpAdapter::ClearFlag(std::uint64_t holder) {
    if (holder != 0 && m_isInRequest && m_holder == holder) {
        m_isInRequest = false;
        m_holder = 0;
    }
}

void HttpAdapter::Retry() {
    if (auto offer = m_lastOffer; offer && offer->record == m_lastRequest) offer->Use();
}

void HttpAdapter::ReleaseRetryHold() {
    if (m_lastOffer && !m_lastOffer->used) ClearFlag(m_lastOffer->id);
}

void HttpAdapter::OnClear() {
    m_cancel.cancel();
    m_cancel = engine::async::CancellationSource();
    ++m_generation;
    engine::async::stopAllRoutines(this);
    m_isInRequest = false;
    m_holder = 0;
    m_lastRequest.reset();
    m_lastOffer.reset();
}

} // namespace Client::Library
