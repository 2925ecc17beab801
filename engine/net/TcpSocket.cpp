#include "engine/net/TcpSocket.h"

#include "engine/async/Awaitables.h"
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/net/IoThread.h"

#include <asio/connect.hpp>
#include <asio/error.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <utility>

namespace engine::net {

using asio::ip::tcp;

// The I/O side of a socket. Its asio objects are touched only on the I/O
// thread; the flags are read by the main thread.
struct TcpSocket::Link : std::enable_shared_from_this<TcpSocket::Link> {
    explicit Link(asio::io_context& io) : resolver(io), socket(io) {}

    tcp::resolver resolver;
    tcp::socket socket;
    std::atomic<bool> connected{false};
    std::atomic<bool> closed{false};

    // Connect (I/O thread).
    ConnectHandler connectHandler;
    bool connectStarted = false;
    bool timedOut = false;
    bool noDelay = false;

    // Receive (I/O thread).
    std::shared_ptr<ReceiveHandler> receiveHandler;
    std::vector<std::uint8_t> receiveBuffer;

    // Sends. Handed in by the main thread under the lock; the main thread
    // writes straight to the socket while it is writable and the I/O thread
    // has nothing to write (at most once a frame), everything else is written
    // by the I/O thread, in order.
    struct Pending {
        std::vector<std::uint8_t> bytes;
        std::size_t size = 0; // as handed in
        SendHandler handler;
    };
    std::mutex sendMutex;
    std::deque<Pending> queued;
    bool ioActive = false; // the I/O thread owns the writing
    int directFd = -1;     // the connected socket, while the main thread may write to it
    // Completions of the I/O thread's writes not yet run on the main thread:
    // a direct write waits for them, so handlers run in the order of sends.
    std::atomic<int> ioCompletionsPending{0};
    // I/O thread only.
    std::vector<Pending> writing;
    bool closeWhenSent = false;

    void startConnect(const std::string& host, int port) {
        if (closed.load() || connectStarted) {
            finishConnect(closed.load() ? asio::error::operation_aborted : asio::error::already_started);
            return;
        }
        connectStarted = true;
        auto self = shared_from_this();
        resolver.async_resolve(host, std::to_string(port),
                               [self](const std::error_code& ec, const tcp::resolver::results_type& results) {
                                   self->resolved(ec, results);
                               });
    }

    void resolved(std::error_code ec, const tcp::resolver::results_type& results) {
        if (!ec && (closed.load() || timedOut)) ec = asio::error::operation_aborted;
        if (!ec && results.empty()) ec = asio::error::host_not_found;
        if (ec) {
            finishConnect(ec);
            return;
        }
        const tcp::endpoint endpoint = results.begin()->endpoint();
        socket.open(endpoint.protocol(), ec);
        if (ec) {
            finishConnect(ec);
            return;
        }
        auto self = shared_from_this();
        socket.async_connect(endpoint, [self](const std::error_code& e) { self->connectDone(e); });
    }

    void connectDone(std::error_code ec) {
        if (!ec && (closed.load() || timedOut)) ec = asio::error::operation_aborted;
        if (!ec && noDelay) socket.set_option(tcp::no_delay(true), ec);
        if (!ec) {
            connected.store(true);
            setDirectFd(socket.native_handle());
        }
        finishConnect(ec);
    }

    void finishConnect(std::error_code ec) {
        if (ec == asio::error::operation_aborted && timedOut) ec = asio::error::timed_out;
        if (ec) {
            std::lock_guard lock(sendMutex);
            directFd = -1;
            std::error_code ignored;
            socket.close(ignored);
        }
        ConnectHandler h = std::move(connectHandler);
        connectHandler = nullptr;
        if (h) IoThread::postCompletion([h = std::move(h), ec] { h(ec); });
    }

    void timeout() {
        if (!connectHandler || connected.load()) return;
        timedOut = true;
        resolver.cancel();
        std::lock_guard lock(sendMutex);
        directFd = -1;
        std::error_code ignored;
        socket.close(ignored);
    }

    void startReceive() {
        if (!connected.load() || closed.load()) {
            endReceive(closed.load() ? asio::error::operation_aborted : asio::error::not_connected);
            return;
        }
        receiveBuffer.resize(64 * 1024);
        readSome();
    }

