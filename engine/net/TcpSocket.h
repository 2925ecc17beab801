#pragma once
// TcpSocket: one TCP stream connection whose work runs on the I/O thread
// (IoThread). Main thread only; nothing here blocks.
//
//   auto s = std::make_shared<TcpSocket>();
//   s->connect("localhost", 7000, 10.0, [](std::error_code ec) { ... });
//   s->startReceiving([](std::error_code ec, std::vector<std::uint8_t> bytes) { ... });
//   s->send(bytes, [](std::error_code ec, std::size_t written) { ... });
//   s->close();
//
// Every operation completes exactly once (a receive: once per chunk, then
// once with the error that ends it, asio::error::eof at a clean close by the
// peer). Handlers run on the main thread, from the main-thread queue, also
// after close() or the handle's destruction: operations cut short end with
// asio::error::operation_aborted. A handler must therefore not assume that
// what it captured still exists; capture weak references or check a
// generation.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace engine::net {

class TcpSocket {
public:
    using ConnectHandler = std::function<void(std::error_code)>;
    // Called once per received chunk (no error, its bytes), and once at the
    // end (the error, no bytes).
    using ReceiveHandler = std::function<void(std::error_code, std::vector<std::uint8_t>)>;
    using SendHandler = std::function<void(std::error_code, std::size_t written)>;

    struct ConnectOptions {
        // Seconds of real frame-loop time (engine::Time) before the attempt
        // ends with asio::error::timed_out; 0 or less: no limit.
        double timeoutSeconds = 0;
        bool noDelay = false;
    };

    TcpSocket();
    // Closes the socket (see close), unless closeAfterSends was asked.
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Looks the host up, takes the first address it gives and connects to it.
    // One attempt per socket; a second call fails with already_started.
    void connect(const std::string& host, int port, ConnectOptions options, ConnectHandler handler);
    void connect(const std::string& host, int port, double timeoutSeconds, ConnectHandler handler) {
        connect(host, port, ConnectOptions{timeoutSeconds, false}, std::move(handler));
    }
    // Delivers the received bytes until the stream ends. Once per connection.
    void startReceiving(ReceiveHandler handler);
    // Queues bytes for writing; sends go out whole and in order.
    void send(std::vector<std::uint8_t> bytes, SendHandler handler = {});

    // Closes at once: pending operations end with operation_aborted.
    void close();
    // Closes once every send queued so far has gone out.
    void closeAfterSends();

    // A connection stands: connected, and no end of stream, error or close
    // seen by the I/O thread since.
    bool isOpen() const;

    struct Link;

private:
    std::shared_ptr<Link> m_link;
    bool m_closeAfterSends = false;
};

// The name of a socket error as the platform's socket API spells it
// ("ConnectionReset", "ConnectionRefused", "TimedOut", ...); "SocketError"
// for codes without one.
std::string socketErrorName(const std::error_code& ec);

} // namespace engine::net
