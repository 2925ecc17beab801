#include "net/RawTCP.h"

#include "core/LogUtils.h"

#include "engine/core/Format.h"

#include <asio/error.hpp>

#include <algorithm>
#include <cstring>

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {
int g_maxFrameBytes = 1024 * 1024;
double g_connectTimeoutSeconds = 10.0;
constexpr std::size_t kInitialBodyBuffer = 65535;

bool isLookupError(const std::error_code& ec) {
    return ec.category() == asio::error::get_netdb_category() || ec.category() == asio::error::get_addrinfo_category();
}
} // namespace

int RawTCP::MaxFrameBytes() { return g_maxFrameBytes; }
void RawTCP::SetMaxFrameBytes(int bytes) { g_maxFrameBytes = std::max(0, bytes); }
double RawTCP::ConnectTimeoutSeconds() { return g_connectTimeoutSeconds; }
void RawTCP::SetConnectTimeoutSeconds(double seconds) { g_connectTimeoutSeconds = seconds; }

template <typename F>
auto RawTCP::Bound(F f) {
    return [life = std::weak_ptr<char>(m_life), self = this, gen = m_generation, f](auto&&... args) {
        if (life.expired() || gen != self->m_generation) return; // gone, or a replaced socket
        (self->*f)(gen, std::forward<decltype(args)>(args)...);
    };
}

RawTCP::RawTCP(std::string hostname, int port)
    : m_bodyBuffer(kInitialBodyBuffer), m_hostname(std::move(hostname)), m_port(port) {
    Reconnect();
}

RawTCP::~RawTCP() {
    m_life.reset();
    if (!m_socket) return;
    if (m_closeAfterSent && m_sendingCount > 0) m_socket->closeAfterSends();
    else m_socket->close();
}

void RawTCP::Reconnect() { StartAttempt(false); }

void RawTCP::StartAttempt(bool keepQueuedSends) {
    try {
        m_connected = false;
        ++m_generation; // completions of the old socket no longer reach this object
        if (m_socket) {
            m_socket->close();
            m_socket.reset();
        }
        if (!keepQueuedSends) DropQueuedSends(m_connecting);
        m_sendingCount = 0;
        m_closeAfterSent = false;
        LogUtils::Log("Connecting to chat server....");
        m_connecting = true;
        ++m_attempts;
        m_socket = std::make_unique<engine::net::TcpSocket>();
        engine::net::TcpSocket::ConnectOptions options;
        options.timeoutSeconds = g_connectTimeoutSeconds;
        options.noDelay = true;
        m_socket->connect(m_hostname, m_port, options, Bound(&RawTCP::OnConnected));
    } catch (const std::exception& e) {
        LogUtils::Log(e.what());
        m_connected = false;
        m_connecting = false;
    }
}

void RawTCP::OnConnected(std::uint64_t, std::error_code ec) {
    if (!ec && IsConnected(m_socket.get())) {
        m_connected = true;
        m_recvQueue.clear();
        m_recvHeader = true;
        m_recvBytes = 0;
        m_bodyBytes = 0;
        m_recvQueue.emplace_back(true);
        m_socket->startReceiving(Bound(&RawTCP::OnReceived));
        // Queued payloads go out in order, before anything handed in later.
        while (!m_sendQueue.empty()) {
            Message m = std::move(m_sendQueue.front());
            m_sendQueue.pop_front();
            if (!SendData(m.Bytes())) ReportFailed(m.Bytes());
        }
        m_connecting = false;
        LogUtils::Log("Connected to chat server.");
        return;
    }
    m_connecting = false;
    if (isLookupError(ec)) {
        LogUtils::Log(ec.message());
        DropQueuedSends(true);
        return;
    }
    LogUtils::LogError("Connect to chat server failed: " + (ec ? ec.message() : std::string("not connected")) + ".");
    m_connected = false;
    if (m_firstConnecting) {
        m_firstConnecting = false;
        StartAttempt(true); // the one immediate retry keeps what was queued
        return;
    }
    DropQueuedSends(true);
}

bool RawTCP::SendAsync(const std::vector<std::uint8_t>& data) {
    if (m_connecting) {
        if (data.empty() || data.size() > static_cast<std::size_t>(MaxPayloadBytes)) return false;
        m_sendQueue.emplace_back(data);
        return true;
    }
    return SendData(data);
}