    void readSome() {
        auto self = shared_from_this();
        socket.async_read_some(asio::buffer(receiveBuffer), [self](const std::error_code& ec, std::size_t n) {
            if (ec) {
                self->endReceive(ec);
                return;
            }
            std::vector<std::uint8_t> chunk(self->receiveBuffer.begin(),
                                            self->receiveBuffer.begin() + static_cast<std::ptrdiff_t>(n));
            auto h = self->receiveHandler;
            IoThread::postCompletion(
                [h = std::move(h), chunk = std::move(chunk)]() mutable { (*h)(std::error_code(), std::move(chunk)); });
            self->readSome();
        });
    }

    void endReceive(std::error_code ec) {
        connected.store(false);
        setDirectFd(-1);
        // The last reference to the handler leaves with the last completion.
        auto h = std::move(receiveHandler);
        receiveHandler.reset();
        if (h) IoThread::postCompletion([h = std::move(h), ec] { (*h)(ec, {}); });
    }

    std::uint64_t lastDirectFrame = ~std::uint64_t(0);

    // Main thread. The first send of a frame on an idle socket is written at
    // once, without a hop; the others go to the I/O thread, which writes
    // what has queued up in one go.
    void queueSend(std::vector<std::uint8_t> bytes, SendHandler handler) {
        bool handOver = false, sentNow = false;
        const std::size_t size = bytes.size();
        {
            std::lock_guard lock(sendMutex);
            const std::uint64_t frame = engine::async::Scheduler::instance().frame();
            if (queued.empty() && !ioActive && directFd >= 0 && !closed.load() && ioCompletionsPending.load() == 0 &&
                lastDirectFrame != frame) {
                lastDirectFrame = frame;
                const std::size_t n = writeOne(bytes);
                if (n == bytes.size()) {
                    sentNow = true;
                } else {
                    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
                    queued.push_back({std::move(bytes), size, std::move(handler)});
                    ioActive = handOver = true;
                }
            } else {
                queued.push_back({std::move(bytes), size, std::move(handler)});
                if (!ioActive) ioActive = handOver = true;
            }
        }
        if (sentNow) {
            if (handler)
                engine::async::postToMainThread([h = std::move(handler), size] { h(std::error_code(), size); });
        } else if (handOver) {
            auto self = shared_from_this();
            IoThread::post([self] { self->flush(); });
        }
    }

