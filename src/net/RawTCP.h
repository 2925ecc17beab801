#pragma once
// RawTCP: the length-prefixed byte transport under the chat event-bus client.
// Frames are a 4-byte big-endian payload length followed by the payload.
//
// Socket work runs on the engine's I/O thread; its completions come back to
// the main thread, where this class assembles whole frames into the receive
// queue that the owner drains with TryGet. Main thread only.
//
// The transport reconnects by itself only once: one immediate second attempt
// after the very first attempt fails. Everything later is the owner's call.
#include "engine/net/TcpSocket.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace Client::Library {

class RawTCP {
public:
    // One item of the send or receive queue.
    class Message {
    public:
        Message() = default;
        explicit Message(std::string error) : m_error(std::move(error)) {}
        explicit Message(const char* error) : m_error(std::string(error ? error : "")) {}
        explicit Message(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
        explicit Message(bool isConnectMessage) : m_isConnectMessage(isConnectMessage) {}

        // Absent for normal messages.
        const std::optional<std::string>& Error() const { return m_error; }
        const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
        bool IsConnectMessage() const { return m_isConnectMessage; }
        bool IsSuccess() const { return !m_error.has_value(); }

    private:
        std::optional<std::string> m_error;
        std::vector<std::uint8_t> m_bytes;
        bool m_isConnectMessage = false;
    };

    // A sent frame is at most 65,535 bytes: the frame length is computed in 16 bits.
    static constexpr int MaxPayloadBytes = 65535 - 4;

    // Largest payload a received frame may announce; a larger (or negative)
    // announcement closes the connection. Default 1 MiB.
    static int MaxFrameBytes();
    static void SetMaxFrameBytes(int bytes);
    // Time a connection attempt may take (seconds of real time); default 10.
    static double ConnectTimeoutSeconds();
    static void SetConnectTimeoutSeconds(double seconds);

    // Starts the first connection attempt at once.
    RawTCP(std::string hostname, int port);
    // Closes the socket; after CloseAsync, the sends still in flight go out first.
    ~RawTCP();
    RawTCP(const RawTCP&) = delete;
    RawTCP& operator=(const RawTCP&) = delete;

    // Starts a new connection attempt: closes the socket, drops queued sends.
    void Reconnect();
    // Queues the payload while connecting, else sends it at once. False when
    // the payload is refused (empty, too long, or no connection stands).
    bool SendAsync(const std::vector<std::uint8_t>& data);
    // Frames and starts sending one payload; false when refused.
    bool SendData(const std::vector<std::uint8_t>& data);
    // The oldest received message. Frames that arrived before a connection
    // was lost are still handed out; a new connection starts a new queue.
    bool TryGet(Message& message);
    // Closes once the sends in flight have completed.
    void CloseAsync();
    // Closes now.
    void Close();

    bool Connected() const { return m_connected; }
    bool Connecting() const { return m_connecting; }
    const std::string& Hostname() const { return m_hostname; }
    int Port() const { return m_port; }

    static bool IsConnected(const engine::net::TcpSocket* socket);

    // Told about every payload that was queued during a connection attempt
    // but never went out (dropped when the attempt failed for good or was
    // replaced, or refused when flushed). A write that fails on a standing
    // connection is reported as the loss of that connection. Runs on the main thread inside the transport's own
    // completion handling: it must not destroy the transport.
    void SetSendFailedHandler(std::function<void(const Message&)> handler) { m_sendFailed = std::move(handler); }

    // Counters for tests: connection attempts started, received frames queued.
    int Attempts() const { return m_attempts; }
    std::size_t QueuedReceived() const { return m_recvQueue.size(); }
    std::size_t QueuedSends() const { return m_sendQueue.size(); }

private:
    void StartAttempt(bool keepQueuedSends);
    void OnConnected(std::uint64_t generation, std::error_code ec);
    void OnReceived(std::uint64_t generation, std::error_code ec, const std::vector<std::uint8_t>& bytes);
    void OnSent(std::uint64_t generation, std::error_code ec, std::size_t written);
    void ReportFailed(std::vector<std::uint8_t> payload);
    void DropQueuedSends(bool report);
    void FrameError(const std::string& text);
    // The handlers given to the socket: they reach this object only while it
    // lives and only for the current attempt.
    template <typename F>
    auto Bound(F f);

    std::array<std::uint8_t, 4> m_headerBuffer{};
    std::deque<Message> m_recvQueue;
    std::deque<Message> m_sendQueue;
    std::vector<std::uint8_t> m_bodyBuffer;
    int m_bodyBytes = 0;
    bool m_firstConnecting = true;
    int m_recvBytes = 0;
    bool m_recvHeader = true;
    std::unique_ptr<engine::net::TcpSocket> m_socket;
    bool m_closeAfterSent = false;
    int m_sendingCount = 0;
    bool m_connected = false;
    bool m_connecting = false;
    std::string m_hostname;
    int m_port = 0;

    std::uint64_t m_generation = 0;
    std::shared_ptr<char> m_life = std::make_shared<char>(0);
    std::function<void(const Message&)> m_sendFailed;
    int m_attempts = 0;

    // Hands received bytes straight to the frame reader (fuzzing).
    friend struct RawTCPDriver;
};

} // namespace Client::Library
