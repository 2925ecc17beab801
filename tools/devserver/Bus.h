#pragma once
// The devserver's event bus: a TCP event-bus bridge endpoint (frames of a
// 4-byte big-endian length and a JSON object) on a port of its own
// (--bus-port). It keeps handlers per address for its clients, answers
// "send" with replies, fans "publish" out to every handler, answers "ping"
// with "pong", and has two consumers of its own: "echo" (replies with the
// body and headers it got) and "p" (the client's ping: replies with the
// header url = p). The chat room "chat.room" is a plain address: clients
// register it and publish to it. See docs/chat-bus.md.
#include "Service.h"

#include <memory>

namespace devserver {

class Bus final : public Service {
public:
    static constexpr const char* kRoomAddress = "chat.room";
    // Largest frame payload a client may send; a larger one closes its connection.
    static constexpr int kMaxFrameBytes = 1024 * 1024;

    Bus();
    ~Bus() override;
    int start(const Settings& settings) override;
    void stop() override;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace devserver