    // Under the lock: as much of one send as the socket takes without blocking.
    std::size_t writeOne(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(directFd, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                break; // full, or an error the I/O thread's write reports
            }
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    // I/O thread: writes everything queued in one go.
    void flush() {
        {
            std::lock_guard lock(sendMutex);
            if (!writing.empty()) return;
            while (!queued.empty()) {
                writing.push_back(std::move(queued.front()));
                queued.pop_front();
            }
            ioActive = !writing.empty();
        }
        if (writing.empty()) {
            if (closeWhenSent) shut();
            return;
        }
        if (closed.load() || !connected.load()) {
            completeWrites(closed.load() ? asio::error::operation_aborted : asio::error::not_connected);
            flush();
            return;
        }
        std::vector<asio::const_buffer> buffers;
        buffers.reserve(writing.size());
        for (auto& p : writing) buffers.emplace_back(asio::buffer(p.bytes));
        auto self = shared_from_this();
        asio::async_write(socket, buffers, [self](const std::error_code& ec, std::size_t) {
            if (ec) self->connected.store(false);
            self->completeWrites(ec);
            self->flush();
        });
    }

    void completeWrites(std::error_code ec) {
        std::vector<std::pair<SendHandler, std::size_t>> done;
        done.reserve(writing.size());
        for (auto& p : writing)
            if (p.handler) done.emplace_back(std::move(p.handler), ec ? 0 : p.size);
        writing.clear();
        if (done.empty()) return;
        ioCompletionsPending.fetch_add(1);
        auto self = shared_from_this();
        IoThread::postCompletion([self, done = std::move(done), ec]() mutable {
            self->ioCompletionsPending.fetch_sub(1);
            for (auto& [h, n] : done) h(ec, n);
        });
    }

    void setDirectFd(int fd) {
        std::lock_guard lock(sendMutex);
        directFd = fd;
    }

    // I/O thread: closes now; sends not yet started end with operation_aborted.
    void shut() {
        closed.store(true);
        connected.store(false);
        resolver.cancel();
        std::deque<Pending> left;
        {
            // The main thread writes to the socket only under this lock.
            std::lock_guard lock(sendMutex);
            directFd = -1;
            std::error_code ignored;
            socket.close(ignored);
            left.swap(queued);
        }
        std::vector<SendHandler> aborted;
        for (auto& p : left)
            if (p.handler) aborted.push_back(std::move(p.handler));
        if (aborted.empty()) return;
        IoThread::postCompletion([aborted = std::move(aborted)] {
            for (auto& h : aborted) h(asio::error::operation_aborted, 0);
        });
    }
};

namespace {
// Ends a connect attempt that is still running after the time-out.
engine::async::Task<void> connectTimer(std::weak_ptr<TcpSocket::Link> link, double seconds) {
    co_await engine::async::WaitForSecondsRealtime{seconds};
    if (auto l = link.lock()) IoThread::post([l] { l->timeout(); });
}
} // namespace

// Completions come back through the main-thread queue: it must be on the current frame loop.
TcpSocket::TcpSocket() : m_link(std::make_shared<Link>(IoThread::context())) {
    engine::async::Scheduler::instance().ensureAttached();
}

TcpSocket::~TcpSocket() {
    if (m_closeAfterSends) return;
    close();
}

void TcpSocket::connect(const std::string& host, int port, ConnectOptions options, ConnectHandler handler) {
    engine::async::Scheduler::instance().ensureAttached();
    auto link = m_link;
    IoThread::post([link, host, port, noDelay = options.noDelay, handler = std::move(handler)]() mutable {
        link->connectHandler = std::move(handler);
        link->noDelay = noDelay;
        link->startConnect(host, port);
    });
    if (options.timeoutSeconds > 0) connectTimer(m_link, options.timeoutSeconds);
}

void TcpSocket::startReceiving(ReceiveHandler handler) {
    engine::async::Scheduler::instance().ensureAttached();
    auto link = m_link;
    auto h = std::make_shared<ReceiveHandler>(std::move(handler));
    IoThread::post([link, h = std::move(h)]() mutable {
        if (link->receiveHandler) {
            IoThread::postCompletion([h = std::move(h)] { (*h)(asio::error::already_started, {}); });
            return;
        }
        link->receiveHandler = std::move(h);
        link->startReceive();
    });
}

void TcpSocket::send(std::vector<std::uint8_t> bytes, SendHandler handler) {
    m_link->queueSend(std::move(bytes), std::move(handler));
}

void TcpSocket::close() {
    m_closeAfterSends = false;
    m_link->closed.store(true);
    m_link->connected.store(false);
    auto link = m_link;
    IoThread::post([link] { link->shut(); });
}

void TcpSocket::closeAfterSends() {
    m_closeAfterSends = true;
    auto link = m_link;
    IoThread::post([link] {
        link->closeWhenSent = true;
        link->flush();
    });
}

bool TcpSocket::isOpen() const { return m_link->connected.load() && !m_link->closed.load(); }

std::string socketErrorName(const std::error_code& ec) {
    if (ec == asio::error::eof) return "Disconnecting";
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again) return "HostNotFound";
    if (ec == asio::error::timed_out) return "TimedOut";
    if (ec.category() != asio::error::get_system_category() && ec.category() != std::system_category() &&
        ec.category() != std::generic_category())
        return "SocketError";
    switch (ec.value()) {
    case ECONNRESET: return "ConnectionReset";
    case ECONNREFUSED: return "ConnectionRefused";
    case ECONNABORTED: return "ConnectionAborted";
    case ETIMEDOUT: return "TimedOut";
    case ENETUNREACH: return "NetworkUnreachable";
    case ENETDOWN: return "NetworkDown";
    case ENETRESET: return "NetworkReset";
    case EHOSTUNREACH: return "HostUnreachable";
    case EHOSTDOWN: return "HostDown";
    case ENOTCONN: return "NotConnected";
    case EPIPE: return "Shutdown";
    case ECANCELED: return "OperationAborted";
    case EADDRINUSE: return "AddressAlreadyInUse";
    case EADDRNOTAVAIL: return "AddressNotAvailable";
    case EALREADY: return "AlreadyInProgress";
    case EINPROGRESS: return "InProgress";
    case EWOULDBLOCK: return "WouldBlock";
    case EMSGSIZE: return "MessageSize";
    case ENOBUFS: return "NoBufferSpaceAvailable";
    case EACCES: return "AccessDenied";
    case EINVAL: return "InvalidArgument";
    case EBADF: return "OperationAborted";
    default: return "SocketError";
    }
}

} // namespace engine::net
