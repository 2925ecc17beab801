#include "net/ChatManager.h"

#include "engine/core/SceneObject.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>
#include <stdexcept>

namespace Client::Library {

void ChatManager::Initialize() { Init(); }

void ChatManager::Init() {
    engine::SceneObject* go = sceneObject();
    if (!go) return;
    VertxBehaviour* bus = go->getComponent<VertxBehaviour>();
    if (!bus) bus = go->addComponent<VertxBehaviour>();
    m_eventBus = bus;
}

VertxBehaviour& ChatManager::Bus(const char* operation) {
    VertxBehaviour* bus = m_eventBus.get();
    if (!bus) throw std::logic_error(std::string("ChatManager.") + operation + ": no event bus (call Init first)");
    return *bus;
}

VertxBehaviour::ConnectResult ChatManager::Connect(const std::string& hostname, int port, int bufSize,
                                                   int timeoutMilliSeconds, int idleMilliSeconds, int retryCnt,
                                                   int pingMilliSec, OnRetryAction onRetry) {
    (void)pingMilliSec;
    VertxBehaviour& bus = Bus("Connect");
    auto retry = [onRetry = std::move(onRetry)](int times, ActionDelegate reconnect) {
        if (onRetry) {
            onRetry(times, [reconnect] {
                if (reconnect) reconnect();
            });
        } else if (reconnect) {
            reconnect();
        }
    };
    return bus.Connect(hostname, port, bufSize, timeoutMilliSeconds, idleMilliSeconds, retryCnt, retry);
}

bool ChatManager::Request(const std::string& address, const std::optional<BridgeHeaders>& headers,
                          const std::string& body, OnChatMsgReceivedAction callback) {
    VertxBehaviour& bus = Bus("Request");
    // The wrapper always exists, so every request carries a reply address.
    return bus.Request(address, headers, body,
                       [callback = std::move(callback)](const std::optional<std::string>& error,
                                                        const std::optional<std::string>& content) {
                           if (callback) callback(error, content);
                       });
}

bool ChatManager::Register(const std::string& address, OnMsgReceivedAction callback) {
    VertxBehaviour& bus = Bus("Register");
    // A new wrapper per call: the same Lua function registered twice is called twice.
    auto handler = std::make_shared<const OnMsgReceivedAction>([callback = std::move(callback)](const std::string& c) {
        if (callback) callback(c);
    });
    return bus.Register(address, handler);
}

bool ChatManager::Unregister(const std::string& address) { return Bus("Unregister").Unregister(address); }

bool ChatManager::Send(const std::string& address, const std::optional<BridgeHeaders>& header,
                       const std::string& body) {
    return Bus("Send").Send(address, header, body);
}

bool ChatManager::Publish(const std::string& address, const std::optional<BridgeHeaders>& header,
                          const std::string& body) {
    return Bus("Publish").Publish(address, header, body);
}

bool ChatManager::IsConnected() { return Bus("IsConnected").IsConnected(); }

std::string ChatManager::EncodeToBase64(const std::vector<std::uint8_t>& body) const {
    if (body.empty()) return {};
    std::string out(4 * ((body.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), body.data(),
                                  static_cast<int>(body.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::vector<std::uint8_t> ChatManager::DecodeFromBase64(const std::string& msg) const {
    // White space is skipped, as the platform's Base64 reader does.
    std::string clean;
    clean.reserve(msg.size());
    for (char c : msg)
        if (!std::isspace(static_cast<unsigned char>(c))) clean.push_back(c);
    if (clean.size() % 4 != 0) throw std::invalid_argument("DecodeFromBase64: the length is not a multiple of 4");
    std::size_t pad = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const char c = clean[i];
        if (c == '=') {
            if (i + 2 < clean.size()) throw std::invalid_argument("DecodeFromBase64: misplaced padding");
            ++pad;
        } else if (pad > 0 || !(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/')) {
            throw std::invalid_argument("DecodeFromBase64: not a Base64 character");
        }
    }
    std::vector<std::uint8_t> out(clean.size() / 4 * 3);
    if (clean.empty()) return out;
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (n < 0) throw std::invalid_argument("DecodeFromBase64: not valid Base64");
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

void ChatManager::Clear() {
    if (VertxBehaviour* bus = m_eventBus.get()) engine::destroy(bus);
    m_eventBus = nullptr;
}

void ChatManager::DeInit() { Clear(); }

} // namespace Client::Library