bool RawTCP::SendData(const std::vector<std::uint8_t>& data) {
    if (!m_connected || !m_socket) return false;
    if (data.empty() || data.size() > static_cast<std::size_t>(MaxPayloadBytes)) return false;
    try {
        const auto n = static_cast<std::uint32_t>(data.size());
        std::vector<std::uint8_t> frame(data.size() + 4);
        frame[0] = static_cast<std::uint8_t>(n >> 24);
        frame[1] = static_cast<std::uint8_t>(n >> 16);
        frame[2] = static_cast<std::uint8_t>(n >> 8);
        frame[3] = static_cast<std::uint8_t>(n);
        std::memcpy(frame.data() + 4, data.data(), data.size());
        m_socket->send(std::move(frame), Bound(&RawTCP::OnSent));
        ++m_sendingCount;
        return true;
    } catch (const std::exception& e) {
        LogUtils::LogWarning(e.what());
        m_connected = false;
        return false;
    }
}

void RawTCP::OnSent(std::uint64_t, std::error_code ec, std::size_t) {
    if (ec) {
        LogUtils::LogError(ec.message());
        m_connected = false;
    }
    --m_sendingCount;
    if (m_sendingCount < 1 && m_closeAfterSent && m_socket && IsConnected(m_socket.get())) Close();
}

void RawTCP::OnReceived(std::uint64_t, std::error_code ec, const std::vector<std::uint8_t>& bytes) {
    if (ec) {
        if (ec == asio::error::eof) LogUtils::LogError("Disconnected: No data received.");
        else LogUtils::LogError(engine::format("Disconnected: {0}", engine::net::socketErrorName(ec)));
        m_connected = false;
        return;
    }
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 || (!m_recvHeader && m_bodyBytes == 0)) {
        if (m_recvHeader) {
            const std::size_t take = std::min<std::size_t>(left, 4 - static_cast<std::size_t>(m_recvBytes));
            std::memcpy(m_headerBuffer.data() + m_recvBytes, p, take);
            p += take;
            left -= take;
            m_recvBytes += static_cast<int>(take);
            if (m_recvBytes < 4) break;
            const std::uint32_t raw = (std::uint32_t(m_headerBuffer[0]) << 24) |
                                      (std::uint32_t(m_headerBuffer[1]) << 16) |
                                      (std::uint32_t(m_headerBuffer[2]) << 8) | std::uint32_t(m_headerBuffer[3]);
            const auto announced = static_cast<std::int32_t>(raw);
            if (announced < 0) {
                FrameError(engine::format("Disconnected: frame announces a negative length ({0}).", announced));
                return;
            }
            if (announced > g_maxFrameBytes) {
                FrameError(engine::format("Disconnected: frame of {0} bytes is over the limit of {1} bytes.", announced,
                                          g_maxFrameBytes));
                return;
            }
            m_bodyBytes = announced;
            m_recvBytes = 0;
            m_recvHeader = false;
            if (m_bodyBuffer.size() < static_cast<std::size_t>(m_bodyBytes)) m_bodyBuffer.resize(m_bodyBytes);
            continue;
        }
        const std::size_t take = std::min<std::size_t>(left, static_cast<std::size_t>(m_bodyBytes - m_recvBytes));
        std::memcpy(m_bodyBuffer.data() + m_recvBytes, p, take);
        p += take;
        left -= take;
        m_recvBytes += static_cast<int>(take);
        if (m_recvBytes < m_bodyBytes) break;
        m_recvQueue.emplace_back(std::vector<std::uint8_t>(m_bodyBuffer.begin(), m_bodyBuffer.begin() + m_recvBytes));
        m_bodyBytes = 0;
        m_recvBytes = 0;
        m_recvHeader = true;
    }
}

void RawTCP::FrameError(const std::string& text) {
    LogUtils::LogError(text);
    m_connected = false;
    ++m_generation;
    if (m_socket) m_socket->close();
}

bool RawTCP::TryGet(Message& message) {
    if (m_recvQueue.empty()) {
        message = Message();
        return false;
    }
    message = std::move(m_recvQueue.front());
    m_recvQueue.pop_front();
    return true;
}

void RawTCP::CloseAsync() {
    m_closeAfterSent = true;
    if (m_sendingCount <= 0) Close();
}

void RawTCP::Close() {
    ++m_generation;
    if (m_socket) {
        m_socket->close();
        m_socket.reset();
    }
    m_sendQueue.clear();
    m_connected = false;
    m_connecting = false;
}

bool RawTCP::IsConnected(const engine::net::TcpSocket* socket) { return socket && socket->isOpen(); }

void RawTCP::ReportFailed(std::vector<std::uint8_t> payload) {
    if (m_sendFailed) m_sendFailed(Message(std::move(payload)));
}

void RawTCP::DropQueuedSends(bool report) {
    std::deque<Message> dropped;
    dropped.swap(m_sendQueue);
    if (!report) return;
    for (auto& m : dropped) ReportFailed(m.Bytes());
}

} // namespace Client::Library
