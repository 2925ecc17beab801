#pragma once
// VertxBehaviour: the event-bus bridge client. A scene component that speaks
// the TCP event-bus bridge protocol over RawTCP: "send", "publish",
// "register" and "unregister" frames out, "message" frames in, routed to
// handlers per address and to one-shot reply callbacks; an application ping
// keeps the link alive, and lost links are rebuilt with a retry budget.
// Main thread only; every callback runs from the component's update.
#include "core/Delegates.h"
#include "net/BridgeMsg.h"
#include "net/RawTCP.h"

#include "engine/async/Routine.h"
#include "engine/core/Component.h"

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Client::Library {

class VertxBehaviour : public engine::Component {
public:
    enum class ConnectResult { Connected = 0, NetworkError = 1, Ok = 2 };

    // A handler of an address; the same handler object is held once per address.
    using Handler = std::shared_ptr<const OnMsgReceivedAction>;
    // (error, content): (none, body text) for a reply, ("connection error or
    // time out", none) when the request is given up.
    using ReplyCallback =
        std::function<void(const std::optional<std::string>& error, const std::optional<std::string>& content)>;
    using RetryCallback = std::function<void(int totalRetry, ActionDelegate reconnect)>;

    static constexpr const char* kGiveUpError = "connection error or time out";

    // Seconds a request waits for its reply before it is answered with the
    // give-up error; default 30.
    static double ReplyTimeoutSeconds();
    static void SetReplyTimeoutSeconds(double seconds);

    VertxBehaviour() = default;
    VertxBehaviour(const VertxBehaviour&) = delete;
    ~VertxBehaviour() override;

    ConnectResult Connect(const std::string& hostname, int port, int bufferSize, int timeoutMilliSecond,
                          int idleMilliSecond, int retryCnt, RetryCallback retryCallback);

    // The sends return false when nothing went out: no transport, a lost
    // link, or a frame too long for the transport (a request's callback then
    // gets the give-up error at once).
    bool Request(const std::string& address, const std::optional<BridgeHeaders>& headers, const std::string& body,
                 ReplyCallback replyCallback);
    bool Send(const std::string& address, const std::optional<BridgeHeaders>& headers, const std::string& body);
    bool Send(const std::string& address, const std::optional<BridgeHeaders>& headers, const std::string& body,
              ReplyCallback replyCallback);
    bool Publish(const std::string& address, const std::optional<BridgeHeaders>& headers, const std::string& body);
    bool Register(const std::string& address, const Handler& handler);
    bool Unregister(const std::string& address);
    bool IsConnected() const;

    static std::vector<std::uint8_t> Encode(const BridgeMsg& msg) { return msg.Encode(); }
    static BridgeMsg Decode(const std::vector<std::uint8_t>& bytes) { return BridgeMsg::Decode(bytes); }

    // State for tests and tools.
    RawTCP* Transport() const { return m_rawTcp.get(); }
    std::size_t PendingReplies() const { return m_replyHandlers.size(); }
    int Retry() const { return m_retry; }
    int TotalRetry() const { return m_totalRetry; }
    int RetryCnt() const { return m_retryCnt; }
    bool Pinged() const { return m_pinged; }
    std::vector<std::string> Addresses() const;

    void update() override;
    void onDestroy() override;

private:
    struct PendingReply {
        std::string address;
        ReplyCallback callback;
        double deadline;
    };

    enum class SendOutcome { Sent, Lost, TooLong };
    SendOutcome SendFrame(const BridgeMsg& msg);
    std::string AddReply(ReplyCallback callback);
    std::optional<ReplyCallback> TakeReply(const std::string& address);
    bool RequestWithReply(const std::string& address, const std::optional<BridgeHeaders>& headers,
                          const std::string& body, ReplyCallback callback);
    void HandleMessage(RawTCP::Message& message);
    void Reconnect();
    void DoReconnect();
    void ExpireReplies();
    engine::async::Routine PingRoutine();
    std::vector<Handler>* HandlersOf(const std::string& address);

    // Subscriptions in the order their addresses were first registered.
    std::vector<std::pair<std::string, std::vector<Handler>>> m_handlers;
    // Pending replies in the order they were made, found by reply address.
    std::list<PendingReply> m_replyOrder;
    std::unordered_map<std::string, std::list<PendingReply>::iterator> m_replyHandlers;
    bool m_deadlinesOrdered = true;
    double m_lastDeadline = 0;
    float m_lastRetryTime = 0;
    engine::async::RoutineHandle m_pingRoutine;
    bool m_pinged = false;
    std::unique_ptr<RawTCP> m_rawTcp;
    int m_retry = 0;
    RetryCallback m_retryCallback;
    int m_retryCnt = 3;
    int m_timeoutMilliSecond = 0;
    int m_totalRetry = 0;
};

} // namespace Client::Library
