/*
 * Runs the client front's three request channels, for login, info and game requests, and passes
 * their events on to one set of listener slots. Init creates the channels and wires them to the
 * slots; until then a request is logged and dropped. A request passes through Send to its channel,
 * which hands the answer bytes back to the caller's callback, while failures reach the listeners
 * through Relay together with a way to retry. The channels share one session, so a table version
 * that OnData takes from an answer goes out with later requests on all of them. Taking failure
 * listeners away can free a channel that was held for a retry.
 */
#include "net/HttpBehaviour.h"

#include "core/LogUtils.h"

#include "proto/gm_pay.pb.h"

#include "engine/core/SceneObject.h"
#include "engine/lua/CallbackGuard.h"

namespace Client::Library {

using engine::lua::CallbackGuard;
using VESKUtility::LogUtils;

namespace {
// onFinished(true) runs the retry once; onFinished(false) declines it. Either
// drops this copy of the retry action, so a channel held for it is freed
// once nobody else holds one.
BoolAction MakeOnFinished(HttpAdapter::RetryAction retry) {
    // Copies of the returned function share this slot, so the first call through any of them uses
    // up the retry for all.
    auto slot = std::make_shared<HttpAdapter::RetryAction>(std::move(retry));
    return [slot](bool go) {
        // The slot is emptied before the retry runs, so a call to onFinished from inside it finds
        // nothing to run. The explicit null is needed because a moved-from std::function may still
        // hold something.
        HttpAdapter::RetryAction r = std::move(*slot);
        *slot = nullptr;
        if (go && r) r();
    };
}
} // namespace

HttpBehaviour::HttpBehaviour() = default;
HttpBehaviour::~HttpBehaviour() { m_connectStop.cancel(); }

void HttpBehaviour::onDestroy() {
    m_connectStop.cancel();
    // A payment notice after the front is gone is refused by the caller
    // (logged), not dropped without a word.
    if (m_inited) IGmPaySender::Withdraw(this);
    SingletonComponent<HttpBehaviour>::onDestroy();
}

void HttpBehaviour::Init() {
    // A second call must not add another three channels or subscribe their handlers twice.
    if (m_inited) return;
    m_inited = true;
    engine::SceneObject* go = sceneObject();
    auto add = [&](bool back) {
        HttpAdapter* channel = go->addComponent<HttpAdapter>();
        // The channels get the same session object, not copies, which is how a change made in
        // OnData reaches them all.
        channel->SetSession(m_session);
        channel->SetIsBackThread(back);
        return engine::Ref<HttpAdapter>(channel);
    };
    m_http = add(false);
    m_infoHttp = add(true);
    m_gameHttp = add(false);
    //               start/end  start exc.  data   game-local
    Wire(m_http.get(), true, false, false, false);
    Wire(m_infoHttp.get(), false, true, true, false);
    Wire(m_gameHttp.get(), true, true, true, true);
    // The test payment of the development SDK stand-ins goes out here.
    IGmPaySender::Install(this);
}

// Goes out on the game channel like any other request. The content of the answer is ignored, and
// no exception callbacks are passed, so a failure is heard only by the general listeners and
// onAnswered is not told.
void HttpBehaviour::SendGmPay(const GmPayFields& fields, std::function<void()> onAnswered) {
    vesk::net::GMPayReq req;
    req.set_appid("");
    req.set_activityid(fields.activityId);
    req.set_payid(fields.payId);
    req.set_money(fields.money);
    req.set_paytype("");
    req.set_orderid(fields.orderId);
    req.set_ordersn("");
    req.set_paytime(0);
    const std::string encoded = req.SerializeAsString();
    auto param = LuaHttpParam::CreateHttpParam();
    param->bytes = std::make_shared<Bytes>(encoded.begin(), encoded.end());
    OnHttpResponse answered;
    // Wrapped only when given, so that Send still sees an empty function and sets up no callback.
    if (onAnswered) answered = [onAnswered = std::move(onAnswered)](std::shared_ptr<LuaHttpParam>) { onAnswered(); };
    HttpRequest("gmPay", param, std::move(answered), nullptr, nullptr, false, false, 0);
}

// The flags choose which events of a channel are heard; startException stands for
// CallbackException. ServerException and LocalException are subscribed for every channel, and
// gameLocal only decides whether local failures go to m_gameLocalException or m_localException.
void HttpBehaviour::Wire(HttpAdapter* channel, bool startEnd, bool startException, bool data, bool gameLocal) {
    // Handlers hold this reference and read the listener slot when the event comes, so a listener
    // set or replaced after Init is heard without wiring again.
    engine::Ref<HttpBehaviour> self(this);
    if (startEnd) {
        channel->RequestStarted.subscribe([self](bool hideMask) {
            if (self) CallbackGuard::call(self->m_requestStarted, "HttpBehaviour.RequestStarted", hideMask);
        });
        channel->RequestFinished.subscribe([self](bool hideMask) {
            if (self) CallbackGuard::call(self->m_requestFinished, "HttpBehaviour.RequestFinished", hideMask);
        });
    }
    channel->ServerException.subscribe([self](int number, std::string message, HttpAdapter::RetryAction retry) {
        if (self)
            self->Relay(self->m_serverException, "HttpBehaviour.ServerException", number, message, std::move(retry));
    });
    if (gameLocal) {
        channel->LocalException.subscribe([self](int number, std::string message, HttpAdapter::RetryAction retry) {
            if (self)
                self->Relay(self->m_gameLocalException, "HttpBehaviour.GameLocalException", number, message,
                            std::move(retry));
        });
    } else {
        channel->LocalException.subscribe([self](int number, std::string message, HttpAdapter::RetryAction retry) {
            if (self)
                self->Relay(self->m_localException, "HttpBehaviour.LocalException", number, message, std::move(retry));
        });
    }
    if (startException)
        channel->CallbackException.subscribe([self](std::string message) {
            if (self) CallbackGuard::call(self->m_callbackException, "HttpBehaviour.CallbackException", message);
        });
    if (data)
        channel->ServerDataReceived.subscribe([self](std::shared_ptr<IHttpResp> resp) {
            if (self) self->OnData(resp);
        });
}

void HttpBehaviour::OnData(const std::shared_ptr<IHttpResp>& resp) {
    if (!resp) return;
    // A version of 0 or below keeps the last known one. This comes before the listener test, so
    // the session is updated even when nobody listens for data.
    if (resp->SysTblVersion() > 0) m_session->sysTblVersion = resp->SysTblVersion();
    if (m_serverDataReceived)
        CallbackGuard::call(m_serverDataReceived, "HttpBehaviour.ServerDataReceived",
                            std::make_shared<LuaHttpResp>(resp));
}

// Without a listener the retry action is dropped on return, so this copy no longer keeps the
// channel busy. When there is a listener but no retry, it gets an onFinished that does nothing and
// can call it without testing.
void HttpBehaviour::Relay(const GameLocalExceptionAction& listener, const char* name, int number,
                          const std::string& message, HttpAdapter::RetryAction retry) {
    if (!listener) return;
    BoolAction onFinished = retry ? MakeOnFinished(std::move(retry)) : BoolAction([](bool) {});
    CallbackGuard::call(listener, name, number, message, std::move(onFinished));
}

void HttpBehaviour::DeInit() {
    StopHandshake();
    engine::async::stopAllRoutines(this);
    // The pointers are null if Init has not run. OnClear also frees a channel held for a retry, so
    // the slots below can be emptied directly, without ReleaseHoldsWhenUnheard.
    for (HttpAdapter* channel : {m_http.get(), m_infoHttp.get(), m_gameHttp.get()})
        if (channel) channel->OnClear();
    m_requestStarted = nullptr;
    m_requestFinished = nullptr;
    m_serverDataReceived = nullptr;
    m_serverException = nullptr;
    m_localException = nullptr;
    m_callbackException = nullptr;
    m_gameLocalException = nullptr;
}

void HttpBehaviour::HttpRequest(const std::string& url, std::shared_ptr<LuaHttpParam> request,
                                OnHttpResponse onResponse, ExceptionAction sex, ExceptionAction glex, bool hideMask,
                                bool isguiding, int guideid) {
    Send(m_gameHttp.get(), "HttpRequest", url, request, std::move(onResponse), std::move(sex), std::move(glex),
         hideMask, isguiding, guideid);
}

// The info channel has its own queue, so these requests do not wait behind a game or login
// request, and it raises no start or finish events to the listeners.
void HttpBehaviour::InfoHttpRequest(const std::string& url, std::shared_ptr<LuaHttpParam> request,
                                    OnHttpResponse onResponse, ExceptionAction sex, ExceptionAction glex, bool hideMask,
                                    bool isguiding, int guideid) {
    Send(m_infoHttp.get(), "InfoHttpRequest", url, request, std::move(onResponse), std::move(sex), std::move(glex),
         hideMask, isguiding, guideid);
}

// The login channel is not wired for data: its answers reach onResponse but not OnData, and so
// leave the session's table version alone.
void HttpBehaviour::LoginHttpRequest(const std::string& url, std::shared_ptr<LuaHttpParam> request,
                                     OnHttpResponse onResponse, ExceptionAction sex, ExceptionAction glex,
                                     bool hideMask, bool isguiding, int guideid) {
    Send(m_http.get(), "LoginHttpRequest", url, request, std::move(onResponse), std::move(sex), std::move(glex),
         hideMask, isguiding, guideid);
}

void HttpBehaviour::Send(HttpAdapter* channel, const char* operation, const std::string& url,
                         const std::shared_ptr<LuaHttpParam>& request, OnHttpResponse onResponse, ExceptionAction sex,
                         ExceptionAction glex, bool hideMask, bool isguiding, int guideid) {
    // The request ends here with a log entry only; neither onResponse nor the exception callbacks
    // are called.
    if (!channel) {
        LogUtils::LogError(std::string("HttpBehaviour.") + operation + ": the client is not initialised");
        return;
    }
    std::shared_ptr<Bytes> bytes = request ? request->bytes : nullptr;
    // Has to be stored before onResponse and bytes are moved away below.
    m_lastParams = HttpParams{url, bytes, onResponse};
    HttpAdapter::OnServerResponse callback;
    // The answer is only lent for the length of the call, so it is copied into a Bytes of its own
    // that the listener's parameter can keep.
    if (onResponse)
        callback = [onResponse = std::move(onResponse), url](const Bytes& answer) {
            // The words of a failure are made only on a failure.
            CallbackGuard::call(
                onResponse, [&url] { return "HttpBehaviour response of " + url; },
                LuaHttpParam::CreateHttpParam(std::make_shared<Bytes>(answer)));
        };
    // The words of a failing listener, made only when there is a listener.
    const std::string where = sex || glex ? "HttpBehaviour exception callback of " + url : std::string();
    // The false marks a first send; repeats come from the channel's own retry.
    channel->HttpRequest(url, std::move(bytes), std::move(callback), false, CallbackGuard::wrap(std::move(sex), where),
                         CallbackGuard::wrap(std::move(glex), where), hideMask, isguiding, guideid);
}

// Each slot holds one listener, so subscribing replaces the former one. Unsubscribing empties both
// slots whatever functions are passed.
void HttpBehaviour::SetRequestListeners(BoolAction onRequestStarted, BoolAction onRequestFinished, bool toSubscribe) {
    if (toSubscribe) {
        m_requestStarted = std::move(onRequestStarted);
        m_requestFinished = std::move(onRequestFinished);
    } else {
        m_requestStarted = nullptr;
        m_requestFinished = nullptr;
    }
}

void HttpBehaviour::SetDataListeners(LuaHttpRespAction onServerDataReceived, bool toSubscribe) {
    m_serverDataReceived = toSubscribe ? std::move(onServerDataReceived) : nullptr;
}

void HttpBehaviour::SetErrorListeners(GameLocalExceptionAction onException, GameLocalExceptionAction onGameException,
                                      bool toSubscribe) {
    if (toSubscribe) {
        // Copied here and moved on the next line, since one function serves both server and local
        // failures.
        m_serverException = onException;
        m_localException = std::move(onException);
        m_gameLocalException = std::move(onGameException);
    } else {
        m_serverException = nullptr;
        m_localException = nullptr;
        m_gameLocalException = nullptr;
    }
    // Comes after the assignments because it judges by the slots as they now stand. Subscribing
    // with empty functions therefore counts as unheard too.
    ReleaseHoldsWhenUnheard();
}

void HttpBehaviour::SetServerException(GameLocalExceptionAction a) {
    m_serverException = std::move(a);
    ReleaseHoldsWhenUnheard();
}
void HttpBehaviour::SetLocalException(GameLocalExceptionAction a) {
    m_localException = std::move(a);
    ReleaseHoldsWhenUnheard();
}
void HttpBehaviour::SetGameLocalException(GameLocalExceptionAction a) {
    m_gameLocalException = std::move(a);
    ReleaseHoldsWhenUnheard();
}

// Pairs each channel with the slots Wire gave it: while m_serverException is set neither is freed,
// and without it the login channel depends on m_localException and the game channel on
// m_gameLocalException. The info channel is left out because a background channel is not held for
// a retry.
void HttpBehaviour::ReleaseHoldsWhenUnheard() {
    // A channel held for a retry is freed once no failure listener of it is left.
    if (!m_serverException && !m_localException && m_http) m_http->ReleaseRetryHold();
    if (!m_serverException && !m_gameLocalException && m_gameHttp) m_gameHttp->ReleaseRetryHold();
}

// Reaches the login channel only; the other two take their address from SetGameHttpServerURL.
void HttpBehaviour::SetServerURL(const std::string& url) {
    m_serverUrlVal = url;
    if (m_http) m_http->SetServerURL(url);
}

// Call it after Init: before that there are no channels to take the address, and it is not kept
// here.
void HttpBehaviour::SetGameHttpServerURL(const std::string& url) {
    if (m_gameHttp) m_gameHttp->SetServerURL(url);
    if (m_infoHttp) m_infoHttp->SetServerURL(url);
}

} // namespace Client::Library
