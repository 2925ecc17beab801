/*
 * Runs a request, publish and subscribe client over one RawTCP connection, driven by update.
 * Outgoing calls build a BridgeMsg and pass through SendFrame; incoming frames are drained in
 * update, and HandleMessage routes them by address to the subscribed handlers and then to a
 * waiting reply callback. A request's entry lives in m_replyOrder and is indexed by
 * m_replyHandlers, so the two must change together. Connect has to come first, as the sends return
 * false without a transport. A lost link or an unanswered ping leads to Reconnect, and DoReconnect
 * registers the addresses again and gives up the pending requests.
 */
#include "net/VertxBehaviour.h"

#include "core/LogUtils.h"

#include "engine/async/Awaitables.h"
#include "engine/core/Format.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Time.h"

#include <algorithm>

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {
// Shared by all instances and read when a request is made, so a new value leaves the deadlines of
// pending requests as they are.
double g_replyTimeoutSeconds = 30.0;
} // namespace

double VertxBehaviour::ReplyTimeoutSeconds() { return g_replyTimeoutSeconds; }
void VertxBehaviour::SetReplyTimeoutSeconds(double seconds) { g_replyTimeoutSeconds = seconds; }

VertxBehaviour::~VertxBehaviour() = default;

VertxBehaviour::ConnectResult VertxBehaviour::Connect(const std::string& hostname, int port, int bufferSize,
                                                      int timeoutMilliSecond, int idleMilliSecond, int retryCnt,
                                                      RetryCallback retryCallback) {
    (void)bufferSize;
    (void)idleMilliSecond;
    // A standing connection is kept as it is: the new host, timeout and retry settings are not
    // taken.
    if (m_rawTcp && m_rawTcp->Connected()) return ConnectResult::Connected;
    m_timeoutMilliSecond = timeoutMilliSecond;
    // The previous transport's socket is closed, not left open.
    if (m_rawTcp) m_rawTcp->Close();
    m_rawTcp = std::make_unique<RawTCP>(hostname, port);
    m_rawTcp->SetSendFailedHandler([](const RawTCP::Message& m) {
        std::string what = std::to_string(m.Bytes().size()) + " bytes";
        // Decoding serves the log text alone; bytes that do not decode are logged by size, such as
        // "120 bytes".
        try {
            what = BridgeMsg::Decode(m.Bytes()).ToString();
        } catch (const std::exception&) {
        }
        LogUtils::LogError("Chat frame not sent: " + what);
    });
    RawTCP::Message first;
    // A failure that is already queued ends the call here. The transport stays in place, so update
    // goes on working with it, but the retry count and callback keep their former values.
    if (m_rawTcp->TryGet(first) && !first.IsSuccess()) return ConnectResult::NetworkError;
    // A count below 1 keeps the current budget, which starts at 3.
    if (retryCnt >= 1) m_retryCnt = retryCnt;
    m_retryCallback = std::move(retryCallback);
    return ConnectResult::Ok;
}

// Sent means the transport took the payload, which may still be queued behind a connection
// attempt. The limit is 65535 - 4 = 65531 bytes, so a frame of 65531 bytes passes and one of 65532
// is TooLong.
VertxBehaviour::SendOutcome VertxBehaviour::SendFrame(const BridgeMsg& msg) {
    std::vector<std::uint8_t> bytes = Encode(msg);
    if (bytes.size() > static_cast<std::size_t>(RawTCP::MaxPayloadBytes)) {
        LogUtils::LogError(
            engine::format("Chat frame not sent: {0} bytes is over the limit of {1} bytes: type {2}, address {3}",
                           bytes.size(), RawTCP::MaxPayloadBytes, msg.type, msg.address));
        return SendOutcome::TooLong;
    }
    return m_rawTcp->SendAsync(bytes) ? SendOutcome::Sent : SendOutcome::Lost;
}

std::string VertxBehaviour::AddReply(ReplyCallback callback) {
    std::string address = NewUuid();
    const double deadline = engine::Time::realtimeSinceStartupAsDouble() + g_replyTimeoutSeconds;
    // Tracks whether list order is also deadline order, which lets ExpireReplies stop early. With
    // a time-out of 30 a request at 100 s is due at 130; if the time-out is then cut to 5, one at
    // 101 s is due at 106, before its predecessor, and the flag drops. It is set again when a
    // request is added to an empty list.
    if (m_replyOrder.empty()) m_deadlinesOrdered = true;
    else if (deadline < m_lastDeadline) m_deadlinesOrdered = false;
    m_lastDeadline = deadline;
    m_replyOrder.push_back({address, std::move(callback), deadline});
    // A list iterator stays valid while other entries come and go, so the map can point straight
    // at the entry.
    m_replyHandlers[address] = std::prev(m_replyOrder.end());
    return address;
}

// Removes the entry from both containers before handing the callback out, so it runs at most once
// and may itself make requests or reconnect. The result is nullopt when the address is unknown,
// already answered or expired.
std::optional<VertxBehaviour::ReplyCallback> VertxBehaviour::TakeReply(const std::string& address) {
    auto it = m_replyHandlers.find(address);
    if (it == m_replyHandlers.end()) return std::nullopt;
    ReplyCallback cb = std::move(it->second->callback);
    m_replyOrder.erase(it->second);
    m_replyHandlers.erase(it);
    return cb;
}

