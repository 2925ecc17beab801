#pragma once
// ChatManager: the chat service that Lua scripts use. A singleton component
// and game module that owns one event-bus bridge client (VertxBehaviour) on
// its own scene object and forwards to it, wrapping Lua callbacks; it also
// converts bytes to and from Base64 so they can travel in a text body.
// Main thread only.
#include "core/Delegates.h"
#include "core/Singleton.h"
#include "net/VertxBehaviour.h"

#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

// Answer to a request: (error, content); either may be absent.
using OnChatMsgReceivedAction =
    std::function<void(const std::optional<std::string>& error, const std::optional<std::string>& content)>;
// A series of reconnects is used up; onRetry starts a reconnect.
using OnRetryAction = std::function<void(int times, ActionDelegate onRetry)>;

class ChatManager : public Base::SingletonComponent<ChatManager> {
public:
    void Initialize() override;
    // Takes the bridge component of this object, adding one when there is none.
    void Init();

    // pingMilliSec is accepted and not used: the ping follows timeoutMilliSeconds.
    VertxBehaviour::ConnectResult Connect(const std::string& hostname, int port, int bufSize, int timeoutMilliSeconds,
                                          int idleMilliSeconds, int retryCnt, int pingMilliSec, OnRetryAction onRetry);
    // The forwarding calls throw std::logic_error when there is no bridge
    // (after Clear); the sends return false when nothing went out.
    bool Request(const std::string& address, const std::optional<BridgeHeaders>& headers, const std::string& body,
                 OnChatMsgReceivedAction callback);
    bool Register(const std::string& address, OnMsgReceivedAction callback);
    bool Unregister(const std::string& address);
    bool Send(const std::string& address, const std::optional<BridgeHeaders>& header, const std::string& body);
    bool Publish(const std::string& address, const std::optional<BridgeHeaders>& header, const std::string& body);
    bool IsConnected();

    // Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
    std::string EncodeToBase64(const std::vector<std::uint8_t>& body) const;
    // Throws std::invalid_argument on text that is not valid Base64.
    std::vector<std::uint8_t> DecodeFromBase64(const std::string& msg) const;

    // Destroys the bridge component: it unregisters every address and closes
    // the link after its pending sends.
    void Clear();
    void DeInit();

    VertxBehaviour* EventBus() const { return m_eventBus.get(); }

private:
    VertxBehaviour& Bus(const char* operation);

    engine::Ref<VertxBehaviour> m_eventBus;
};

} // namespace Client::Library