bool VertxBehaviour::RequestWithReply(const std::string& address, const std::optional<BridgeHeaders>& headers,
                                      const std::string& body, ReplyCallback callback) {
    // The entry is made first because its address travels in the frame as the place to reply to.
    const std::string reply = AddReply(std::move(callback));
    const SendOutcome outcome = SendFrame(BridgeMsg("send", address, headers, body, reply));
    if (outcome == SendOutcome::Sent) return true;
    // A frame the transport can never carry is answered now; one lost with
    // the link waits for the reconnect (or its time-out) like any request.
    if (outcome == SendOutcome::TooLong)
        if (auto cb = TakeReply(reply); cb && *cb) (*cb)(std::string(kGiveUpError), std::nullopt);
    return false;
}

bool VertxBehaviour::Request(const std::string& address, const std::optional<BridgeHeaders>& headers,
                             const std::string& body, ReplyCallback replyCallback) {
    if (!m_rawTcp) return false;
    // Without a callback no reply address is put in the frame and no entry is kept.
    if (!replyCallback) return Send(address, headers, body);
    return RequestWithReply(address, headers, body, std::move(replyCallback));
}

bool VertxBehaviour::Send(const std::string& address, const std::optional<BridgeHeaders>& headers,
                          const std::string& body) {
    if (!m_rawTcp) return false;
    return SendFrame(BridgeMsg("send", address, headers, body)) == SendOutcome::Sent;
}

bool VertxBehaviour::Send(const std::string& address, const std::optional<BridgeHeaders>& headers,
                          const std::string& body, ReplyCallback replyCallback) {
    if (!m_rawTcp) return false;
    return RequestWithReply(address, headers, body, std::move(replyCallback));
}

bool VertxBehaviour::Publish(const std::string& address, const std::optional<BridgeHeaders>& headers,
                             const std::string& body) {
    if (!m_rawTcp) return false;
    return SendFrame(BridgeMsg("publish", address, headers, body)) == SendOutcome::Sent;
}

std::vector<VertxBehaviour::Handler>* VertxBehaviour::HandlersOf(const std::string& address) {
    for (auto& [a, list] : m_handlers)
        if (a == address) return &list;
    return nullptr;
}

bool VertxBehaviour::Register(const std::string& address, const Handler& handler) {
    if (!m_rawTcp) return false;
    const bool sent = SendFrame(BridgeMsg("register", address)) == SendOutcome::Sent;
    std::vector<Handler>* list = HandlersOf(address);
    if (!list) {
        m_handlers.emplace_back(address, std::vector<Handler>{});
        list = &m_handlers.back().second;
    }
    // The handler is stored even when the frame was not sent, so the next DoReconnect registers
    // the address. Handlers are compared as shared_ptr, so two objects with the same action both
    // stay.
    if (std::find(list->begin(), list->end(), handler) == list->end()) list->push_back(handler);
    return sent;
}

bool VertxBehaviour::Unregister(const std::string& address) {
    if (!m_rawTcp) return false;
    const bool sent = SendFrame(BridgeMsg("unregister", address)) == SendOutcome::Sent;
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [&](const auto& e) { return e.first == address; }),
                     m_handlers.end());
    return sent;
}

bool VertxBehaviour::IsConnected() const { return m_rawTcp && m_rawTcp->Connected(); }

std::vector<std::string> VertxBehaviour::Addresses() const {
    std::vector<std::string> out;
    for (const auto& e : m_handlers) out.push_back(e.first);
    return out;
}

void VertxBehaviour::update() {
    if (!m_rawTcp) return;
    // Frames received before a loss are handled before the loss is acted on.
    RawTCP::Message message;
    // The transport is tested on each pass because a callback may lead to onDestroy, which resets
    // it.
    while (m_rawTcp && m_rawTcp->TryGet(message)) {
        if (!message.IsSuccess()) {
            Reconnect();
            continue;
        }
        try {
            HandleMessage(message);
        } catch (const std::exception& e) {
            // The frame is lost; the rest of the queue waits for the next frame.
            LogUtils::LogException(e);
            return;
        }
    }
    if (!m_rawTcp) return;
    ExpireReplies();
    if (!m_rawTcp || m_rawTcp->Connected() || m_rawTcp->Connecting()) return;
    const float now = engine::Time::realtimeSinceStartup();
    // Spaces out the attempts made from here: after one at 12.0 s, an update at 12.9 s does
    // nothing and one at 13.1 s tries again. The failure messages handled above do not wait for
    // this.
    if (now - m_lastRetryTime > 1.0f) {
        m_lastRetryTime = now;
        Reconnect();
    }
}

void VertxBehaviour::HandleMessage(RawTCP::Message& message) {
    if (message.IsConnectMessage()) {
        if (m_pingRoutine.isRunning()) engine::async::stopRoutine(m_pingRoutine);
        m_pingRoutine = engine::async::startRoutine(this, PingRoutine());
        return;
    }
    // A connect message returns before this point, so a server that accepts connections and then
    // drops them without sending a frame still uses up the retry budget.
    m_retry = 0;
    m_totalRetry = 0;
    if (message.Bytes().empty()) return;
    BridgeMsg frame = Decode(message.Bytes());
    if (frame.type.empty() || frame.type != "message") return;
    if (frame.headers) {
        auto url = frame.headers->find("url");
        if (url != frame.headers->end() && url->second == "p") {
            m_pinged = true;
            TakeReply(frame.address); // the ping's own entry is done with
            return;
        }
    }
    // Without a body the handlers get an empty string, while the reply callback gets nullopt.
    const std::string content = frame.body ? frame.body->msg : std::string();
    if (std::vector<Handler>* list = HandlersOf(frame.address)) {
        const std::vector<Handler> handlers = *list; // a handler may change the subscriptions
        for (const Handler& h : handlers)
            if (h && *h) (*h)(content);
    }
    if (auto cb = TakeReply(frame.address); cb && *cb)
        (*cb)(std::nullopt, frame.body ? std::optional<std::string>(frame.body->msg) : std::nullopt);
}

void VertxBehaviour::Reconnect() {
    if (!m_rawTcp || m_rawTcp->Connecting()) return;
    // With a budget of 3, three calls reconnect directly and take m_retry from 0 to 3. The fourth
    // moves those 3 into m_totalRetry, resets m_retry and asks the retry callback with 3; if no
    // frame arrives, the next round asks with 6.
    if (m_retry < m_retryCnt) {
        DoReconnect();
        ++m_retry;
        return;
    }
    m_totalRetry += m_retry;
    m_retry = 0;
    if (m_retryCallback) {
        // The owner may keep the delegate and call it later, so it holds a Ref and does nothing
        // once that no longer yields the component.
        engine::Ref<VertxBehaviour> self(this);
        m_retryCallback(m_totalRetry, [self] {
            if (VertxBehaviour* s = self.get()) s->DoReconnect();
        });
    } else {
        DoReconnect();
    }
}

void VertxBehaviour::DoReconnect() {
    if (!m_rawTcp) return;
    // The new attempt has to start first: it drops queued sends, and register frames sent after it
    // wait in the queue until the link stands. The pending list is swapped out before its
    // callbacks run, so requests they make land in the fresh list and are not given up with the
    // old ones.
    m_rawTcp->Reconnect();
    for (const auto& [address, handlers] : m_handlers) SendFrame(BridgeMsg("register", address));
    std::list<PendingReply> pending;
    pending.swap(m_replyOrder);
    m_replyHandlers.clear();
    for (auto& p : pending)
        if (p.callback) p.callback(std::string(kGiveUpError), std::nullopt);
}

// Expired entries leave both containers before a callback runs, because a callback may add
// requests or reconnect and so change the list being walked. A deadline equal to now counts as
// expired.
void VertxBehaviour::ExpireReplies() {
    if (m_replyOrder.empty()) return;
    const double now = engine::Time::realtimeSinceStartupAsDouble();
    std::vector<ReplyCallback> expired;
    for (auto it = m_replyOrder.begin(); it != m_replyOrder.end();) {
        if (it->deadline > now) {
            if (m_deadlinesOrdered) break;
            ++it;
            continue;
        }
        expired.push_back(std::move(it->callback));
        // The map entry goes first, since its key is read from the list entry erased next.
        m_replyHandlers.erase(it->address);
        it = m_replyOrder.erase(it);
    }
    for (auto& cb : expired)
        if (cb) cb(std::string(kGiveUpError), std::nullopt);
}

engine::async::Routine VertxBehaviour::PingRoutine() {
    // The period is at least one second: a timeout of 500 gives 1 s, one of 5000 gives 5 s.
    const int milliseconds = m_timeoutMilliSecond > 1000 ? m_timeoutMilliSecond : 1000;
    const double period = milliseconds * 0.001;
    for (;;) {
        if (!m_rawTcp || !m_rawTcp->Connected()) co_return;
        // The empty-bodied callback is needed: with none, Request would send the ping without a
        // reply address.
        Request("p", BridgeHeaders{}, "{}",
                [](const std::optional<std::string>&, const std::optional<std::string>&) {});
        // Clearing the flag after the send loses no answer, since answers are handled in update
        // and this routine has not yielded yet.
        m_pinged = false;
        co_await engine::async::WaitForSeconds{period};
        if (!m_pinged) {
            Reconnect();
            // The routine ends here; the next connect message starts a new one.
            co_return;
        }
    }
}

void VertxBehaviour::onDestroy() {
    if (!m_rawTcp) return;
    const std::vector<std::string> addresses = Addresses();
    // The unregister frames must go out before CloseAsync, which lets sends in flight finish.
    // Requests still pending are then discarded without their callbacks being called.
    for (const std::string& a : addresses) SendFrame(BridgeMsg("unregister", a));
    m_rawTcp->CloseAsync();
    m_rawTcp.reset();
    m_replyOrder.clear();
    m_replyHandlers.clear();
}

} // namespace Client::Library
